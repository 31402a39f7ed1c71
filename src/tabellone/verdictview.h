#pragma once

#include "game/rules.h"
#include "report/runfactory.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace game {
class Game;
}

namespace tabellone {

class CardView;

// The verdict on a card, inside the console: the card as printed with the
// numbers drawn ringed, how many numbers each row has, and the verdict in
// large type, coloured. No window of its own: nothing pops up over the game
// or on the hall's screen, and the keys typed meanwhile stay in the console.
class VerdictView : public QWidget
{
    Q_OBJECT

public:
    explicit VerdictView(QWidget *parent = nullptr);

    // texts: the card as the store holds it, when it could be read.
    void showVerdict(const game::Verdict &verdict, const game::Game &game, const std::optional<QStringList> &texts);
    // The verdict line as shown: the sentence, led by the prize it judged.
    QString verdictLine() const;

signals:
    void printLargeRequested(qint64 cardId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The verdict whole in the room the view has: in large type when it
    // fits, smaller when a long sentence would be cut.
    void fitVerdict();

    QFont m_bigFont;
    QLabel *m_title = nullptr;
    CardView *m_card = nullptr;
    QLabel *m_rows = nullptr;
    QLabel *m_verdict = nullptr;
    QPushButton *m_printLarge = nullptr;
    qint64 m_cardId = 0;
};

// The large-print page of a card, for a player who sees poorly; throws
// Failure when the store cannot give it. Its runs read the store through
// the factory: keep it for as long as they live.
report::RunFactory largeCardRuns(const QString &storePath, const QString &series, qint64 cardId);

} // namespace tabellone
