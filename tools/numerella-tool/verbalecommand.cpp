#include "commands.h"

#include "game/verbaledata.h"
#include "pdfoutput.h"
#include "base/failure.h"
#include "report/fonts.h"
#include "sheets/verbalesheet.h"

namespace {

QString usageLine()
{
    return QStringLiteral("uso: numerella-tool verbale --partita FILE --pdf OUT [--force]");
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool verbale: ") + message + u'\n' + usageLine());
    return exitUsage;
}

} // namespace

int runVerbaleCommand(const QStringList &arguments)
{
    QString game;
    QString pdf;
    bool force = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            printOut(usageLine() + QStringLiteral(
                "\n\n"
                "Scrive in OUT, un file PDF, il verbale di estrazione di una partita giocata\n"
                "con numerella-tabellone: luogo e note, l'archivio e il suo SHA-256, le\n"
                "cartelle in gioco, i numeri con l'ora, i premi con le cartelle vincenti e\n"
                "le verifiche. L'archivio delle cartelle deve essere quello della partita.\n\n"
                "  --partita FILE  il file della partita (.tombola)\n"
                "  --pdf OUT       il file PDF da scrivere\n"
                "  --force         sostituisce OUT se esiste già (mai un archivio o una partita)\n"
                "\n"
                "esempi:\n"
                "  numerella-tool verbale --partita partita-20261212-210315.tombola --pdf verbale.pdf"));
            return exitSuccess;
        }
        if (argument == u"--force") {
            force = true;
            continue;
        }
        if (argument != u"--partita" && argument != u"--pdf")
            return usageError(QStringLiteral("argomento sconosciuto: %1").arg(argument));
        if (i + 1 == arguments.size())
            return usageError(QStringLiteral("manca il valore di %1").arg(argument));
        (argument == u"--pdf" ? pdf : game) = arguments.at(++i);
    }
    if (game.isEmpty())
        return usageError(QStringLiteral("manca --partita FILE"));
    if (pdf.isEmpty())
        return usageError(QStringLiteral("manca --pdf OUT"));

    try {
        report::fonts::loadApplicationFonts();
        const std::unique_ptr<game::Session> session = game::Session::resume(game);
        const auto rows = std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*session));
        const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(rows)();
        // The verbale never takes the place of the game file or the store it reports on.
        writeRunToPdf(*run, pdf, {game, session->file().setup().storePath}, force);
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool verbale: ") + failure.message());
        return exitFailure;
    }
    return exitSuccess;
}
