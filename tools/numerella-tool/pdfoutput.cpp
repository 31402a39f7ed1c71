/*
 * Writes a report run to a PDF through base::writeOutputFile and draws a page-count progress bar
 * on stderr when it is a terminal. The run is laid out inside the writer callback, and a target
 * that already exists becomes a Failure naming --force.
 */
#include "pdfoutput.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "report/pdfexport.h"

#include <cstdio>
#include <unistd.h>

namespace {

void drawProgress(int done, int total)
{
    constexpr int barWidth = 40;
    // With 40 columns, 3 of 12 pages fill 10 and pad 30 spaces; a total of 0 shows a full bar.
    const int filled = total > 0 ? done * barWidth / total : barWidth;
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d pagine", filled,
                 "########################################", barWidth - filled, "", done, total);
    if (done == total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

void writeRunToPdf(report::ReportRun &run, const QString &path, const QStringList &inputs, bool force)
{
    report::PageProgress progress;
    if (isatty(STDERR_FILENO)) {
        int shownPercent = -1;
        progress = [shownPercent](int done, int total) mutable {
            const int percent = done * 100 / total;
            // Redraws only when the whole percentage changes or on the last page: 600 pages redraw
            // about 101 times, not 600.
            if (percent != shownPercent || done == total) {
                shownPercent = percent;
                drawProgress(done, total);
            }
            return true;
        };
    }
    const base::OutputResult result = base::writeOutputFile(path, [&run, &progress](QIODevice &out) {
        run.layoutAll();
        return report::writePdf(run, report::allPages(run), out, progress);
    }, inputs, force);
    if (result == base::OutputResult::Exists)
        throw Failure(QStringLiteral("impossibile scrivere '%1': il file esiste già (--force per sostituirlo)").arg(path));
}
