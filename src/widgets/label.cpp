/*
 * Paints one plain-text line on the named family's line metrics, sizing itself to the text's
 * advance by that line's height, and sizing again whenever the font changes.
 */
#include "widgets/label.h"

#include "base/fonts.h"
#include "widgets/textline.h"

#include <QEvent>
#include <QPainter>

namespace widgets {

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // Plain text, so markup in the string is drawn as written.
    setTextFormat(Qt::PlainText);
    resize(sizeHint());
}

int Label::baseline() const
{
    return textBaseline(font(), rect(), Qt::AlignTop);
}

QSize Label::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()),
                 base::fonts::lineMetrics(font()).height());
}

QSize Label::minimumSizeHint() const
{
    // Equal to sizeHint, so layouts never squeeze the label below its whole text.
    return sizeHint();
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    drawTextLine(painter, rect(), Qt::AlignTop, text());
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
}

} // namespace widgets
