/*
 * Writes the 1 to 90 board as a one-page PDF, the same sheet the print preview shows. It accepts
 * only --pdf OUT and --force, then builds the board layout, makes one report run from it and hands
 * the run to writeRunToPdf. No store is opened, but the store's file name is still passed as an
 * input the PDF may not replace. A Failure is printed with the command's prefix and gives
 * exitFailure.
 */
#include "commands.h"

#include "pdfoutput.h"
#include "base/failure.h"
#include "base/fonts.h"
#include "sheets/boardsheet.h"
#include "store/storenames.h"

namespace {

QString usageLine()
{
    return QStringLiteral("uso: numerella-tool board --pdf OUT [--force]");
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool board: ") + message + u'\n' + usageLine());
    return exitUsage;
}

} // namespace

int runBoardCommand(const QStringList &arguments)
{
    QString pdf;
    bool force = false;
    QStringList given;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            printOut(usageLine() + QStringLiteral(
                "\n\n"
                "Scrive in OUT, un file PDF, il tabellone dei numeri da 1 a 90 su una\n"
                "pagina A4, come lo mostra l'anteprima di stampa. Non serve l'archivio.\n\n"
                "  --pdf OUT   il file PDF da scrivere\n"
                "  --force     sostituisce OUT se esiste già (mai un archivio o una partita)\n"
                "\n"
                "esempio:\n"
                "  numerella-tool board --pdf tabellone.pdf"));
            return exitSuccess;
        }
        // Each argument is recorded before it is checked, so a repeated --force or --pdf is
        // refused. The value after --pdf is consumed by ++i and is not recorded.
        if (given.contains(argument))
            return usageError(QStringLiteral("opzione ripetuta: %1").arg(argument));
        given << argument;
        if (argument == u"--force") {
            force = true;
            continue;
        }
        // Anything other than the two options is refused here, including a bare file name without
        // --pdf.
        if (argument != u"--pdf")
            return usageError(QStringLiteral("argomento sconosciuto: %1").arg(argument));
        if (i + 1 == arguments.size())
            return usageError(QStringLiteral("manca il valore di %1").arg(argument));
        pdf = arguments.at(++i);
    }
    if (pdf.isEmpty())
        return usageError(QStringLiteral("manca --pdf OUT"));

    try {
        // The application fonts are loaded before the layout and its run are built.
        base::fonts::loadApplicationFonts();
        report::Layout layout = sheets::boardSheetLayout();
        // boardSheetRuns returns a factory. Calling it makes the single run, which the unique_ptr
        // owns until the PDF is written.
        const std::unique_ptr<report::ReportRun> run = sheets::boardSheetRuns(layout)();
        // The board reads no store, but its PDF must not take the place of one.
        writeRunToPdf(*run, pdf, {QString::fromLatin1(store::storeFileName)}, force);
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool board: ") + failure.message());
        return exitFailure;
    }
    return exitSuccess;
}
