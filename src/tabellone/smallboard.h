#pragma once

#include "game/numbermask.h"

#include <QWidget>

namespace tabellone {

// The organiser's small board: 1 to 90 in nine rows of ten, drawn numbers
// marked; a click on a number not yet drawn asks to enter it.
class SmallBoard : public QWidget
{
    Q_OBJECT

public:
    explicit SmallBoard(QWidget *parent = nullptr);

    void setDrawn(const game::NumberMask &drawn, int last);
    // The cell of a number in the widget.
    QRect cellRect(int number) const;
    QSize sizeHint() const override;

signals:
    void numberClicked(int number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    game::NumberMask m_drawn;
    int m_last = 0;
};

} // namespace tabellone
