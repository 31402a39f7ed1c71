#include "tabellone/hallboardwindow.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace tabellone {

HallBoardWindow::HallBoardWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Tabellone"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setMinimumSize(320, 180);
}

void HallBoardWindow::setState(const HallBoardState &state)
{
    m_state = state;
    if (isVisible())
        update(m_renderer.render(m_state, size()));
}

void HallBoardWindow::showOn(QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The window must leave full screen before it can move to another one,
    // and exist to be moved: on X11 a second screen may be another root
    // window, where Qt makes the window again.
    if (isFullScreen())
        showNormal();
    winId();
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreen();
}

void HallBoardWindow::paintEvent(QPaintEvent *event)
{
    m_renderer.render(m_state, size());
    QPainter painter(this);
    painter.drawImage(event->rect(), m_renderer.image(), event->rect());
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
