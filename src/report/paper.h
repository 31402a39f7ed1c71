#pragma once

#include "report/layout.h"

#include <QPageLayout>
#include <QSizeF>

namespace report {

// The layout's paper in millimetres, as wide and high as the sheet is drawn.
QSizeF paperSizeMm(const Layout &layout);

// The same paper for a printer or a PDF page: named upright and turned by
// its orientation, with no margins and in full-page mode (pages draw from
// the paper's corner).
QPageLayout pageLayout(const Layout &layout);

} // namespace report
