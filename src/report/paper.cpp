/*
 * Converts a layout's paper size from micrometres to millimetres and builds a margin-free,
 * full-page QPageLayout from it.
 */
#include "report/paper.h"

#include <QPageSize>

namespace report {

QSizeF paperSizeMm(const Layout &layout)
{
    return QSizeF(layout.paperWidthUm / 1000.0, layout.paperHeightUm / 1000.0);
}

QPageLayout pageLayout(const Layout &sheet)
{
    const QSizeF paperMm = paperSizeMm(sheet);
    // Only a sheet wider than high is landscape, so a square one stays portrait. A 297 × 210 mm
    // sheet is named 210 × 297 and turned landscape.
    const bool landscape = paperMm.width() > paperMm.height();
    QPageLayout layout(QPageSize(landscape ? paperMm.transposed() : paperMm, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    // A printer given this layout keeps drawing from the paper's corner.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace report
