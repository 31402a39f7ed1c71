/*
 * Prints store cards to a PDF, five per A4 page or one per landscape page with --grande, and can
 * also report how many cards carry each sponsor, as text, as a PDF, or both. The cards come either
 * from 1 to --count N or from --da N to --a M, and both forms are turned into one first/last pair.
 * One store pipeline serves both outputs: its row count gives the number printed, and its ID
 * column feeds the sponsor report. Each PDF is kept from replacing the store read, the store in
 * the working folder and the sponsor file beside the store. The report PDF also may not replace
 * the cards PDF. If fewer cards exist than were asked for, a warning is printed after the cards
 * are written.
 */
#include "commands.h"

#include "pdfoutput.h"
#include "base/cardcount.h"
#include "base/failure.h"
#include "base/fonts.h"
#include "sheets/cardsheet.h"
#include "sheets/largecardsheet.h"
#include "sheets/sponsorreport.h"
#include "store/cardstore.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool cards [--pdf OUT] [--count N | --da N --a M] [--grande]\n"
        "                          [--series TESTO] [--store FILE] [--resoconto] [--resoconto-pdf OUT]\n"
        "                          [--force]");
}

QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Scrive in OUT, un file PDF, le cartelle dell'archivio, cinque per pagina\n"
        "A4, come le mostra l'anteprima di stampa, ognuna con la striscia del suo\n"
        "sponsor (il file sponsor.json accanto all'archivio, che si prepara con\n"
        "numerella-sponsor) o, senza sponsor, con la striscia neutra \"Tombola\".\n\n"
        "  --pdf OUT           il file PDF delle cartelle\n"
        "  --count N           le cartelle da 1 a N, N da 1 a %1 (predefinito 1)\n"
        "  --da N --a M        le cartelle da N a M (al massimo %1): il piè di\n"
        "                      pagina conta le pagine di questa stampa\n"
        "  --grande            una cartella per pagina A4 orizzontale, con i numeri\n"
        "                      più grandi possibile, per chi vede poco\n"
        "  --series TESTO      la serie stampata su ogni cartella (predefinita \"A\")\n"
        "  --store FILE        l'archivio delle cartelle (predefinito Data.prm\n"
        "                      nella cartella corrente)\n"
        "  --resoconto         scrive sullo schermo quante e quali cartelle portano\n"
        "                      ogni sponsor\n"
        "  --resoconto-pdf OUT lo stesso resoconto in un file PDF\n"
        "  --force             sostituisce i PDF se esistono già (mai un archivio o\n"
        "                      una partita)\n"
        "\n"
        "Dice quante cartelle ha scritto, e avverte se l'archivio ne ha meno di\n"
        "quelle chieste.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool cards --pdf cartella.pdf\n"
        "      la cartella 1, serie A, dall'archivio Data.prm della cartella corrente\n"
        "  numerella-tool cards --count 600 --series B --pdf serie-b.pdf\n"
        "      le cartelle da 1 a 600 con la serie B: 120 pagine\n"
        "  numerella-tool cards --da 301 --a 600 --pdf secondo-giro.pdf --resoconto\n"
        "      le cartelle da 301 a 600, e quante ne porta ogni sponsor\n"
        "  numerella-tool cards --da 27 --a 27 --grande --pdf cartella-27.pdf\n"
        "      la cartella 27 in grande, su un foglio")
        .arg(base::maxCardCount);
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool cards: ") + message + u'\n' + usageLine());
    return exitUsage;
}

QString cardsText(qint64 count)
{
    // Chooses singular or plural: 1 gives "1 cartella", 600 gives "600 cartelle".
    return count == 1 ? QStringLiteral("1 cartella") : QStringLiteral("%1 cartelle").arg(count);
}

// A card number as an option's value: digits alone, from 1.
bool readCardNumber(const QString &value, int *number)
{
    bool ok = false;
    *number = value.toInt(&ok);
    // Zero and negative values fail the lower bound, and "+5" is refused even though toInt accepts
    // it. Because 0 is never accepted, it stays free to mean "not given" for --da and --a.
    return ok && *number >= 1 && !value.startsWith(u'+');
}

} // namespace

