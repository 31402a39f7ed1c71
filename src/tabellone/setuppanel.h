#pragma once

#include "game/game.h"
#include "tabellone/plandialog.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace game {
class GameModel;
}

namespace tabellone {

class MessageBar;
class PathLabel;

// The console's "Partita" tab: what the next game is played with (the
// store, the game file, the cards in play, the series, the prizes in their
// order and their details) and where the hall's board goes. It gives the
// model each setup as it is edited, shows the setup of a game started or
// resumed, and locks while a game is on.
class SetupPanel : public QWidget
{
    Q_OBJECT

public:
    SetupPanel(game::GameModel *model, MessageBar *bar, QWidget *parent = nullptr);

    // The categories of the prize list with their plan lines, in its order;
    // the plan of the next game is made of those played.
    QList<PlanRow> planRows() const;
    void setPlanRows(const QList<PlanRow> &rows, bool repeatWins = false);
    game::Plan plan() const;
    void editPlan();

    bool tiesFromBag() const;
    void setTiesFromBag(bool bag);
    bool sixBlocks() const;
    QString storePath() const { return m_storePath; }
    QString series() const;

    // The setup the fields describe; strict throws Failure on a field that
    // cannot start a game, otherwise a field in error keeps what it had.
    game::GameSetup setupFromFields(bool strict) const;

    QLineEdit *cardsInPlayField() const { return m_cardsInPlay; }
    QListWidget *prizesField() const { return m_prizes; }
    QComboBox *hallScreenField() const { return m_screens; }
    // Says when the prizes' order surprises: a lower prize after a higher one.
    QLabel *orderWarning() const { return m_orderWarning; }

signals:
    void showHallRequested();
    void eveningRequested();
    void resumeRequested(const QString &gameFilePath);
    void hallScreenChosen();

private:
    void setupEdited();
    void fieldsFromSetup(const game::GameSetup &setup);
    void showPlanRow(int row, const PlanRow &plan);
    // The prize list made again of rows, without a word to its observers.
    void listPlanRows(const QList<PlanRow> &rows);
    void moveSelectedPrize(int step);
    void chooseStore();
    void chooseGameFile();
    void chooseGameToResume();
    void refresh();

    game::GameModel *m_model;
    MessageBar *m_bar;
    bool m_repeatWins = false;
    QString m_storePath;
    PathLabel *m_storeLabel = nullptr;
    QPushButton *m_storeButton = nullptr;
    PathLabel *m_gameFileLabel = nullptr;
    QPushButton *m_gameFileButton = nullptr;
    QPushButton *m_resumeButton = nullptr;
    QLineEdit *m_cardsInPlay = nullptr;
    QLineEdit *m_series = nullptr;
    QListWidget *m_prizes = nullptr;
    QPushButton *m_prizeUp = nullptr;
    QPushButton *m_prizeDown = nullptr;
    QLabel *m_orderWarning = nullptr;
    QPushButton *m_planButton = nullptr;
    QCheckBox *m_bagTies = nullptr;
    QCheckBox *m_sixBlocks = nullptr;
    QComboBox *m_screens = nullptr;
};

} // namespace tabellone
