#pragma once

#include <QLabel>

namespace widgets {

// A one-line label sized to its text when made and when its font changes:
// as wide as the text's advance and as high as the named family's line, the
// text set on that line's baseline (see drawTextLine).
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(const QString &text, QWidget *parent = nullptr);

    // Where the text's baseline lies, in the label's coordinates.
    int baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace widgets
