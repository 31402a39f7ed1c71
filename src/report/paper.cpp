#include "report/paper.h"

#include <QPageSize>

namespace report {

QSizeF paperSizeMm(const Layout &layout)
{
    return QSizeF(layout.paperWidthUm / 1000.0, layout.paperHeightUm / 1000.0);
}

QPageLayout pageLayout(const Layout &layout)
{
    const QSizeF paperMm = paperSizeMm(layout);
    const bool landscape = paperMm.width() > paperMm.height();
    return QPageLayout(QPageSize(landscape ? paperMm.transposed() : paperMm, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace report
