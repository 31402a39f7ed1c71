#pragma once

#include <QGroupBox>

namespace widgets {

// A group box drawn as the window layouts place their controls: the caption
// line belongs to the box, and the etched frame's top runs through the middle
// of that line, broken where the caption sits, so controls placed a little
// below the caption are inside the frame with room around them.
//
//   [caption]--------------      <- frameTop(), half a caption line down
//   |                      |
//   |   controls           |
//   ------------------------
class GroupBox : public QGroupBox
{
    Q_OBJECT

public:
    // Where the caption starts, from the box's left edge.
    static constexpr int captionIndent = 8;

    explicit GroupBox(const QString &title, QWidget *parent = nullptr);

    // The two-line etched frame's outer rectangle.
    QRect frameRect() const;
    // The caption's line, which the frame leaves open.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace widgets
