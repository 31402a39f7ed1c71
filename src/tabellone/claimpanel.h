#pragma once

#include "game/game.h"

#include <QLineEdit>
#include <QWidget>

class QComboBox;
class QListWidget;
class QStackedWidget;

namespace game {
class GameModel;
}

namespace tabellone {

class MessageBar;
class VerdictView;

// The card number field: whatever focus it gets, by key or click, selects
// what it holds, so the next card typed replaces the last one instead of
// running on from it. A letter typed with Alt is a command, never text.
class CardNumberField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_selectOnRelease = false;
};

// "Vincitori e verifiche": the awards made, most recent first, and the check
// of a card a player shouts for. By default a card is judged for whatever it
// has won among the awards still claimable; a prize chosen by hand holds
// for one number only, since a shout after the next number is for what that
// number made.
class ClaimPanel : public QWidget
{
    Q_OBJECT

public:
    ClaimPanel(game::GameModel *model, MessageBar *bar, QWidget *parent = nullptr);

    // Judges the card typed, shows the verdict; false when nothing was judged.
    bool checkCard();
    // The card field with the keyboard, ready for the next card's digits.
    void startClaim();

    QLineEdit *cardField() const { return m_cardField; }
    QComboBox *prizeField() const { return m_prize; }
    QListWidget *winnersList() const { return m_winners; }
    VerdictView *verdictView() const { return m_verdict; }
    // The last verdict given, as the view shows it.
    QString lastVerdict() const { return m_lastVerdict; }

signals:
    void verbaleRequested();
    void printLargeRequested(qint64 cardId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAwards();
    void backToDefaultPrize();

    game::GameModel *m_model;
    MessageBar *m_bar;
    QListWidget *m_winners = nullptr;
    QStackedWidget *m_pages = nullptr;
    VerdictView *m_verdict = nullptr;
    CardNumberField *m_cardField = nullptr;
    QComboBox *m_prize = nullptr;
    QString m_lastVerdict;
};

// "Ambo con il 45 (estrazione n. 12): cartella 3 (seconda riga)".
QString awardText(const game::Award &award);

} // namespace tabellone
