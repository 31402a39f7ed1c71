/*
 * Builds the organiser's console and turns each action taken there into a call on the GameModel.
 * The constructor lays out a message bar, a hidden resume bar, tabs for setup, voice and phones,
 * the draw panel and a column holding the hall's copy and the claim panel, then connects the
 * panels' signals to this window's methods. Most model calls go through the message bar's
 * guarded(), whose result becomes the method's result. The hall window, the hall's copy and the
 * caller follow the model, and the window keeps from the model's signals what the last number
 * settled, shown in the status bar.
 */
#include "tabellone/consolewindow.h"

#include "game/wording.h"
#include "report/ui/previewwindow.h"
#include "tabellone/claimpanel.h"
#include "tabellone/drawpanel.h"
#include "tabellone/eveningwindow.h"
#include "tabellone/hallboardview.h"
#include "tabellone/messagebar.h"
#include "tabellone/phonespanel.h"
#include "tabellone/setuppanel.h"
#include "tabellone/tiebreakdialog.h"
#include "tabellone/verbaledialog.h"
#include "tabellone/verdictview.h"
#include "tabellone/voicepanel.h"
#include "voice/caller.h"
#include "web/gamefeed.h"
#include "widgets/failurereport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tabellone {

namespace {

// Only the digits 0 to 9: other scripts' digits are not what toInt() reads.
bool allDigits(const QString &text)
{
    // Empty text is never all digits. "045" passes, while "4 5", "-3" and "+3" do not.
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// The order of construction matters: the model before the panels that take it, the resume bar
// before followModel's handlers hide it, and the hall column, which makes m_claims, before the
// connections to the claim panel.
ConsoleWindow::ConsoleWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Console dell'estrazione"));
    // Yes gives true; any other answer, closing the box included, gives false.
    m_confirm = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    // A cancelled dialog gives nullopt, which tieBreakNumbers turns into a Failure.
    m_askTieBreak = [this](const game::TieBreakRequest &request) -> std::optional<QList<int>> {
        TieBreakDialog dialog(request, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.numbers();
    };
    m_model = new game::GameModel(this);
    // The model asks the console for each tie-break, so the choice between bag and computer is
    // read at the moment of the tie.
    m_model->setTieBreakSource([this](const game::TieBreakRequest &request) { return tieBreakNumbers(request); });
    m_caller = new voice::Caller(this);
    m_hall = new HallBoardWindow(this);
    // Leaving the board gives the keyboard back to the number field.
    connect(m_hall, &HallBoardWindow::left, this, &ConsoleWindow::backToNumbers);
    // Over the console's own screen the board has the keyboard: the digits
    // and Enter of a number go on to the number field.
    connect(m_hall, &HallBoardWindow::keyTyped, this,
            [this](QKeyEvent *event) { QCoreApplication::sendEvent(m_draw->entryField(), event); });
    // The board's claim key leads to the same place as Alt+C at the console.
    connect(m_hall, &HallBoardWindow::claimKey, this, &ConsoleWindow::startClaim);


    auto *central = new QWidget(this);
    auto *rows = new QVBoxLayout(central);
    m_bar = new MessageBar(central);
    rows->addWidget(m_bar);
    rows->addWidget(makeResumeBar());
    auto *columns = new QHBoxLayout;
    // The voice and the phones wait behind the game's setup: they are set
    // once, and the console must fit a laptop's screen.
    m_sideTabs = new QTabWidget(central);
    m_setup = new SetupPanel(m_model, m_bar, m_sideTabs);
    m_voice = new VoicePanel(m_caller, m_sideTabs);
    m_phones = new PhonesPanel(m_model, m_bar, m_sideTabs);
    m_sideTabs->addTab(m_setup, tr("Partita"));
    m_sideTabs->addTab(m_voice, tr("Voce"));
    m_sideTabs->addTab(m_phones, tr("Telefoni"));
    // The stretch factors are 0, 1 and 1: the tabs keep their own width, and the draw and the hall
    // column share the rest equally.
    columns->addWidget(m_sideTabs, 0);
    m_draw = new DrawPanel(m_model, central);
    columns->addWidget(m_draw, 1);
    columns->addWidget(makeHallColumn(), 1);
    rows->addLayout(columns, 1);
    setCentralWidget(central);

    connect(m_setup, &SetupPanel::showHallRequested, this, &ConsoleWindow::showHallBoard);
    connect(m_setup, &SetupPanel::eveningRequested, this, [this] {
        EveningWindow *evening = eveningWindow();
        evening->show();
        evening->raise();
        evening->activateWindow();
    });
    // The bar is hidden only when the resume succeeds; after a failure the offer stays in view.
    connect(m_setup, &SetupPanel::resumeRequested, this, [this](const QString &path) {
        if (resume(path))
            m_resumeBar->hide();
    });
    // The copy takes the proportions of the chosen screen, so it looks like what the hall sees.
    connect(m_setup, &SetupPanel::hallScreenChosen, this,
            [this] { m_hallCopy->setScreenShape(chosenHallScreen()->geometry().size()); });
    connect(m_draw, &DrawPanel::enterRequested, this, &ConsoleWindow::enterTyped);
    connect(m_draw, &DrawPanel::randomRequested, this, &ConsoleWindow::drawRandom);
    connect(m_draw, &DrawPanel::undoRequested, this, &ConsoleWindow::undoLast);
    connect(m_draw, &DrawPanel::newGameRequested, this, &ConsoleWindow::newGame);
    connect(m_draw, &DrawPanel::numberClicked, this, &ConsoleWindow::enterNumber);
    connect(m_claims, &ClaimPanel::verbaleRequested, this, &ConsoleWindow::showVerbale);
    connect(m_claims, &ClaimPanel::printLargeRequested, this, &ConsoleWindow::printCardLarge);
    connect(m_voice, &VoicePanel::boardNamesChanged, this, &ConsoleWindow::showBoardExtras);
    // The message stays in the status bar for 15000 ms, that is 15 seconds.
    connect(m_voice, &VoicePanel::unavailable, this,
            [this](const QString &message) { statusBar()->showMessage(message, 15000); });
    connect(m_phones, &PhonesPanel::boardUrlChanged, this, &ConsoleWindow::showBoardExtras);

    // From every tab, the board and the console's dialogs alike.
    auto *repeat = new QShortcut(QKeySequence(Qt::Key_F5), this, this, &ConsoleWindow::repeatLast,
                                 Qt::ApplicationShortcut);
    repeat->setObjectName(QStringLiteral("repeatShortcut"));
    // Alt+M keeps Qt's default window context, unlike F5's ApplicationShortcut.
    auto *showBoard = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this, this, &ConsoleWindow::showHallBoard);
    showBoard->setObjectName(QStringLiteral("showBoardShortcut"));
    // A shortcut of the window, not a letter of the card's label: it works
    // with the card's field already holding the keyboard, and brings the
    // console in front of a board that covers it.
    auto *claim = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this, this, &ConsoleWindow::startClaim);
    claim->setObjectName(QStringLiteral("claimShortcut"));

