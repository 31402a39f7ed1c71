#pragma once

#include "game/gamemodel.h"
#include "report/runfactory.h"
#include "tabellone/hallboardwindow.h"
#include "tabellone/plandialog.h"
#include "voice/smorfia.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScreen;
class QSlider;
class QTabWidget;
class QTimer;

namespace voice {
class Caller;
}
namespace web {
class PhoneService;
}

namespace tabellone {

class EveningWindow;
class HallBoardView;
class SmallBoard;

// The organiser's console: prepares the game (cards, plan, ties), enters
// the numbers drawn, lists the winners after every number, checks cards,
// makes the record of the draw, and starts the evening's games. The game
// itself is the model's: the console, the hall's board, the voice and the
// phones' page each follow its signals and none assembles another's state.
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
    // Resumes a game file; failures are reported.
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

    // The categories of the prize list with their plan lines, in its order;
    // the plan of the next game is made of those played.
    QList<PlanRow> planRows() const;
    void setPlanRows(const QList<PlanRow> &rows, bool repeatWins = false);
    // Opens the plan's details; what the organiser confirms goes to the list.
    void editPlan();

    // The number typed in the entry field, entered as drawn.
    void enterTyped();
    // Enters a number as drawn; false when refused (reported).
    bool enterNumber(int number);
    void drawRandom();
    void undoLast();
    void newGame();
    void checkCard();
    void showVerbale();
    // The large-print page of a card, for a player who sees poorly; throws
    // Failure when the store cannot give it. Its runs read the store through
    // the factory: keep it for as long as they live.
    report::RunFactory largeCardRuns(qint64 cardId) const;
    void printCardLarge(qint64 cardId);

    // The evening's window, made on first use: its games are played here.
    EveningWindow *eveningWindow();
    // Starts the next game of an evening, with the plan its notice gives
    // that game (the console's plan when the notice has none); reported.
    bool startEveningGame(const QString &eveningPath);
    bool resumeEveningGame(const QString &eveningPath, int game);

    // The voice: each number said as it is drawn, after the board shows it.
    voice::Caller *caller() const { return m_caller; }
    void setVoiceOn(bool on);
    void repeatLast();

    // The phones' page on an address and port ("192.168.1.10:8080",
    // ":8080"); failures are reported and shown in the phones' tab.
    bool startPhones(const QString &address);
    void stopPhones();
    web::PhoneService *phones() const { return m_phones; }
    // The address the hall's board shows with its QR code, empty when off.
    QString joinUrl() const;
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
    QTabWidget *sideTabs() const { return m_sideTabs; }
    QLabel *voiceStatus() const { return m_voiceStatus; }
    QLabel *phonesStatus() const { return m_phonesStatus; }
    QLineEdit *phonesAddressField() const { return m_phonesAddress; }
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
    QWidget *makeVoiceBox();
    QWidget *makePhonesBox();
    QWidget *makeDrawBox();
    QWidget *makeCheckBox();
    void connectModel();
    // The setup the fields describe; strict throws Failure on a field that
    // cannot start a game, otherwise a field in error keeps what it had.
    game::GameSetup setupFromFields(bool strict) const;
    void setupEdited();
    void fieldsFromSetup(const game::GameSetup &setup);
    void showPlanRow(int row, const PlanRow &plan);
    // The prize list made again of rows, without a word to its observers.
    void listPlanRows(const QList<PlanRow> &rows);
    QList<int> tieBreakNumbers(const game::TieBreakRequest &request);
    void loadVoiceSettings();
    void chooseSmorfia();
    void loadSmorfia();
    QString smorfiaName(int number) const;
    void publishToPhones();
    void publishNowToPhones();
    void phoneCards();
    void showPhonesOpen(int followers);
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

    game::GameModel *m_model = nullptr;
    HallBoardWindow *m_hall = nullptr;
    Confirm m_confirm;
    AskTieBreak m_askTieBreak;
    bool m_tiesFromBag = false;
    bool m_repeatWins = false;
    int m_toCall = 0;            // the number the voice says once the board shows it
    bool m_showDialogs = true;
    QString m_lastVerdict;
    QString m_offered;
    QList<game::Award> m_settled;   // by the last number entered
    QStringList m_settledTies;      // the tie-breaks it caused

    QString m_storePath;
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
    QPushButton *m_planButton = nullptr;
    QCheckBox *m_bagTies = nullptr;
    QCheckBox *m_sixBlocks = nullptr;
    QPushButton *m_eveningButton = nullptr;
    EveningWindow *m_evening = nullptr;
    QTabWidget *m_sideTabs = nullptr;

    voice::Caller *m_caller = nullptr;
    std::optional<voice::SmorfiaList> m_smorfia;
    QCheckBox *m_voiceOn = nullptr;
    QComboBox *m_smorfiaChoice = nullptr;
    QCheckBox *m_smorfiaOnBoard = nullptr;
    QSlider *m_rate = nullptr;
    QSlider *m_volume = nullptr;
    QPushButton *m_repeat = nullptr;
    QLabel *m_voiceStatus = nullptr;
    QLabel *m_smorfiaPath = nullptr;

    web::PhoneService *m_phones = nullptr;
    QTimer *m_phonesDelay = nullptr;
    QLineEdit *m_phonesAddress = nullptr;
    QPushButton *m_phonesButton = nullptr;
    QCheckBox *m_qrOnBoard = nullptr;
    QLabel *m_phonesStatus = nullptr;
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
