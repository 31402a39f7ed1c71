#pragma once

#include "game/session.h"
#include "tabellone/hallboardwindow.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace tabellone {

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

    // Offers to resume an unfinished game of the working folder; true if resumed.
    bool offerResume();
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

    QLineEdit *entryField() const { return m_entry; }
    QListWidget *winnersList() const { return m_winners; }
    QSpinBox *cardField() const { return m_cardField; }
    QLineEdit *cardsInPlayField() const { return m_cardsInPlay; }
    QComboBox *checkPrizeField() const { return m_checkPrize; }
    SmallBoard *smallBoard() const { return m_board; }
    // The last verdict shown by "Verifica cartella".
    QString lastVerdict() const { return m_lastVerdict; }
    // Shows the card check in a dialog (true) or only keeps its verdict (false, for tests).
    void setShowDialogs(bool show) { m_showDialogs = show; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeSetupBox();
    QWidget *makeDrawBox();
    QWidget *makeCheckBox();
    game::GameSetup setupFromFields() const;
    void chooseStore();
    void chooseGameFile();
    void moveSelectedPrize(int step);
    void showHallBoard();
    void refresh();
    void remember(const QString &gameFilePath);

    std::unique_ptr<game::Session> m_session;
    HallBoardWindow *m_hall = nullptr;
    Confirm m_confirm;
    bool m_showDialogs = true;
    QString m_lastVerdict;

    QString m_storePath;
    QString m_gameFilePath;      // empty: beside the store
    QLabel *m_storeLabel = nullptr;
    QPushButton *m_storeButton = nullptr;
    QLabel *m_gameFileLabel = nullptr;
    QPushButton *m_gameFileButton = nullptr;
    QLineEdit *m_cardsInPlay = nullptr;
    QLineEdit *m_series = nullptr;
    QListWidget *m_prizes = nullptr;
    QPushButton *m_prizeUp = nullptr;
    QPushButton *m_prizeDown = nullptr;
    QCheckBox *m_sixBlocks = nullptr;
    QComboBox *m_screens = nullptr;

    SmallBoard *m_board = nullptr;
    QLineEdit *m_entry = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_random = nullptr;
    QPushButton *m_undo = nullptr;
    QLabel *m_lastLabel = nullptr;
    QLabel *m_prizeLabel = nullptr;

    QListWidget *m_winners = nullptr;
    QSpinBox *m_cardField = nullptr;
    QComboBox *m_checkPrize = nullptr;
};

} // namespace tabellone
