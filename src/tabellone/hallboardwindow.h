#pragma once

#include "tabellone/hallboardview.h"

class QKeyEvent;
class QScreen;

namespace tabellone {

// The hall's board, for a projector or a television: full-screen on the
// screen it is given, painted from its state alone.
class HallBoardWindow : public HallBoardView
{
    Q_OBJECT

public:
    explicit HallBoardWindow(QWidget *parent = nullptr);

    // Full-screen on that screen. On a screen of its own the board never
    // takes the keyboard, so the organiser types on at the console; over
    // the console's own screen it has to, and hands on what it does not use.
    void showOn(QScreen *screen, bool overConsole);

signals:
    // Esc took the board off the console's screen.
    void left();
    // A key of a number typed over the console, for the number field.
    void keyTyped(QKeyEvent *event);
    // Alt+C over the console: a player shouts, and the organiser checks
    // the card at the console.
    void claimKey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The screen for the hall: another screen than the console's when there is one.
QScreen *hallScreen(const QScreen *consoleScreen);

} // namespace tabellone