    // Needs m_setup for the screen field and m_hallCopy for its shape, both made above.
    listScreens();
    // A projector is often plugged in after the console opens, and a cable
    // can come out mid-game.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ConsoleWindow::listScreens);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ConsoleWindow::screenRemoved);
    // Called once every view exists, so each one is connected before the model announces anything.
    followModel();
    showBoardExtras();
    // The model takes the fields' setup and says so: every view is drawn.
    m_bar->guarded([this] { m_model->setSetup(m_setup->setupFromFields(false)); });
    m_draw->entryField()->setFocus();
}

// The evening window and the central widget are deleted here, inside this body. The model is a
// child of the window and is deleted afterwards by QObject's own destructor.
ConsoleWindow::~ConsoleWindow()
{
    // The panels and views follow the model: they go before it does.
    delete m_evening;
    delete centralWidget();
}

void ConsoleWindow::followModel()
{
    // The board is drawn before the voice says the number.
    m_hall->follow(m_model);
    // Qt calls the slots of one signal in the order they were connected, which is why the hall and
    // its copy are connected before the caller.
    m_hallCopy->follow(m_model);
    m_caller->follow(m_model);
    // A started or resumed game wipes the per-game state. It also records the game's file, so that
    // later offers to resume can find it.
    for (auto started : {&game::GameModel::gameStarted, &game::GameModel::gameResumed}) {
        connect(m_model, started, this, [this] {
            m_settled.clear();
            m_settledTies.clear();
            m_offered.clear();
            m_resumeBar->hide();
            m_resumeOffer.remember(m_model->session()->file().path());
        });
    }
    // The settled lists are emptied when a number is drawn or taken back and when the game closes,
    // so they hold only what has come since.
    const auto forgetSettled = [this] {
        m_settled.clear();
        m_settledTies.clear();
    };
    connect(m_model, &game::GameModel::numberDrawn, this, forgetSettled);
    connect(m_model, &game::GameModel::numberTakenBack, this, forgetSettled);
    connect(m_model, &game::GameModel::gameClosed, this, forgetSettled);
    // Each draw clears the bar, so a refusal is not left standing over the next number.
    connect(m_model, &game::GameModel::numberDrawn, m_bar, &MessageBar::clearMessage);
    connect(m_model, &game::GameModel::tieBroken, this, [this](const game::TieBreak &tie) {
        QStringList cards;
        // Cards are paired with numbers up to the shorter list. With cards [3, 7] and numbers
        // [45], only "3 (45)" is kept.
        for (int i = 0; i < tie.cards.size() && i < tie.numbers.size(); ++i)
            cards.append(tr("%1 (%2)").arg(tie.cards.at(i)).arg(tie.numbers.at(i)));
        m_settledTies.append(tr("spareggio di %1: %2").arg(game::prizeName(tie.prize).toLower(), cards.join(QStringLiteral(", "))));
    });
    connect(m_model, &game::GameModel::awardMade, this, [this](const game::Award &award) { m_settled.append(award); });
    // The evening's list of games shows each game's state: it is read again
    // when a game of the evening ends or is set aside.
    for (auto event : {&game::GameModel::gameEnded, &game::GameModel::gameClosed}) {
        connect(m_model, event, this, [this] {
            if (m_evening && m_evening->evening())
                m_evening->refresh();
        });
    }
    // Any change of state redraws the status bar from the two lists.
    connect(m_model, &game::GameModel::stateChanged, this, &ConsoleWindow::showSettled);
}

