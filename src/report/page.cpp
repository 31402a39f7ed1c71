/*
 * Works out where pictures land on the paper and finds a page's commands by element name.
 */
#include "report/page.h"

namespace report {

QRectF pictureRectMm(const Command &command)
{
    constexpr qreal mmPerScreenPixel = 25.4 / 96;
    const QRectF &box = command.box;
    // A missing or null picture, or a stretched one, takes the whole box.
    if (!command.picture || command.picture->isNull() || command.pictureMode == PictureMode::StretchAnd)
        return box;
    // Natural size is 96 pixels per inch, so a 192-pixel-wide picture is 50.8 mm wide; Fit then
    // scales it up or down to the box, keeping its proportions.
    QSizeF size(command.picture->width() * mmPerScreenPixel, command.picture->height() * mmPerScreenPixel);
    if (command.pictureMode == PictureMode::Fit)
        size = size.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                  size.width(), size.height());
}

QList<const Command *> Page::find(const QString &elementName) const
{
    QList<const Command *> found;
    for (const Command &command : commands) {
        // The pointers go into commands and stay valid only while that list is not changed.
        if (command.element == elementName)
            found.append(&command);
    }
    return found;
}

} // namespace report
