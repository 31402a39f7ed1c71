#pragma once

#include "game/gamemodel.h"
#include "report/runfactory.h"
#include "tabellone/hallboardwindow.h"
#include "tabellone/plandialog.h"
#include "tabellone/resumeoffer.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QScreen;
class QTabWidget;

namespace voice {
class Caller;
}
namespace web {
class PhoneService;
}

namespace tabellone {

class ClaimPanel;
class DrawPanel;
class EveningWindow;
class HallBoardView;
class MessageBar;
class PhonesPanel;
class SetupPanel;
class SmallBoard;
class VoicePanel;

// The organiser's console. It places the parts of the night: the game's
// setup, the voice and the phones in tabs, the draw, the hall's board as
// the hall sees it, the winners and the check of a claim. The game itself
// is the model's, and each part and view (the hall's board, the voice, the
// phones' page) follows the model on its own.
//
// At the shout, one key path from every state: Alt+C takes the keyboard to
// the card's number, from the console's every tab and from the board over
// it; digits and Enter then check that card and nothing else, until Alt+N
// (or Alt+M with the board) goes back to the numbers. Digits typed where no
// field takes them never reach the draw. Refusals and failures while
// playing go to a bar inside the console, never to a box over the game.
class ConsoleWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ConsoleWindow(QWidget *parent = nullptr);
    ~ConsoleWindow() override;

    HallBoardWindow *hallBoard() const { return m_hall; }
    game::GameModel *model() const { return m_model; }
    const game::Session *session() const { return m_model->session(); }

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
    // Resumes a game file; failures are said in the bar.
    bool resume(const QString &gameFilePath);

    // Asks a yes-or-no question; tests answer in its place.
    using Confirm = std::function<bool(const QString &question)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // Asks for the numbers of a tie-break drawn from a real bag; nothing
    // when the organiser gives up. Tests answer in its place.
    using AskTieBreak = std::function<std::optional<QList<int>>(const game::TieBreakRequest &request)>;
    void setAskTieBreak(AskTieBreak ask) { m_askTieBreak = std::move(ask); }
    // Ties broken by numbers typed from a real bag (true) or drawn by the
    // computer (false, the default).
    void setTiesFromBag(bool bag);

    QList<PlanRow> planRows() const;
    void setPlanRows(const QList<PlanRow> &rows, bool repeatWins = false);
    void editPlan();

    // The number typed in the entry field, entered as drawn.
    void enterTyped();
    // Enters a number as drawn; false when refused (said in the bar).
    bool enterNumber(int number);
    void drawRandom();
    void undoLast();
    void newGame();
    // The claim: the card's field takes the keyboard, from the board too.
    void startClaim();
    // Back to the numbers: the number field takes the keyboard.
    void backToNumbers();
    bool checkCard();
    void showVerbale();
    report::RunFactory largeCardRuns(qint64 cardId) const;
    void printCardLarge(qint64 cardId);

    // The evening's window, made on first use: its games are played here.
    EveningWindow *eveningWindow();
    // Starts the next game of an evening, with the plan its notice gives
    // that game (the console's plan when the notice has none).
    bool startEveningGame(const QString &eveningPath);
    bool resumeEveningGame(const QString &eveningPath, int game);

    voice::Caller *caller() const { return m_caller; }
    void setVoiceOn(bool on);
    // Says the last number again: F5 from any tab and from the board.
    void repeatLast();

    // The phones' page on an address and port ("192.168.1.10:8080",
    // ":8080"); failures are said in the bar and the phones' tab.
    bool startPhones(const QString &address);
    void stopPhones();
    web::PhoneService *phones() const;
    // The address the hall's board shows with its QR code, empty when off.
    QString joinUrl() const;
    // The hall's board full-screen on the screen chosen for it.
    void showHallBoard();

    QLineEdit *entryField() const;
    QListWidget *winnersList() const;
    QLineEdit *cardField() const;
    QLineEdit *cardsInPlayField() const;
    QListWidget *prizesField() const;
    QComboBox *checkPrizeField() const;
    QComboBox *hallScreenField() const;
    SmallBoard *smallBoard() const;
    // The copy of the hall's board that the organiser sees at the console.
    HallBoardView *hallCopy() const { return m_hallCopy; }
    QLabel *prizeLabel() const;
    QTabWidget *sideTabs() const { return m_sideTabs; }
    QLabel *voiceStatus() const;
    QLabel *phonesStatus() const;
    QLineEdit *phonesAddressField() const;
    QFrame *resumeBar() const { return m_resumeBar; }
    MessageBar *messageBar() const { return m_bar; }
    SetupPanel *setupPanel() const { return m_setup; }
    ClaimPanel *claimPanel() const { return m_claims; }
    // The last verdict given.
    QString lastVerdict() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeResumeBar();
    QWidget *makeHallColumn();
    void followModel();
    QList<int> tieBreakNumbers(const game::TieBreakRequest &request);
    void showBoardExtras();
    void listScreens();
    void screenRemoved(QScreen *removed);
    QScreen *chosenHallScreen() const;
    bool boardOverConsole() const;
    void showSettled();

    game::GameModel *m_model = nullptr;
    HallBoardWindow *m_hall = nullptr;
    Confirm m_confirm;
    AskTieBreak m_askTieBreak;
    ResumeOffer m_resumeOffer;
    QString m_offered;
    QList<game::Award> m_settled;   // by the last number entered
    QStringList m_settledTies;      // the tie-breaks it caused

    voice::Caller *m_caller = nullptr;
    MessageBar *m_bar = nullptr;
    QFrame *m_resumeBar = nullptr;
    QLabel *m_resumeText = nullptr;
    QTabWidget *m_sideTabs = nullptr;
    SetupPanel *m_setup = nullptr;
    VoicePanel *m_voice = nullptr;
    PhonesPanel *m_phones = nullptr;
    DrawPanel *m_draw = nullptr;
    HallBoardView *m_hallCopy = nullptr;
    ClaimPanel *m_claims = nullptr;
    EveningWindow *m_evening = nullptr;
};

} // namespace tabellone
