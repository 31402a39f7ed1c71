#include "commands.h"

#include "pdfoutput.h"
#include "base/failure.h"
#include "report/fonts.h"
#include "sheets/cardsheet.h"
#include "store/cardstore.h"

namespace {

QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool cards --pdf OUT [--count N] [--series TESTO] [--store FILE] [--force]");
}

QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Scrive in OUT, un file PDF, le cartelle da 1 a N dell'archivio, cinque\n"
        "per pagina A4, come le mostra l'anteprima di stampa.\n\n"
        "  --pdf OUT       il file PDF da scrivere\n"
        "  --count N       numero di cartelle, da 1 a %1 (predefinito 1)\n"
        "  --series TESTO  la serie stampata su ogni cartella (predefinita \"A\")\n"
        "  --store FILE    l'archivio delle cartelle (predefinito Data.prm\n"
        "                  nella cartella corrente)\n"
        "  --force         sostituisce OUT se esiste già (mai un archivio o una partita)\n"
        "\n"
        "Dice quante cartelle ha scritto, e avverte se l'archivio ne ha meno di N.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool cards --pdf cartella.pdf\n"
        "      la cartella 1, serie A, dall'archivio Data.prm della cartella corrente\n"
        "  numerella-tool cards --count 600 --series B --pdf serie-b.pdf\n"
        "      le cartelle da 1 a 600 con la serie B: 120 pagine\n"
        "  numerella-tool cards --count 30 --store Data.prm --pdf sera.pdf\n"
        "      le prime 30 cartelle dall'archivio indicato: 6 pagine")
        .arg(sheets::maxCardCount);
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool cards: ") + message + u'\n' + usageLine());
    return exitUsage;
}

QString cardsText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 cartella") : QStringLiteral("%1 cartelle").arg(count);
}

} // namespace

int runCardsCommand(const QStringList &arguments)
{
    QString pdf;
    int count = 1;
    QString series = QStringLiteral("A");
    QString storeFile = QString::fromLatin1(store::storeFileName);
    bool force = false;
    QStringList given;

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            printOut(help());
            return exitSuccess;
        }
        if (given.contains(argument))
            return usageError(QStringLiteral("opzione ripetuta: %1").arg(argument));
        given << argument;
        if (argument == u"--force") {
            force = true;
            continue;
        }
        if (argument != u"--pdf" && argument != u"--count" && argument != u"--series"
            && argument != u"--store") {
            return usageError(QStringLiteral("argomento sconosciuto: %1").arg(argument));
        }
        if (i + 1 == arguments.size())
            return usageError(QStringLiteral("manca il valore di %1").arg(argument));
        const QString value = arguments.at(++i);
        if (argument == u"--pdf") {
            pdf = value;
        } else if (argument == u"--count") {
            bool ok = false;
            count = value.toInt(&ok);
            if (!ok || count < 1 || count > sheets::maxCardCount || value.startsWith(u'+'))
                return usageError(QStringLiteral("numero di cartelle non valido: %1 (deve essere da 1 a %2)")
                                      .arg(value, QString::number(sheets::maxCardCount)));
        } else if (argument == u"--series") {
            series = value;
        } else {
            storeFile = value;
        }
    }
    if (pdf.isEmpty())
        return usageError(QStringLiteral("manca --pdf OUT"));

    qint64 printed = 0;
    try {
        report::fonts::loadApplicationFonts();
        store::Connection connection;
        connection.setDatabaseFile(storeFile);
        store::QueryDataSet selection(&connection);
        store::DataSource source(&selection);
        store::DBPipeline pipeline(&source);

        report::Layout layout = sheets::cardSheetLayout();
        const report::RunFactory runs = sheets::cardSheetRuns(layout, pipeline, count, series);
        printed = pipeline.rowCount();
        if (printed == 0) {
            throw Failure(QStringLiteral("l'archivio '%1' non ha cartelle con i numeri da 1 a %2: "
                                         "nessun PDF scritto").arg(storeFile, QString::number(count)));
        }
        const std::unique_ptr<report::ReportRun> run = runs();
        // Neither the store read nor the one in the working folder may be
        // overwritten by the PDF, however their names are written.
        writeRunToPdf(*run, pdf, {storeFile, QString::fromLatin1(store::storeFileName)}, force);
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool cards: ") + failure.message());
        return exitFailure;
    }
    if (printed < count) {
        printError(QStringLiteral("numerella-tool cards: attenzione: chieste %1, l'archivio ne ha %2 "
                                  "con i numeri da 1 a %3")
                       .arg(cardsText(count), QString::number(printed), QString::number(count)));
    }
    printOut(QStringLiteral("scritto %1: %2").arg(pdf, cardsText(printed)));
    return exitSuccess;
}
