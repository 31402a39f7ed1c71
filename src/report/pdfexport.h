#pragma once

#include "report/render.h"
#include "report/run.h"

#include <QList>

class QIODevice;

namespace report {

// Writes pages of a laid-out run as a PDF document, in the given order, from
// the same drawing commands the page painter draws. What every band repeats
// (a card's frame, cells, advert strip, box and picture) becomes one form
// drawn once per band, with only the band's changing texts on top; texts go
// out as whole runs of glyphs in subset fonts that text tools can read back.
// Throws Failure when there is no page to write or the device refuses the
// bytes.
void writePdf(const ReportRun &run, const QList<int> &pageIndexes, QIODevice &out);

// The same, calling progress after each page; returns false, leaving the
// document unfinished, when progress asks to stop.
bool writePdf(const ReportRun &run, const QList<int> &pageIndexes, QIODevice &out,
              const PageProgress &progress);

} // namespace report
