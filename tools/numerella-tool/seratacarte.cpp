/*
 * Writes the evening's papers as PDFs: the public notice, the sales sheet, the receipts and the
 * verbale. runSerataPaper checks the options, opens the evening read-only and picks a sheet
 * builder by action. It then hands the resulting run to writeRunToPdf, listing the evening and
 * store files as inputs that must not be overwritten. noticePlans supplies the notice's prize
 * plans, either from the command line or from the games already begun.
 */
#include "commands.h"

#include "base/failure.h"
#include "base/fonts.h"
#include "drawarguments.h"
#include "game/evening.h"
#include "game/eveningtext.h"
#include "game/session.h"
#include "game/verbaledata.h"
#include "pdfoutput.h"
#include "serataoptions.h"
#include "sheets/noticesheet.h"
#include "sheets/receiptsheet.h"
#include "sheets/salessheet.h"
#include "sheets/verbalesheet.h"

#include <memory>

namespace {

// The plans the notice announces: each --piano with the --premi after it,
// or else the plans of the games the evening has begun.
QList<game::Plan> noticePlans(const QString &path, const SerataOptions &options)
{
    // Options are read in command-line order so each --premi attaches to the nearest --piano
    // before it. For example, "--piano A --premi X --piano B" gives two plans, with X's goods on
    // A.
    QList<game::Plan> plans;
    for (const auto &[option, value] : options.inOrder) {
        if (option == u"--piano") {
            plans.append(game::Plan::fromText(value));
        } else if (option == u"--premi") {
            if (plans.isEmpty())
                throw Failure(QStringLiteral("--premi va dopo il --piano della sua partita"));
            game::setPrizeGoods(plans.last(), value);
        }
    }
    if (!plans.isEmpty())
        return plans;
    // Without any --piano, the plans come from the evening file, with games numbered from 1.
    game::GameFile file = game::GameFile::open(path);
    for (int number = 1; number <= file.gameCount(); ++number) {
        file.selectGame(number);
        plans.append(file.setup().plan);
    }
    if (plans.isEmpty())
        throw Failure(QStringLiteral("Mancano i premi: date il piano di ogni partita con --piano (e --premi)"));
    return plans;
}

} // namespace

int runSerataPaper(const QString &action, const QString &path, const SerataOptions &options)
{
    if (!options.has("--pdf"))
        return serataUsageError(action, QStringLiteral("manca --pdf OUT"));
    const std::optional<int> chosen = gameNumberOption(options);
    if (!chosen)
        return exitUsage;
    const int number = *chosen;
    QList<game::Plan> plans;
    if (action == u"avviso") {
        try {
            // A bad --piano or --premi is an argument error, unlike the failures in the try below,
            // which end with exitFailure.
            plans = noticePlans(path, options);
        } catch (const Failure &failure) {
            return serataUsageError(action, failure.message());
        }
    }
    const QString pdf = options.value("--pdf");
    const QString store = options.value("--store");
    try {
        base::fonts::loadApplicationFonts();
        const std::unique_ptr<game::Evening> evening = game::Evening::open(path, game::GameFile::Access::ReadOnly);
        if (number > evening->gameCount())
            throw Failure(QStringLiteral("La serata non ha la partita n. %1").arg(QString::number(number)));
        // A paper never takes the place of the evening or the store it reports on.
        QStringList inputs{path, evening->setup().storePath};
        if (!store.isEmpty())
            inputs.append(store);
        const QString withoutStore =
            action == u"ricevute" ? QStringLiteral("le ricevute non si possono scrivere senza l'archivio con cui si è "
                                                   "giocato; rimettetelo al suo posto o indicatelo con --store FILE")
                                  : verbaleWithoutStore();
        // Sessions are read only for ricevute and verbale. A number above 0 picks that one game,
        // otherwise every game of the evening is read. withoutStore is the text shown when the
        // store cannot be read.
        const auto games = [&] {
            return number > 0 ? QList<game::VerbaleData>{game::verbaleData(*game::Session::read(path, number, store, withoutStore))}
                              : game::eveningVerbaleData(path, store, withoutStore);
        };
        report::RunFactory runs;
        if (action == u"avviso") {
            // The prize lines of all games are merged into one plan so that publicCapWarning
            // judges the evening as a whole. Its warning is printed, and the notice is still
            // written.
            game::Plan all;
            for (const game::Plan &plan : plans)
                all.lines += plan.lines;
            if (const std::optional<QString> warning = all.publicCapWarning())
                printError(QStringLiteral("numerella-tool serata: attenzione: ") + *warning);
            runs = sheets::noticeSheetRuns(evening->setup(), plans);
        } else if (action == u"vendite") {
            runs = sheets::salesSheetRuns(*evening);
        } else if (action == u"ricevute") {
            const QList<game::VerbaleData> played = games();
            // Receipts need at least one award in the chosen games; otherwise no file is written.
            const bool anyAward = std::any_of(played.cbegin(), played.cend(),
                                              [](const game::VerbaleData &game) { return !game.awards.isEmpty(); });
            if (!anyAward)
                throw Failure(QStringLiteral("Nessun premio è stato ancora assegnato: non c'è nessuna ricevuta da scrivere"));
            runs = sheets::receiptSheetRuns(played);
        } else {
            // The verbale of one game is built from that game alone; the evening's verbale also
            // takes the evening itself for its rows.
            const auto rows = number > 0 ? std::make_shared<const sheets::VerbaleRows>(games().first())
                                         : std::make_shared<const sheets::VerbaleRows>(*evening, games());
            runs = sheets::verbaleSheetRuns(rows);
        }
        const std::unique_ptr<report::ReportRun> run = runs();
        writeRunToPdf(*run, pdf, inputs, options.flag("--force"));
        // The page count reads "1 pagina", or for example "12 pagine".
        printOut(QStringLiteral("Scritto %1: %2").arg(terminalSafe(pdf), QString::number(run->pageCount()) + (run->pageCount() == 1 ? QStringLiteral(" pagina") : QStringLiteral(" pagine"))));
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(failure.message()));
        return exitFailure;
    }
    return exitSuccess;
}
