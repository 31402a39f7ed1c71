/*
 * Implements the verbale command: it parses the options by hand, reads the played game (or one
 * game of an evening) with its card store, turns it into report rows and writes them to a PDF.
 * Each option may appear at most once. --force takes no value, and every other option takes one
 * non-empty value. The try block runs in a fixed order: load the fonts, read the session, build
 * the rows, build the run from them, then write the PDF. Any Failure thrown on that path becomes
 * one error line and exitFailure. Argument mistakes give exitUsage.
 */
#include "commands.h"

#include "drawarguments.h"
#include "game/session.h"
#include "game/verbaledata.h"
#include "pdfoutput.h"
#include "base/failure.h"
#include "base/fonts.h"
#include "sheets/verbalesheet.h"

#include <QSet>

namespace {

// The one-line synopsis, used both at the top of the help text and under every usage error.
QString usageLine()
{
    return QStringLiteral("uso: numerella-tool verbale --partita FILE --pdf OUT [--store FILE] [--numero N] [--force]");
}

// Prints the message behind the command prefix, then the synopsis, and returns exitUsage so
// callers can return its result directly.
int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool verbale: ") + message + u'\n' + usageLine());
    return exitUsage;
}

} // namespace

// Returns exitSuccess, exitUsage or exitFailure.
int runVerbaleCommand(const QStringList &arguments)
{
    QString game;
    QString pdf;
    QString store;
    // Stays 0 when --numero is absent and is passed to Session::read as 0; the check below keeps
    // an explicit 0 from being accepted.
    int number = 0;
    bool force = false;
    // Every option seen so far, used to reject repeats.
    QSet<QString> given;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Help is only reached if no earlier argument has already failed, because arguments are
        // checked in order.
        if (argument == u"--help" || argument == u"-h") {
            printOut(usageLine() + QStringLiteral(
                "\n\n"
                "Scrive in OUT, un file PDF, il verbale di estrazione di una partita giocata\n"
                "con numerella-tabellone: luogo e note, l'archivio e il suo SHA-256, le\n"
                "cartelle in gioco (e per una serata quelle vendute e annullate), il piano\n"
                "dei premi con beni e valori, i numeri con l'ora, i numeri annullati, i\n"
                "premi con le cartelle vincenti, gli spareggi e le verifiche. Il file della\n"
                "partita è solo letto, mai cambiato.\n\n"
                "L'archivio delle cartelle deve essere quello della partita: si cerca dove\n"
                "era durante la partita e, se non c'è più, accanto al file della partita\n"
                "(per esempio tutti e due copiati su una chiavetta).\n\n"
                "  --partita FILE  il file della partita (.tombola), o di una serata\n"
                "  --pdf OUT       il file PDF da scrivere\n"
                "  --store FILE    l'archivio delle cartelle, se è altrove\n"
                "  --numero N      per una serata, la partita (predefinita l'ultima non\n"
                "                  conclusa, o l'ultima)\n"
                "  --force         sostituisce OUT se esiste già (mai un archivio o una partita)\n"
                "\n"
                "esempi:\n"
                "  numerella-tool verbale --partita partita-20261212-210315.tombola --pdf verbale.pdf\n"
                "  numerella-tool verbale --partita /media/chiavetta/partita.tombola \\\n"
                "      --store /media/chiavetta/Data.prm --pdf verbale.pdf"));
            return exitSuccess;
        }
        // --force is handled first because it takes no value. A second --force fails the contains
        // test, passes the list below (which names --force for that reason) and is then reported
        // as given twice.
        if (argument == u"--force" && !given.contains(argument)) {
            given.insert(argument);
            force = true;
            continue;
        }
        if (argument != u"--partita" && argument != u"--pdf" && argument != u"--store" && argument != u"--numero"
            && argument != u"--force")
            return usageError(QStringLiteral("argomento sconosciuto: %1").arg(argument));
        if (given.contains(argument))
            return usageError(QStringLiteral("l'opzione %1 è data due volte").arg(argument));
        given.insert(argument);
        // An option given as the last argument has no value to take.
        if (i + 1 == arguments.size())
            return usageError(QStringLiteral("manca il valore di %1").arg(argument));
        // The pre-increment consumes the value, so the loop does not read it again as an option.
        const QString value = arguments.at(++i);
        if (value.isEmpty())
            return usageError(QStringLiteral("il valore di %1 è vuoto").arg(argument));
        if (argument == u"--numero") {
            bool ok = false;
            number = value.toInt(&ok);
            // toInt accepts a leading plus sign, so "+3" is refused explicitly; "0" and negatives
            // are refused too, for example "--numero 0" is a usage error.
            if (!ok || number < 1 || value.startsWith(u'+'))
                return usageError(QStringLiteral("numero di partita non valido: %1").arg(value));
        } else {
            (argument == u"--pdf" ? pdf : argument == u"--store" ? store : game) = value;
        }
    }
    // The required options are checked after the loop, so their order on the command line does not
    // matter.
    if (game.isEmpty())
        return usageError(QStringLiteral("manca --partita FILE"));
    if (pdf.isEmpty())
        return usageError(QStringLiteral("manca --pdf OUT"));

    try {
        base::fonts::loadApplicationFonts();
        const std::unique_ptr<game::Session> session = game::Session::read(game, number, store, verbaleWithoutStore());
        // The rows are held in a shared pointer to const and given to verbaleSheetRuns; the
        // callable it returns is invoked at once to build the run.
        const auto rows = std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*session));
        const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(rows)();
        // The verbale never takes the place of the game file or the store it reports on.
        writeRunToPdf(*run, pdf, {game, session->storePath()}, force);
    } catch (const Failure &failure) {
        // The failure text goes through terminalSafe before it reaches the terminal.
        printError(QStringLiteral("numerella-tool verbale: ") + terminalSafe(failure.message()));
        return exitFailure;
    }
    return exitSuccess;
}
