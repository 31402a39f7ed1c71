#pragma once

#include <QGroupBox>
#include <QLineEdit>

class QLabel;
class QPushButton;

namespace game {
class GameModel;
}

namespace tabellone {

class SmallBoard;

// The number field: digits and Enter. A letter typed with Alt is a
// command, never text: with no control of that letter in view it would
// otherwise land in the number.
class NumberField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// "Estrazione": the prize in play, the last number, the number field and
// the commands that change the draw, and the small board. It follows the
// model; what a command does is the console's. The commands act by a click
// only, never by a key that wandered to them: a key typed for a claim must
// never change the draw.
class DrawPanel : public QGroupBox
{
    Q_OBJECT

public:
    DrawPanel(const game::GameModel *model, QWidget *parent = nullptr);

    QLineEdit *entryField() const { return m_entry; }
    QLabel *prizeLabel() const { return m_prizeLabel; }
    SmallBoard *smallBoard() const { return m_board; }

signals:
    void enterRequested();
    void randomRequested();
    void undoRequested();
    void newGameRequested();
    void numberClicked(int number);

private:
    void refresh();

    const game::GameModel *m_model;
    QLabel *m_prizeLabel = nullptr;
    QLabel *m_lastLabel = nullptr;
    NumberField *m_entry = nullptr;
    QPushButton *m_random = nullptr;
    QPushButton *m_undo = nullptr;
    SmallBoard *m_board = nullptr;
};

} // namespace tabellone
