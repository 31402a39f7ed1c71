#include "tabellone/hallboardwindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace tabellone {

HallBoardWindow::HallBoardWindow(QWidget *parent)
    : HallBoardView(parent, Qt::Window)
{
    setWindowTitle(tr("Tabellone"));
    setCursor(Qt::BlankCursor);
    setMinimumSize(320, 180);
}

void HallBoardWindow::showOn(QScreen *screen, bool overConsole)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Whether the board takes the keyboard is fixed when its native window
    // is made: hidden first, so that changing it makes the window again.
    // The window must also leave full screen before it can move to another
    // screen, and exist to be moved: on X11 a second screen may be another
    // root window, where Qt makes the window again.
    if (isVisible() && windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == overConsole)
        hide();
    else if (isFullScreen())
        showNormal();
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, !overConsole);
    setAttribute(Qt::WA_ShowWithoutActivating, !overConsole);
    winId();
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    // Not showFullScreen(): it asks to activate the window, which a board
    // on a screen of its own must not be.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    show();
    if (overConsole) {
        raise();
        activateWindow();
    }
}

void HallBoardWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        emit left();
        return;
    }
    // Letter shortcuts belong to the console's own window; handed on, they
    // would type their letter into the number being entered. The claim's
    // is the one the board must pass on: the digits typed after it are a
    // card's, never a number to draw.
    if (event->modifiers().testFlag(Qt::AltModifier)) {
        if (event->key() == Qt::Key_C)
            emit claimKey();
        else
            event->ignore();
        return;
    }
    emit keyTyped(event);
}

QScreen *hallScreen(const QScreen *consoleScreen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen != consoleScreen)
            return screen;
    }
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace tabellone
