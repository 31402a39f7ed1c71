#include "report/ui/printing.h"

#include "base/failure.h"
#include "report/layout.h"
#include "report/paper.h"
#include "report/pdfexport.h"
#include "report/run.h"

#include <QBuffer>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace report {

namespace {

// Qt keeps the CUPS job options of its print dialog in a print-engine
// property it does not publish, as a list of names each followed by its value.
constexpr auto cupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QStringList dialogCupsOptions(const QPrinter &printer)
{
    return printer.printEngine()->property(cupsOptionsProperty).toStringList();
}

QString dialogCupsOption(const QPrinter &printer, QLatin1StringView name)
{
    const QStringList options = dialogCupsOptions(printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options.at(i) == name)
            return options.at(i + 1);
    }
    return QString();
}

QPageRanges chosenRanges(const QPrinter &printer)
{
    if (printer.printRange() == QPrinter::PageRange)
        return printer.pageRanges();
    // Older Qt versions leave the printer at every page and the list typed
    // under "Pagine" among the CUPS options alone.
    if (printer.printRange() == QPrinter::AllPages)
        return QPageRanges::fromString(dialogCupsOption(printer, QLatin1StringView("page-ranges")));
    return QPageRanges();
}

QByteArray sidesOption(const QPrinter &printer)
{
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        return "one-sided";
    case QPrinter::DuplexAuto:
        // Turned over along the paper's long edge, the back of an upright
        // page reads the same way up as its front.
        return printer.pageLayout().orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                          : "two-sided-short-edge";
    case QPrinter::DuplexLongSide:
        return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
        return "two-sided-short-edge";
    }
    return "one-sided";
}

bool sendToCups(const ReportRun &run, const QList<int> &pages, const QPrinter &printer,
                const PrintProgress &progress)
{
    // "queue/instance" names a set of saved options on this computer; the
    // server knows the queue alone.
    const QString queue = printer.printerName().section(QLatin1Char('/'), 0, 0);
    if (queue.isEmpty())
        throw Failure(QStringLiteral("Nessuna stampante scelta"));

    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        // The chosen pages, once each, in print order: CUPS is never asked
        // to pick pages out of it again.
        writePdf(run, pages, buffer);
    }
    CupsJob job(queue, printer.docName(), cupsJobOptions(printer));
    return job.send(pdf, progress);
}

} // namespace

void setUpPrinter(QPrinter &printer, const Layout &layout)
{
    printer.setDocName(layout.documentName);
    // First, so that margins the printer cannot reach are accepted below.
    printer.setFullPage(true);

    printer.setPageLayout(pageLayout(layout));
}

QList<int> selectedPages(const QPrinter &printer, int pageCount)
{
    const QPageRanges ranges = chosenRanges(printer);
    const QString pageSet = dialogCupsOption(printer, QLatin1StringView("page-set"));
    const int parity = pageSet == QLatin1String("odd") ? 1 : pageSet == QLatin1String("even") ? 0 : -1;
    QList<int> pages;
    for (int number = 1; number <= pageCount; ++number) {
        if ((ranges.isEmpty() || ranges.contains(number)) && (parity < 0 || number % 2 == parity))
            pages.append(number - 1);
    }
    return pages;
}

QList<int> withCopies(const QList<int> &pages, int copies, bool collate)
{
    copies = std::max(1, copies);
    QList<int> sequence;
    sequence.reserve(pages.size() * copies);
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            sequence.append(pages);
    } else {
        for (const int page : pages) {
            for (int copy = 0; copy < copies; ++copy)
                sequence.append(page);
        }
    }
    return sequence;
}

QList<CupsOption> cupsJobOptions(const QPrinter &printer)
{
    // Decided below, or already in the document.
    static constexpr const char *ours[] = {"page-ranges", "page-set", "outputorder", "copies", "Collate",
                                           "multiple-document-handling", "sides", "media"};
    QList<CupsOption> options;
    const QStringList fromDialog = dialogCupsOptions(printer);
    for (qsizetype i = 0; i + 1 < fromDialog.size(); i += 2) {
        const QByteArray name = fromDialog.at(i).toUtf8();
        if (std::find(std::begin(ours), std::end(ours), name) == std::end(ours))
            options.append(CupsOption(name, fromDialog.at(i + 1).toUtf8()));
    }

    const int copies = std::max(1, printer.copyCount());
    options.append(CupsOption("copies", QByteArray::number(copies)));
    if (copies > 1) {
        const bool collate = printer.collateCopies();
        // The first for printers with a driver of their own, the second for
        // those CUPS drives through IPP alone.
        options.append(CupsOption("Collate", collate ? "True" : "False"));
        options.append(CupsOption("multiple-document-handling",
                                  collate ? "separate-documents-collated-copies"
                                          : "separate-documents-uncollated-copies"));
    }
    options.append(CupsOption("sides", sidesOption(printer)));
    // Left out otherwise: the queue knows which way up its sheets come out.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        options.append(CupsOption("outputorder", "reverse"));
    options.append(CupsOption("media", printer.pageLayout().pageSize().key().toUtf8()));
    return options;
}

bool sendToPrinter(const ReportRun &run, QPrinter &printer, const PrintProgress &progress)
{
    const QList<int> pages = selectedPages(printer, run.pageCount());
    if (pages.isEmpty()) {
        throw Failure(QStringLiteral("Le pagine scelte non sono nel documento, che va da pagina 1 a pagina %1")
                          .arg(run.pageCount()));
    }
    if (printer.outputFormat() == QPrinter::NativeFormat)
        return sendToCups(run, pages, printer, progress);

    // A PDF file makes no copies of its own and has no order but its pages'.
    QList<int> printOrder = pages;
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(printOrder.begin(), printOrder.end());
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    return paintPages(run, printer, withCopies(printOrder, copies, printer.collateCopies()),
                      [&progress](int done, int total) { return !progress || progress(done, total); });
}

void printRun(QWidget *parent, const RunFactory &makeRun)
{
    const std::unique_ptr<ReportRun> run = makeRun();
    run->layoutAll();

    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, run->layout());
    // The range the dialog offers first; it applies only when the user picks it.
    printer.setFromTo(1, run->pageCount());

    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, run->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;

    QProgressDialog progress(parent);
    progress.setWindowTitle(QStringLiteral("Stampa"));
    progress.setLabelText(QStringLiteral("Stampa in corso..."));
    progress.setCancelButtonText(QStringLiteral("Annulla"));
    // Modal, so that setValue() lets the cancel button be pressed meanwhile.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setRange(0, 0);
    progress.setValue(0);

    sendToPrinter(*run, printer, [&progress](qint64 done, qint64 total) {
        // In thousandths, so that a count of bytes fits the dialog's int.
        progress.setMaximum(1000);
        progress.setValue(int(done * 1000 / std::max<qint64>(1, total)));
        return !progress.wasCanceled();
    });
}

} // namespace report
