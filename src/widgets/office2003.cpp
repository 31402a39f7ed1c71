/*
 * Paints button faces and status bars as top-to-bottom gradients of fixed colours, and supplies
 * fixed editor frame colours and a light palette. Both painters save and restore the painter, so
 * callers keep their pen, brush and hints; an empty rectangle paints nothing.
 */
#include "widgets/office2003.h"

#include <QLinearGradient>
#include <QPainter>

namespace widgets::office2003 {

namespace {

// One button state's colours: the gradient's top, its bottom, and the one-pixel outline.
struct Face
{
    QColor top;
    QColor bottom;
    QColor outline;
};

Face faceFor(ButtonState state)
{
    switch (state) {
    case ButtonState::Hot:
        return {QColor(255, 246, 208), QColor(255, 213, 140), QColor(0, 0, 128)};
    case ButtonState::Pressed:
        return {QColor(254, 186, 116), QColor(255, 219, 150), QColor(0, 0, 128)};
    case ButtonState::Disabled:
        return {QColor(238, 238, 238), QColor(214, 214, 214), QColor(172, 172, 172)};
    // Normal breaks out to the final return, which also serves any value outside the listed
    // states.
    case ButtonState::Normal:
        break;
    }
    return {QColor(245, 249, 255), QColor(190, 214, 246), QColor(127, 157, 185)};
}

} // namespace

void paintButtonFace(QPainter &painter, const QRect &rect, ButtonState state)
{
    if (rect.isEmpty())
        return;
    const Face face = faceFor(state);
    // Gradient runs from top-left to bottom-left, so the colour changes only down the rectangle.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, face.top);
    gradient.setColorAt(1.0, face.bottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, gradient);
    painter.setPen(face.outline);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one on the right and bottom, since an unantialiased rectangle drawn with a
    // one-pixel pen is one pixel wider and taller than its QRect; this keeps the outline inside
    // rect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void paintStatusBar(QPainter &painter, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, QColor(221, 236, 254));
    gradient.setColorAt(0.5, QColor(196, 218, 250));
    gradient.setColorAt(1.0, QColor(158, 190, 235));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, gradient);
    painter.setPen(QColor(101, 147, 207));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.restore();
}

QColor editorFrameColour()
{
    return QColor(127, 157, 185);
}

QColor focusedEditorFrameColour()
{
    return QColor(0, 0, 128);
}

QPalette palette()
{
    // The classic light desktop colours the window layouts were drawn for.
    const QColor buttonFace(240, 240, 240);
    const QColor text(0, 0, 0);
    const QColor greyText(109, 109, 109);
    // Arguments are windowText, window, light, dark, mid, text and base, in that order: black
    // text, a button-face window, white light and base, grey dark and mid.
    QPalette colours(text, buttonFace, QColor(255, 255, 255), QColor(160, 160, 160),
                     QColor(160, 160, 160), text, QColor(255, 255, 255));
    colours.setColor(QPalette::Midlight, QColor(227, 227, 227));
    colours.setColor(QPalette::Shadow, QColor(105, 105, 105));
    colours.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    colours.setColor(QPalette::Highlight, QColor(0, 120, 215));
    colours.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    colours.setColor(QPalette::Link, QColor(0, 0, 255));
    colours.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    colours.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    colours.setColor(QPalette::ToolTipText, text);
    colours.setColor(QPalette::PlaceholderText, greyText);
    // Only the Disabled group changes, so enabled text stays black while disabled text turns grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, greyText);
    colours.setColor(QPalette::Disabled, QPalette::Base, buttonFace);
    return colours;
}

} // namespace widgets::office2003