QWidget *ConsoleWindow::makeResumeBar()
{
    m_resumeBar = new QFrame(this);
    m_resumeBar->setFrameShape(QFrame::StyledPanel);
    // The frame paints its own background with the palette's colours; without autoFillBackground
    // the colours set below would not show.
    m_resumeBar->setAutoFillBackground(true);
    QPalette palette = m_resumeBar->palette();
    palette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc4));
    palette.setColor(QPalette::WindowText, QColor(0x30, 0x26, 0x00));
    m_resumeBar->setPalette(palette);
    auto *layout = new QHBoxLayout(m_resumeBar);
    m_resumeText = new QLabel(m_resumeBar);
    m_resumeText->setTextFormat(Qt::PlainText);
    m_resumeText->setWordWrap(true);
    layout->addWidget(m_resumeText, 1);
    // Only a click or the underlined letter answers: Enter and the digits
    // typed meanwhile stay with the number being entered.
    auto *resume = new QPushButton(tr("&Riprendi la partita"), m_resumeBar);
    resume->setObjectName(QStringLiteral("resumeGame"));
    resume->setFocusPolicy(Qt::NoFocus);
    connect(resume, &QPushButton::clicked, this, &ConsoleWindow::acceptResume);
    auto *aside = new QPushButton(tr("No, &lasciala da parte"), m_resumeBar);
    aside->setObjectName(QStringLiteral("setGameAside"));
    aside->setFocusPolicy(Qt::NoFocus);
    aside->setToolTip(tr("Non verrà più proposta; il suo file resta e si riprende con \"Riprendi una partita...\""));
    connect(aside, &QPushButton::clicked, this, &ConsoleWindow::declineResume);
    layout->addWidget(resume);
    layout->addWidget(aside);
    // The bar stays hidden until offerResume finds a game to offer.
    m_resumeBar->hide();
    return m_resumeBar;
}

QWidget *ConsoleWindow::makeHallColumn()
{
    auto *column = new QWidget(this);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto *hall = new QGroupBox(tr("In sala"), column);
    auto *hallLayout = new QVBoxLayout(hall);
    m_hallCopy = new HallBoardView(hall);
    m_hallCopy->setObjectName(QStringLiteral("hallCopy"));
    m_hallCopy->setToolTip(tr("Il tabellone come lo vede la sala"));
    // 240 by 135 is a 16:9 shape. Height-for-width lets the copy's height follow its width.
    m_hallCopy->setMinimumSize(240, 135);
    QSizePolicy copyPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    copyPolicy.setHeightForWidth(true);
    m_hallCopy->setSizePolicy(copyPolicy);
    hallLayout->addWidget(m_hallCopy);
    columnLayout->addWidget(hall, 0);
    auto *claims = new QGroupBox(tr("Vincitori e verifiche"), column);
    auto *claimsLayout = new QVBoxLayout(claims);
    // The claim panel shares the model and the message bar with the other panels.
    m_claims = new ClaimPanel(m_model, m_bar, claims);
    claimsLayout->addWidget(m_claims);
    columnLayout->addWidget(claims, 1);
    return column;
}

