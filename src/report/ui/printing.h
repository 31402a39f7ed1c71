#pragma once

#include "report/render.h"
#include "report/runfactory.h"
#include "report/ui/cupsjob.h"

#include <QList>

#include <functional>

class QPrinter;
class QWidget;

namespace report {

struct Layout;

// Called as a job goes out with the work done and the work in all (pages
// painted into a file, bytes handed to CUPS); returning false stops it.
using PrintProgress = std::function<bool(qint64 done, qint64 total)>;

// The layout's paper in its orientation, the whole sheet with no margins and
// the layout's document name as the job's name: the painter's origin is then
// the paper's corner, where the layout's millimetres are measured from.
void setUpPrinter(QPrinter &printer, const Layout &layout);

// The indexes (from 0) of the pages chosen on the printer out of pageCount
// pages, each once and in the document's order. Qt's print dialog keeps what
// is typed under "Pagine" among its CUPS options as well as on the printer;
// both are read here, so that the choice is made once, by us. Odd or even
// pages go by the page's own number.
QList<int> selectedPages(const QPrinter &printer, int pageCount);

// The pages as often as there are copies: collated copies repeat the whole
// sequence, uncollated ones repeat each page in its place.
QList<int> withCopies(const QList<int> &pages, int copies, bool collate);

// The options of a CUPS job for what the print dialog chose: copies,
// collation, sides, the order the sheets come out in, and the dialog's own
// job options (pages per sheet, banners, priority). Never the page range or
// the odd or even pages: the document holds exactly the chosen pages, and
// CUPS picking again would pick pages of a document that no longer has them.
QList<CupsOption> cupsJobOptions(const QPrinter &printer);

// Prints the chosen pages of a laid-out run on a set-up printer. A CUPS
// printer gets a PDF of those pages, once each and in order, and leaves the
// copies, the collation and the reverse order to CUPS, which turns whole
// sheets over when printing on both sides; a PDF file gets them painted.
// Returns false when progress stopped it, the CUPS job then withdrawn.
// Throws Failure when no chosen page exists or the printer refuses the job.
bool sendToPrinter(const ReportRun &run, QPrinter &printer, const PrintProgress &progress = {});

// The print command: lays out a new run from makeRun, asks for the printer,
// the page range, the copies and the collation, then prints in the
// foreground under a progress dialog that can cancel.
void printRun(QWidget *parent, const RunFactory &makeRun);

} // namespace report
