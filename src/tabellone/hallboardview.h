#pragma once

#include "tabellone/hallboardpainter.h"

#include <QWidget>

#include <functional>

namespace tabellone {

// The hall's board painted from its state alone. The hall's window fills
// itself with it; the console's copy keeps the shape of the hall's screen
// inside whatever room the console gives it, so the organiser sees the
// board as the hall sees it, only smaller.
class HallBoardView : public QWidget
{
    Q_OBJECT

public:
    explicit HallBoardView(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Draws the game as the model holds it, now and at every change it says.
    void follow(const game::GameModel *model);
    // What the organiser shows the hall beside the game: the last number's
    // smorfia name (none: no name) and the phones' address with its QR code
    // (empty: none). Drawn at once.
    using NameOf = std::function<QString(int number)>;
    void setSmorfia(NameOf names);
    void setJoinUrl(const QString &url);

    void setState(const HallBoardState &state);
    const HallBoardState &state() const { return m_state; }

    // The shape of the screen the board is for; empty: the view's own.
    void setScreenShape(const QSize &shape);
    // Where the board lies in the view.
    QRect boardRect() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showGame();

    const game::GameModel *m_model = nullptr;
    NameOf m_names;
    QString m_joinUrl;
    HallBoardState m_state;
    HallBoardRenderer m_renderer;
    QSize m_shape;
};

} // namespace tabellone