// The plan and the tie-break choice belong to the setup panel; these calls pass straight through
// to it.
QList<PlanRow> ConsoleWindow::planRows() const
{
    return m_setup->planRows();
}

void ConsoleWindow::setPlanRows(const QList<PlanRow> &rows, bool repeatWins)
{
    m_setup->setPlanRows(rows, repeatWins);
}

void ConsoleWindow::editPlan()
{
    m_setup->editPlan();
}

void ConsoleWindow::setTiesFromBag(bool bag)
{
    m_setup->setTiesFromBag(bag);
}

QList<int> ConsoleWindow::tieBreakNumbers(const game::TieBreakRequest &request)
{
    // By default the computer draws the tie-break numbers.
    if (!m_setup->tiesFromBag())
        return game::systemTieBreak(request);
    const std::optional<QList<int>> numbers = m_askTieBreak(request);
    // A give-up cannot be returned as numbers, so it is thrown as a Failure whose text asks for
    // the number to be entered again.
    if (!numbers) {
        throw Failure(tr("Spareggio annullato: %1 non è stato inserito. Inseritelo di nuovo quando avete i numeri "
                         "dello spareggio").arg(game::numberWithArticle(request.number)));
    }
    // tieBreakProblem returns an empty string for acceptable numbers; any other text is thrown as
    // the Failure.
    if (const QString problem = tieBreakProblem(*numbers); !problem.isEmpty())
        throw Failure(problem);
    return *numbers;
}

void ConsoleWindow::enterTyped()
{
    QLineEdit *entry = m_draw->entryField();
    // simplified() trims the ends and folds inner runs of spaces: " 4   5 " becomes "4 5".
    const QString typed = entry->text().simplified();
    if (typed.isEmpty())
        return;
    // What is quoted back stays short: a paste of a whole page is not read
    // out in the bar.
    const QString quoted = typed.size() > 20 ? typed.left(20) + u'…' : typed;
    bool done = false;
    bool number = false;
    const int value = typed.toInt(&number);
    // Both tests are needed. "007" passes and enters 7, and "200" passes and is refused by
    // enterNumber. "99999999999" is all digits, but toInt fails on it, so it falls to the branch
    // below.
    if (allDigits(typed) && number) {
        done = enterNumber(value);
    } else if (allDigits(QString(typed).remove(QLatin1Char(' ')).remove(QLatin1Char(',')))) {
        m_bar->showMessage(allDigits(typed)
                               ? tr("Il numero %1 non c'è nella tombola: i numeri vanno da 1 a 90").arg(quoted)
                               : tr("«%1» contiene più di un numero: scrivete un numero alla volta, "
                                    "ciascuno seguito da Invio").arg(quoted));
    } else {
        // Letters, signs and any other characters end up here.
        m_bar->showMessage(tr("«%1» non è un numero: scrivete un numero da 1 a 90, poi Invio").arg(quoted));
    }
    // A refused number stays selected, so the next one typed replaces it.
    if (done)
        entry->clear();
    else
        entry->selectAll();
    entry->setFocus();
}

// Returns false for a number outside the game and for any call that guarded() reports as failed.
bool ConsoleWindow::enterNumber(int number)
{
    // Refused before a game starts for it, so no game file is left with nothing in it.
    if (!game::isGameNumber(number)) {
        m_bar->showMessage(tr("Il numero %1 non c'è nella tombola: i numeri vanno da 1 a 90").arg(number));
        return false;
    }
    return m_bar->guarded([&] {
        // The first accepted number starts the game from the fields, with true where newGame
        // passes false.
        if (!m_model->hasGame())
            m_model->setSetup(m_setup->setupFromFields(true));
        m_model->draw(number);
    });
}

void ConsoleWindow::drawRandom()
{
    // randomNumber() runs inside its own guard, so its failure also reaches the bar; enterNumber
    // then guards the draw on its own.
    m_bar->guarded([this] { enterNumber(m_model->randomNumber()); });
}

