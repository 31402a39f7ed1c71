#include "sheets/largecardsheet.h"

#include "sheets/cardsheet.h"

namespace sheets {

namespace {

// Geometry in thousandths of a millimetre. Nine cells of 30 mm fill the
// landscape page's width between 8 mm margins; at 52 points two digits of
// the cells' black face are some 27 mm wide, the most a cell holds within
// its borders. A cell is as high as that line with the digits in its middle.
constexpr int marginUm = 8000;
constexpr int cellWidthUm = 30000;
constexpr int cellHeightUm = 27500;
constexpr int cellGapUm = 1000;
constexpr int gridPaddingUm = 1500;
constexpr qreal cellPoints = 52;
constexpr int gridWidthUm = 2 * gridPaddingUm + 9 * cellWidthUm + 8 * cellGapUm;
constexpr int gridHeightUm = 2 * gridPaddingUm + 3 * cellHeightUm + 2 * cellGapUm;
constexpr int stripGapUm = 1500;

// The card sheet's strip, from its frame's corner, grows by this much to
// span the grid.
constexpr int cardStripLeftUm = 3704;
constexpr int cardStripTopUm = 41804;
constexpr int cardStripWidthUm = 148167;
constexpr int cardStripHeightUm = 12171;
constexpr qreal stripScale = qreal(gridWidthUm) / cardStripWidthUm;
constexpr int stripHeightUm = int(cardStripHeightUm * stripScale + 0.5);
constexpr int bandHeightUm = gridHeightUm + stripGapUm + stripHeightUm + 1000;

} // namespace

report::Layout largeCardSheetLayout()
{
    report::Layout layout = cardSheetLayout();
    layout.paperWidthUm = 297000;
    layout.paperHeightUm = 210000;
    layout.marginLeftUm = layout.marginTopUm = layout.marginBottomUm = marginUm;

    // One card to a page, in the middle of the room above the footer.
    const int room = layout.paperHeightUm - 2 * marginUm - layout.footer.heightUm;
    layout.header.heightUm = (room - bandHeightUm) / 2;
    layout.detail.heightUm = bandHeightUm;

    for (report::Element &element : layout.detail.elements) {
        report::BoxUm &box = element.box;
        if (element.name == QLatin1String("ppShape1")) {
            box = {0, 0, gridWidthUm, gridHeightUm};
        } else if (element.field.startsWith(QLatin1String("Campo"))) {
            const int campo = element.field.mid(5).toInt();
            const int row = (campo - 1) / 9;
            const int column = (campo - 1) % 9;
            box = {gridPaddingUm + column * (cellWidthUm + cellGapUm),
                   gridPaddingUm + row * (cellHeightUm + cellGapUm), cellWidthUm, cellHeightUm};
            element.font.pointSize = cellPoints;
        } else {
            // The strip and everything in it, larger by one scale.
            box = {qRound((box.left - cardStripLeftUm) * stripScale),
                   gridHeightUm + stripGapUm + qRound((box.top - cardStripTopUm) * stripScale),
                   qRound(box.width * stripScale), qRound(box.height * stripScale)};
            element.font.pointSize *= stripScale;
        }
    }

    // The footer's page count moves to the right of the wider page.
    report::Element *pageSet = layout.footer.find(QStringLiteral("ppSystemVariable3"));
    pageSet->box.left = gridWidthUm - pageSet->box.width;
    return layout;
}

} // namespace sheets
