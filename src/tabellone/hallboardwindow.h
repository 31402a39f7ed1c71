#pragma once

#include "tabellone/hallboardpainter.h"

#include <QWidget>

class QScreen;

namespace tabellone {

// The hall's board, for a projector or a television: full-screen on the
// screen it is given, painted from its state alone.
class HallBoardWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HallBoardWindow(QWidget *parent = nullptr);

    void setState(const HallBoardState &state);
    const HallBoardState &state() const { return m_state; }

    // Full-screen on that screen.
    void showOn(QScreen *screen);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HallBoardState m_state;
    HallBoardRenderer m_renderer;
};

// The screen for the hall: another screen than the console's when there is one.
QScreen *hallScreen(const QScreen *consoleScreen);

} // namespace tabellone
