#pragma once

#include "game/numbermask.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

namespace tabellone {

// One card drawn as the card sheet prints it (the same layout and the same
// painter), with the numbers drawn so far ringed in red.
class CardView : public QWidget
{
    Q_OBJECT

public:
    explicit CardView(QWidget *parent = nullptr);

    // texts: "ID" then "Campo1" to "Campo27", as the store holds them.
    void setCard(const QStringList &texts, const QString &series, const game::NumberMask &drawn);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The card as the view shows it, at a width in pixels.
    QImage render(int widthPx) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int fittingWidth() const;

    QStringList m_texts;
    QString m_series;
    game::NumberMask m_drawn;
    QImage m_image;
};

} // namespace tabellone
