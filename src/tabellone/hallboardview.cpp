/*
 * Paints the hall's board in a widget from a HallBoardState alone. showGame builds that state from
 * the followed model, the smorfia names and the join address, and setState passes only a changed
 * state to the renderer, repainting just the region it reports. paintEvent brings the renderer's
 * image up to the board's current size and copies the exposed part of it. It also fills with the
 * window colour the margins that a fixed screen shape leaves. boardRect is the one geometry that
 * both paths share.
 */
#include "tabellone/hallboardview.h"

#include <QPaintEvent>
#include <QPainter>

namespace tabellone {

HallBoardView::HallBoardView(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // paintEvent covers every pixel it is asked for, either margin or board, so Qt need not clear
    // the ground first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HallBoardView::follow(const game::GameModel *model)
{
    m_model = model;
    connect(model, &game::GameModel::stateChanged, this, &HallBoardView::showGame);
    // Drawn at once, so the board shows the model before its first change.
    showGame();
}

void HallBoardView::setSmorfia(NameOf names)
{
    m_names = std::move(names);
    showGame();
}

void HallBoardView::setJoinUrl(const QString &url)
{
    m_joinUrl = url;
    showGame();
}

void HallBoardView::showGame()
{
    HallBoardState state;
    // Without a model, the game already shown stays, so a new name or address still redraws over
    // the same game.
    state.game = m_model ? m_model->hallState() : m_state.game;
    if (m_names && state.game.last > 0)
        state.smorfia = m_names(state.game.last);
    state.joinUrl = m_joinUrl;
    // An equal state repaints nothing, so model changes the hall cannot see cost nothing.
    if (state != m_state)
        setState(state);
}

void HallBoardView::setState(const HallBoardState &state)
{
    m_state = state;
    const QRect board = boardRect();
    // Hidden or empty: nothing is rendered now, and paintEvent renders when shown. The region is
    // in image coordinates, so it is moved onto the board.
    if (isVisible() && !board.isEmpty())
        update(m_renderer.render(m_state, board.size()).translated(board.topLeft()));
}

void HallBoardView::setScreenShape(const QSize &shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    // sizeHint and heightForWidth follow the shape, so layouts must ask again.
    updateGeometry();
    update();
}

QRect HallBoardView::boardRect() const
{
    if (m_shape.isEmpty())
        return rect();
    // 1920x1080 in an 800x600 view: fitted 800x450, placed at (0, 75).
    const QSize fitted = m_shape.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

bool HallBoardView::hasHeightForWidth() const
{
    return !m_shape.isEmpty();
}

int HallBoardView::heightForWidth(int width) const
{
    // Width 480 with a 1920x1080 shape: 480 * 1080 / 1920 = 270.
    return m_shape.isEmpty() ? -1 : width * m_shape.height() / m_shape.width();
}

QSize HallBoardView::sizeHint() const
{
    return m_shape.isEmpty() ? QSize(640, 360) : m_shape.scaled(QSize(480, 480), Qt::KeepAspectRatio);
}

void HallBoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect board = boardRect();
    // Around a board of another shape than the view, the window's own ground.
    const QRegion around = QRegion(event->rect()) - board;
    for (const QRect &part : around)
        painter.fillRect(part, palette().color(QPalette::Window));
    if (board.isEmpty())
        return;
    // The view may have been resized, or the state set while hidden, since the last render.
    m_renderer.render(m_state, board.size());
    const QRect shown = event->rect() & board;
    painter.drawImage(shown, m_renderer.image(), shown.translated(-board.topLeft()));
}

} // namespace tabellone