void ConsoleWindow::undoLast()
{
    const game::Game *game = m_model->game();
    // With nothing drawn, there is no question and no move of the keyboard.
    if (!game || game->draw().count() == 0)
        return;
    const int last = game->draw().last();
    if (m_confirm(tr("Annullare l'ultimo numero estratto, %1? Con lui si annullano i premi che ha assegnato.")
                      .arg(game::numberWithArticle(last)))) {
        m_bar->guarded([this] { m_model->undo(); });
    }
    // The keyboard goes back to the numbers whether or not the undo was confirmed.
    backToNumbers();
}

void ConsoleWindow::newGame()
{
    // Without a game nothing is asked: the model is closed and set up again at once.
    if (m_model->hasGame() && !m_confirm(tr("Chiudere questa partita e cominciarne una nuova? La partita resta nel suo file.")))
        return;
    m_bar->guarded([this] {
        m_model->close();
        m_model->setSetup(m_setup->setupFromFields(false));
    });
    backToNumbers();
}

bool ConsoleWindow::boardOverConsole() const
{
    // Only a visible board that can take focus counts. A board flagged WindowDoesNotAcceptFocus
    // stays up during a claim.
    return m_hall->isVisible() && !m_hall->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void ConsoleWindow::startClaim()
{
    // The verdict is read at the console: the board over it steps aside
    // until Alt+M, and the keys typed next are the card's.
    if (boardOverConsole())
        m_hall->hide();
    // Raising and activating the console brings it in front and gives it the keys.
    raise();
    activateWindow();
    m_claims->startClaim();
}

void ConsoleWindow::backToNumbers()
{
    raise();
    activateWindow();
    m_draw->entryField()->setFocus(Qt::ShortcutFocusReason);
}

bool ConsoleWindow::checkCard()
{
    return m_claims->checkCard();
}

QString ConsoleWindow::lastVerdict() const
{
    return m_claims->lastVerdict();
}

void ConsoleWindow::showVerbale()
{
    // The verbale is refused until the first number has started a game.
    if (!m_model->hasGame()) {
        m_bar->showMessage(tr("La partita non è ancora cominciata: il verbale si fa dopo il primo numero"));
        return;
    }
    // Only one dialog is open at a time: asking again brings it forward. WA_DeleteOnClose frees it
    // on close, so the next request makes a new one.
    if (auto *open = findChild<VerbaleDialog *>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dialog = new VerbaleDialog(m_model, m_bar, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

report::RunFactory ConsoleWindow::largeCardRuns(qint64 cardId) const
{
    // Before the game starts, the store and series come from the setup fields. Once it has started
    // they come from the model's setup, so the printed card matches the game even if the fields
    // have been edited since.
    const bool started = m_model->hasGame();
    return tabellone::largeCardRuns(started ? m_model->setup().storePath : m_setup->storePath(),
                                    started ? m_model->setup().series : m_setup->series(), cardId);
}

void ConsoleWindow::printCardLarge(qint64 cardId)
{
    m_bar->guarded([this, cardId] { report::showPreview(this, largeCardRuns(cardId), &widgets::reportFailure); });
}

void ConsoleWindow::listScreens()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // A board still showing on a screen that is still present keeps that screen; otherwise
    // hallScreen() chooses one from the console's own screen.
    QScreen *chosen = m_hall->isVisible() && screens.contains(m_hall->screen()) ? m_hall->screen()
                                                                              : hallScreen(screen());
    QComboBox *field = m_setup->hallScreenField();
    {
        // The blocker silences the field while it is emptied and filled again, and lifts at the
        // closing brace.
        const QSignalBlocker quiet(field);
        field->clear();
        for (QScreen *each : screens) {
            const QRect geometry = each->geometry();
            field->addItem(tr("%1 (%2x%3)").arg(each->name()).arg(geometry.width()).arg(geometry.height()));
        }
        // indexOf gives -1 when the chosen screen is not in the list, and qMax turns that into the
        // first item.
        field->setCurrentIndex(qMax(0, int(screens.indexOf(chosen))));
    }
    // The copy is reshaped here by hand, since the field's signals were blocked while its choice
    // changed.
    m_hallCopy->setScreenShape(chosenHallScreen()->geometry().size());
}

void ConsoleWindow::screenRemoved(QScreen *removed)
{
    // Qt moves the windows of a screen that goes to the first screen left:
    // the board would cover the console without the keyboard. It comes off
    // until it is shown again.
    if (m_hall->isVisible() && m_hall->screen() == removed) {
        m_hall->hide();
        backToNumbers();
        m_bar->showMessage(tr("Lo schermo del tabellone è stato scollegato: ricollegatelo e premete "
                              "\"Mostra il tabellone\""));
    }
    listScreens();
}

QScreen *ConsoleWindow::chosenHallScreen() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = m_setup->hallScreenField()->currentIndex();
    // An index out of range, such as -1 from an empty field, falls back to the primary screen.
    return index >= 0 && index < screens.size() ? screens.at(index) : QGuiApplication::primaryScreen();
}

void ConsoleWindow::showHallBoard()
{
    QScreen *screen = chosenHallScreen();
    // On the console's own screen the board covers the console and takes the keys, which it
    // forwards. On any other screen the keyboard comes back to the number field.
    const bool overConsole = screen == this->screen();
    m_hall->showOn(screen, overConsole);
    if (!overConsole)
        backToNumbers();
}

bool ConsoleWindow::offerResume()
{
    // Only a console without a game offers anything. The bar is shown exactly when a path was
    // found, and that path is what acceptResume and declineResume act on.
    m_offered.clear();
    if (!m_model->hasGame()) {
        if (const std::optional<ResumeOffer::Offer> offer = m_resumeOffer.next()) {
            m_offered = offer->path;
            m_resumeText->setText(offer->text);
        }
    }
    m_resumeBar->setVisible(!m_offered.isEmpty());
    return !m_offered.isEmpty();
}

bool ConsoleWindow::acceptResume()
{
    if (m_offered.isEmpty())
        return false;
    // A game that cannot be resumed (its store changed) stays offered, so
    // that it can still be set aside.
    if (!resume(m_offered))
        return false;
    m_offered.clear();
    m_resumeBar->hide();
    return true;
}

void ConsoleWindow::declineResume()
{
    if (m_offered.isEmpty())
        return;
    // The game set aside is recorded, and the next game, if any, is offered in its place.
    m_resumeOffer.setAside(m_offered);
    offerResume();
    backToNumbers();
}

bool ConsoleWindow::resume(const QString &gameFilePath)
{
    // The result of guarded() is returned as it stands.
    return m_bar->guarded([this, &gameFilePath] { m_model->resume(gameFilePath); });
}

void ConsoleWindow::showBoardExtras()
{
    // The lambda asks the voice panel at each call, so all three views read the names as they are
    // when they draw.
    const auto names = [this](int number) { return m_voice->boardName(number); };
    m_hall->setSmorfia(names);
    m_hallCopy->setSmorfia(names);
    // The phones see what the hall sees, and no more.
    m_phones->feed()->setSmorfia(names);
    // An empty address is passed on as well, the same to the hall and to its copy.
    const QString url = m_phones->boardUrl();
    m_hall->setJoinUrl(url);
    m_hallCopy->setJoinUrl(url);
}

void ConsoleWindow::showSettled()
{
    // Every prize the last number settled, and only while it stands.
    QStringList settled = m_settledTies;
    for (const game::Award &award : std::as_const(m_settled))
        settled.append(awardText(award));
    if (settled.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(settled.join(QStringLiteral("  ·  ")));
}

void ConsoleWindow::setVoiceOn(bool on)
{
    m_voice->setVoiceOn(on);
}

void ConsoleWindow::repeatLast()
{
    const game::Game *game = m_model->game();
    // With nothing drawn, nothing is said.
    if (game && game->draw().count() > 0)
        m_caller->repeat(game->draw().last());
}

// The phones' calls pass straight through to the phones panel, which holds the service and its
// fields.
bool ConsoleWindow::startPhones(const QString &address)
{
    return m_phones->start(address);
}

void ConsoleWindow::stopPhones()
{
    m_phones->stop();
}

web::PhoneService *ConsoleWindow::phones() const
{
    return m_phones->service();
}

QString ConsoleWindow::joinUrl() const
{
    return m_phones->joinUrl();
}

EveningWindow *ConsoleWindow::eveningWindow()
{
    // The window is made once, as a child of the console, and is deleted in the destructor. The
    // lambda calls m_confirm at the time of the question, so a later setConfirm still applies to
    // it.
    if (!m_evening) {
        m_evening = new EveningWindow(this);
        m_evening->setConfirm([this](const QString &question) { return m_confirm(question); });
        connect(m_evening, &EveningWindow::startGameRequested, this, &ConsoleWindow::startEveningGame);
        connect(m_evening, &EveningWindow::resumeGameRequested, this, &ConsoleWindow::resumeEveningGame);
    }
    return m_evening;
}

bool ConsoleWindow::startEveningGame(const QString &eveningPath)
{
    // The current game must be confirmed closed and close without failure; otherwise nothing is
    // started.
    if (m_model->hasGame()) {
        if (!m_confirm(tr("Una partita è in corso alla console. Chiuderla e cominciare la prossima partita della serata? "
                          "La partita resta nel suo file.")))
            return false;
        if (!m_bar->guarded([this] { m_model->close(); }))
            return false;
    }
    const bool done = m_bar->guarded([this, &eveningPath] {
        game::Plan plan = m_setup->plan();
        if (m_evening && m_evening->evening()) {
            // The games played so far, as the file has them now.
            const int next = game::GameFile::open(eveningPath, game::GameFile::Access::ReadOnly).gameCount();
            const QList<game::Plan> plans = m_evening->noticePlans();
            if (next < plans.size())
                plan = plans.at(next);
        }
        m_model->startInEvening(eveningPath, plan, m_setup->sixBlocks());
    });
    // The list is read again even after a failure, so it shows what the file holds.
    if (m_evening)
        m_evening->refresh();
    if (done)
        backToNumbers();
    return done;
}

bool ConsoleWindow::resumeEveningGame(const QString &eveningPath, int game)
{
    // Unlike startEveningGame, this asks nothing and refuses while a game is in progress.
    if (m_model->hasGame()) {
        m_bar->showMessage(tr("Una partita è in corso alla console: chiudetela con \"Nuova partita\" prima di "
                              "riprenderne un'altra"));
        return false;
    }
    const bool done = m_bar->guarded([this, &eveningPath, game] { m_model->resume(eveningPath, game); });
    if (done)
        backToNumbers();
    return done;
}

void ConsoleWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys no control took. Digits and Enter typed away from the number
    // field never reach the draw: the organiser is told where numbers go.
    const QString text = event->text();
    // Only a single character from 0 to 9 counts as a digit.
    const bool digit = text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
    // A line edit passes its Enter on once it has acted on it.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                       && !qobject_cast<QLineEdit *>(focusWidget());
    // Keys with Alt or Ctrl go on to QMainWindow's own handling.
    if ((digit || enter) && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        m_bar->showMessage(tr("Qui le cifre non vanno da nessuna parte: Alt+N per scrivere il numero estratto, "
                              "Alt+C per verificare una cartella"));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    const game::Game *game = m_model->game();
    // A declined question ignores the event, and the console stays open.
    if (game && !game->isOver()
        && !m_confirm(tr("La partita non è finita. Chiudere la console? La partita resta nel suo file: "
                         "alla prossima apertura si potrà riprendere."))) {
        event->ignore();
        return;
    }
    // Only a finished game is closed through the model; an unfinished one is left as it is.
    if (game && game->isOver())
        m_bar->guarded([this] { m_model->close(); });
    // The evening window and the hall's board are separate windows, so they are closed together
    // with the console.
    if (m_evening)
        m_evening->close();
    m_hall->close();
    event->accept();
}

// Each accessor reaches into the panel that owns the widget.
QLineEdit *ConsoleWindow::entryField() const { return m_draw->entryField(); }
QListWidget *ConsoleWindow::winnersList() const { return m_claims->winnersList(); }
QLineEdit *ConsoleWindow::cardField() const { return m_claims->cardField(); }
QLineEdit *ConsoleWindow::cardsInPlayField() const { return m_setup->cardsInPlayField(); }
QListWidget *ConsoleWindow::prizesField() const { return m_setup->prizesField(); }
QComboBox *ConsoleWindow::checkPrizeField() const { return m_claims->prizeField(); }
QComboBox *ConsoleWindow::hallScreenField() const { return m_setup->hallScreenField(); }
SmallBoard *ConsoleWindow::smallBoard() const { return m_draw->smallBoard(); }
QLabel *ConsoleWindow::prizeLabel() const { return m_draw->prizeLabel(); }
QLabel *ConsoleWindow::voiceStatus() const { return m_voice->status(); }
QLabel *ConsoleWindow::phonesStatus() const { return m_phones->status(); }
QLineEdit *ConsoleWindow::phonesAddressField() const { return m_phones->addressField(); }

} // namespace tabellone
