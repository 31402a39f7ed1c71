#pragma once

#include "game/session.h"
#include "tabellone/hallboardwindow.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScreen;

namespace tabellone {

class HallBoardView;
class SmallBoard;

// The organiser's console: enters the numbers drawn, keeps the game file,
// lists the winners after every number, checks cards and makes the record
// of the draw. The hall's board shows what it is told from here.
class ConsoleWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ConsoleWindow(QWidget *parent = nullptr);
    ~ConsoleWindow() override;

    HallBoardWindow *hallBoard() const { return m_hall; }
    const game::Session *session() const { return m_session.get(); }

    // Offers, in a bar above the console, to resume an unfinished game of
    // the working folder or the last one started from it, unless set aside;
    // true if there is one. The bar takes no keys: numbers typed meanwhile
    // start a new game.
    bool offerResume();
    // The game file offered, empty when none is.
    QString offeredGame() const { return m_offered; }
    // Answers the offer: resume that game, or set it aside for good (its
    // file stays, listed and resumable by hand, and the next is offered).
    bool acceptResume();
    void declineResume();
    // Resumes a game file; failures are reported.
    bool resume(const QString &gameFilePath);

    // Asks a yes-or-no question; tests answer in its place.
    using Confirm = std::function<bool(const QString &question)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The number typed in the entry field, entered as drawn.
    void enterTyped();
    // Enters a number as drawn; false when refused (reported).
    bool enterNumber(int number);
    void drawRandom();
    void undoLast();
    void newGame();
    void checkCard();
    void showVerbale();
    // The hall's board full-screen on the screen chosen for it.
    void showHallBoard();

    QLineEdit *entryField() const { return m_entry; }
    QListWidget *winnersList() const { return m_winners; }
    QLineEdit *cardField() const { return m_cardField; }
    QLineEdit *cardsInPlayField() const { return m_cardsInPlay; }
    QListWidget *prizesField() const { return m_prizes; }
    QComboBox *checkPrizeField() const { return m_checkPrize; }
    QComboBox *hallScreenField() const { return m_screens; }
    SmallBoard *smallBoard() const { return m_board; }
    // The copy of the hall's board that the organiser sees at the console.
    HallBoardView *hallCopy() const { return m_hallCopy; }
    QLabel *prizeLabel() const { return m_prizeLabel; }
    QFrame *resumeBar() const { return m_resumeBar; }
    // The last verdict shown by "Verifica cartella".
    QString lastVerdict() const { return m_lastVerdict; }
    // Shows the card check in a dialog (true) or only keeps its verdict (false, for tests).
    void setShowDialogs(bool show) { m_showDialogs = show; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeResumeBar();
    QWidget *makeSetupBox();
    QWidget *makeDrawBox();
    QWidget *makeCheckBox();
    game::GameSetup setupFromFields() const;
    void chooseStore();
    void chooseGameFile();
    void chooseGameToResume();
    void moveSelectedPrize(int step);
    void listScreens();
    void screenRemoved(QScreen *removed);
    QScreen *chosenHallScreen() const;
    void leaveHallBoard();
    void showVerdict(const game::Verdict &verdict);
    void refresh();
    void remember(const QString &gameFilePath);
    QStringList resumableGames() const;

    std::unique_ptr<game::Session> m_session;
    HallBoardWindow *m_hall = nullptr;
    Confirm m_confirm;
    bool m_showDialogs = true;
    QString m_lastVerdict;
    QString m_offered;
    QList<game::Award> m_settled;   // by the last number entered

    QString m_storePath;
    QString m_gameFilePath;      // empty: beside the store
    QLabel *m_storeLabel = nullptr;
    QPushButton *m_storeButton = nullptr;
    QLabel *m_gameFileLabel = nullptr;
    QPushButton *m_gameFileButton = nullptr;
    QPushButton *m_resumeButton = nullptr;
    QLineEdit *m_cardsInPlay = nullptr;
    QLineEdit *m_series = nullptr;
    QListWidget *m_prizes = nullptr;
    QPushButton *m_prizeUp = nullptr;
    QPushButton *m_prizeDown = nullptr;
    QCheckBox *m_sixBlocks = nullptr;
    QComboBox *m_screens = nullptr;
    QFrame *m_resumeBar = nullptr;
    QLabel *m_resumeText = nullptr;

    SmallBoard *m_board = nullptr;
    QLineEdit *m_entry = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_random = nullptr;
    QPushButton *m_undo = nullptr;
    QLabel *m_lastLabel = nullptr;
    QLabel *m_prizeLabel = nullptr;

    HallBoardView *m_hallCopy = nullptr;
    QListWidget *m_winners = nullptr;
    QLineEdit *m_cardField = nullptr;
    QComboBox *m_checkPrize = nullptr;
};

} // namespace tabellone
