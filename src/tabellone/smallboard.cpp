/*
 * Paints the ninety numbers as square cells placed by game::boardCell and centred in whatever size
 * the widget has. A left-button release on a cell not marked drawn becomes numberClicked. setDrawn
 * stores the mask and the last number, then repaints. paintEvent and mouseReleaseEvent both
 * measure cells through cellRect, so what is drawn and what is hit always agree.
 */
#include "tabellone/smallboard.h"

#include "game/boardgrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace tabellone {

SmallBoard::SmallBoard(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(300, 270);
    setToolTip(tr("Un clic su un numero lo inserisce come estratto"));
}

void SmallBoard::setDrawn(const game::NumberMask &drawn, int last)
{
    m_drawn = drawn;
    m_last = last;
    update();
}

QSize SmallBoard::sizeHint() const
{
    return {440, 396};
}

QRect SmallBoard::cellRect(int number) const
{
    // The side of a square cell: the smaller of the width and height shares, so the cells stay
    // square whatever the widget's shape.
    const int step = qMin(width() / game::boardColumns, height() / game::boardRows);
    // The space left over by the integer division is split on both sides, centring the grid.
    const int left = (width() - step * game::boardColumns) / 2;
    const int top = (height() - step * game::boardRows) / 2;
    const game::BoardCell place = game::boardCell(number);
    // The one-pixel inset on every side leaves a two-pixel gap between neighbouring cells.
    return QRect(left + place.column * step + 1, top + place.row * step + 1, step - 2, step - 2);
}

void SmallBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setBold(true);
    // All cells have the same size, so cell 1 sets the type for all of them: two fifths of a
    // cell's height, never under 8 pixels.
    font.setPixelSize(qMax(8, cellRect(1).height() * 2 / 5));
    painter.setFont(font);
    for (int number = 1; number <= 90; ++number) {
        const QRect cell = cellRect(number);
        const bool drawn = m_drawn.contains(number);
        painter.fillRect(cell, drawn ? QColor(0xff, 0xc9, 0x28) : palette().color(QPalette::Base));
        // The last number drawn gets a 3-pixel red outline; every other cell gets a thin outline
        // in the palette's Mid colour.
        painter.setPen(number == m_last ? QPen(QColor(0xe5, 0x36, 0x2f), 3)
                                        : QPen(palette().color(QPalette::Mid)));
        // Shrunk by one pixel so the outline lies inside the cell's own rectangle.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        // Black on the yellow fill of a drawn number, because the palette's text colour may be too
        // light on it.
        painter.setPen(drawn ? QColor(Qt::black) : palette().color(QPalette::Text));
        painter.drawText(cell, Qt::AlignCenter, QString::number(number));
    }
}

void SmallBoard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int number = 1; number <= 90; ++number) {
        // The gaps between cells belong to no number, so a click there does nothing.
        if (cellRect(number).contains(event->position().toPoint())) {
            // A number already drawn swallows the click: the search stops, but no signal is sent.
            if (!m_drawn.contains(number))
                emit numberClicked(number);
            return;
        }
    }
}

} // namespace tabellone