int runCardsCommand(const QStringList &arguments)
{
    // An argument in neither list is unknown. A value is consumed by ++i, so a value spelled like
    // an option is never read as one.
    static const QStringList withValue = {QStringLiteral("--pdf"), QStringLiteral("--count"),
                                          QStringLiteral("--series"), QStringLiteral("--store"),
                                          QStringLiteral("--da"), QStringLiteral("--a"),
                                          QStringLiteral("--resoconto-pdf")};
    static const QStringList flags = {QStringLiteral("--grande"), QStringLiteral("--resoconto"),
                                      QStringLiteral("--force")};
    QString pdf;
    QString reportPdf;
    // Used only when neither --da nor --a is given. By default it prints card 1.
    int count = 1;
    // Zero means not given, and readCardNumber never stores zero.
    int first = 0;
    int last = 0;
    bool large = false;
    bool reportText = false;
    bool force = false;
    QString series = QStringLiteral("A");
    QString storeFile = QString::fromLatin1(store::storeFileName);
    QStringList given;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            printOut(help());
            return exitSuccess;
        }
        if (!withValue.contains(argument) && !flags.contains(argument))
            return usageError(QStringLiteral("argomento sconosciuto: %1").arg(argument));
        if (given.contains(argument))
            return usageError(QStringLiteral("opzione ripetuta: %1").arg(argument));
        given << argument;
        if (flags.contains(argument)) {
            // Each flag can appear only once because of the repeat check, so OR-ing simply sets
            // the flag that matched.
            large = large || argument == u"--grande";
            reportText = reportText || argument == u"--resoconto";
            force = force || argument == u"--force";
            continue;
        }
        if (i + 1 == arguments.size())
            return usageError(QStringLiteral("manca il valore di %1").arg(argument));
        const QString value = arguments.at(++i);
        // An empty store or output would be taken for the working folder.
        if (value.isEmpty() && argument != u"--series")
            return usageError(QStringLiteral("il valore di %1 è vuoto").arg(argument));
        if (argument == u"--pdf") {
            pdf = value;
        } else if (argument == u"--resoconto-pdf") {
            reportPdf = value;
        } else if (argument == u"--count") {
            // The bound on --count matches the bound a --da/--a range is checked against below.
            if (!readCardNumber(value, &count) || count > base::maxCardCount)
                return usageError(QStringLiteral("numero di cartelle non valido: %1 (deve essere da 1 a %2)")
                                      .arg(value, QString::number(base::maxCardCount)));
        } else if (argument == u"--da" || argument == u"--a") {
            // One parsing path serves both range ends by choosing which variable receives the
            // value.
            int *target = argument == u"--da" ? &first : &last;
            if (!readCardNumber(value, target))
                return usageError(QStringLiteral("numero di cartella non valido per %1: %2").arg(argument, value));
        } else if (argument == u"--series") {
            series = value;
        } else {
            storeFile = value;
        }
    }
    // At least one output is needed: the cards PDF, the report PDF or the text report.
    if (pdf.isEmpty() && reportPdf.isEmpty() && !reportText)
        return usageError(QStringLiteral("manca --pdf OUT"));
    // Else the cards would be written, then refused as the report's output.
    if (!pdf.isEmpty() && !reportPdf.isEmpty()
        && QFileInfo(pdf).absoluteFilePath() == QFileInfo(reportPdf).absoluteFilePath())
        return usageError(QStringLiteral("--pdf e --resoconto-pdf indicano lo stesso file: %1").arg(pdf));
    const bool range = given.contains(QStringLiteral("--da")) || given.contains(QStringLiteral("--a"));
    if (range) {
        if (given.contains(QStringLiteral("--count")))
            return usageError(QStringLiteral("--count non va insieme a --da e --a"));
        // Zero here means the other end of the range was never given.
        if (first == 0 || last == 0)
            return usageError(QStringLiteral("--da e --a vanno dati insieme"));
        if (last < first)
            return usageError(QStringLiteral("--a %1 viene prima di --da %2").arg(QString::number(last), QString::number(first)));
        // Counts the range inclusively: --da 301 --a 600 is 600 - 301 + 1 = 300 cards.
        if (last - first + 1 > base::maxCardCount)
            return usageError(QStringLiteral("da %1 a %2 sono più di %3 cartelle")
                                  .arg(QString::number(first), QString::number(last),
                                       QString::number(base::maxCardCount)));
    } else {
        // Count mode is turned into a range from 1, so the messages and the shortfall check below
        // use the same first/last pair.
        first = 1;
        last = count;
    }
    // The number of cards asked for, compared after the try block with the number the store
    // actually held.
    const qint64 asked = qint64(last) - first + 1;

    // Declared outside the try block because the warning and the summary after it need it.
    qint64 printed = 0;
    try {
        base::fonts::loadApplicationFonts();
        // Each object is built around a pointer to the one before it and lives on the stack, so
        // they are destroyed in reverse order when the block ends.
        store::Connection connection;
        connection.setDatabaseFile(storeFile);
        store::QueryDataSet selection(&connection);
        store::DataSource source(&selection);
        store::DBPipeline pipeline(&source);

        report::Layout layout = large ? sheets::largeCardSheetLayout() : sheets::cardSheetLayout();
        // The range overload is used for --da/--a and the count overload otherwise. The row count
        // is read only after the pipeline has been handed over here.
        const report::RunFactory runs =
            range ? sheets::cardSheetRuns(layout, pipeline, sheets::CardRange{first, last}, series)
                  : sheets::cardSheetRuns(layout, pipeline, count, series);
        printed = pipeline.rowCount();
        // With no matching rows nothing is written, not even a requested report, and the command
        // fails.
        if (printed == 0) {
            throw Failure(QStringLiteral("l'archivio '%1' non ha cartelle con i numeri da %2 a %3: "
                                         "nessun PDF scritto")
                              .arg(storeFile, QString::number(first), QString::number(last)));
        }
        // Neither the store read, nor the one in the working folder, nor the
        // sponsors beside it may be overwritten by a PDF, however their
        // names are written.
        const QStringList inputs{storeFile, QString::fromLatin1(store::storeFileName),
                                 QDir(sheets::eventFolder(storeFile))
                                     .filePath(QString::fromLatin1(sheets::sponsorFileName))};
        if (!pdf.isEmpty()) {
            // The card run is made only when a cards PDF was asked for, so a report-only call
            // never builds the pages.
            const std::unique_ptr<report::ReportRun> run = runs();
            writeRunToPdf(*run, pdf, inputs, force);
        }

        if (reportText || !reportPdf.isEmpty()) {
            QList<int> cards;
            // The report needs the card numbers of the rows actually found, read from the ID
            // column of each row.
            const int id = pipeline.fieldIndex(QStringLiteral("ID"));
            for (int row = 0; row < pipeline.rowCount(); ++row)
                cards.append(pipeline.text(row, id).toInt());
            // For example: "cartelle da 301 a 600, serie A: 280 stampate".
            const QString run = QStringLiteral("cartelle da %1 a %2, serie %3: %4 stampate")
                                    .arg(QString::number(first), QString::number(last), series,
                                         QString::number(cards.size()));
            const QList<sheets::SponsorCount> counts =
                sheets::sponsorCounts(sheets::sponsorPlanOf(pipeline), cards);
            if (reportText)
                printOut(sheets::sponsorReportText(counts, run));
            if (!reportPdf.isEmpty()) {
                const auto rows = std::make_shared<const sheets::SponsorReportRows>(counts, run);
                // When a cards PDF was just written, it joins the protected inputs so the report
                // cannot replace it.
                writeRunToPdf(*sheets::sponsorReportRuns(rows)(), reportPdf,
                              pdf.isEmpty() ? inputs : inputs + QStringList{pdf}, force);
            }
        }
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool cards: ") + failure.message());
        return exitFailure;
    }
    // A shortfall only warns: asking for 600 when the store holds 450 in that range still exits
    // with success.
    if (printed < asked) {
        printError(QStringLiteral("numerella-tool cards: attenzione: chieste %1, l'archivio ne ha %2 "
                                  "con i numeri da %3 a %4")
                       .arg(cardsText(asked), QString::number(printed), QString::number(first),
                            QString::number(last)));
    }
    // The "written" line is printed only for the cards PDF and states how many cards it holds.
    if (!pdf.isEmpty())
        printOut(QStringLiteral("scritto %1: %2").arg(pdf, cardsText(printed)));
    return exitSuccess;
}
