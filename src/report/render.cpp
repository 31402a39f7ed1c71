/*
 * Paints the pages of a laid-out run onto a paged device, and lists a run's page indexes for
 * callers that want every page. One QPainter stays open over the device for the whole job, and a
 * PagePainter draws each requested page in turn; failing to begin, to turn a page or to finish
 * throws a Failure.
 */
#include "report/render.h"

#include "base/failure.h"
#include "report/painter.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

QList<int> allPages(const ReportRun &run)
{
    QList<int> pages;
    pages.reserve(run.pageCount());
    for (int index = 0; index < run.pageCount(); ++index)
        pages.append(index);
    return pages;
}

bool paintPages(const ReportRun &run, QPagedPaintDevice &device, const QList<int> &pageIndexes,
                const PageProgress &progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Failure(QStringLiteral("Impossibile iniziare la stampa"));
    PagePainter pagePainter(&device);
    for (qsizetype i = 0; i < pageIndexes.size(); ++i) {
        // The first page needs no newPage, since beginning the painter already opened its sheet.
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw Failure(QStringLiteral("Impossibile iniziare una nuova pagina"));
        }
        pagePainter.paint(painter, run.page(pageIndexes.at(i)));
        if (progress && !progress(int(i + 1), int(pageIndexes.size()))) {
            // Ending the painter before stopping closes the device with the pages already painted.
            painter.end();
            return false;
        }
    }
    if (!painter.end())
        throw Failure(QStringLiteral("Impossibile completare la stampa"));
    return true;
}

} // namespace report
