#include "tabellone/consolewindow.h"

#include "base/outputfile.h"
#include "game/storecards.h"
#include "game/verbaledata.h"
#include "game/wording.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "report/ui/previewwindow.h"
#include "sheets/cardsheet.h"
#include "sheets/largecardsheet.h"
#include "sheets/verbalesheet.h"
#include "store/cardstore.h"
#include "tabellone/cardview.h"
#include "tabellone/eveningwindow.h"
#include "tabellone/hallboardview.h"
#include "tabellone/smallboard.h"
#include "tabellone/tiebreakdialog.h"
#include "voice/caller.h"
#include "voice/speech.h"
#include "web/gameadapter.h"
#include "web/phoneservice.h"
#include "widgets/failurereport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tabellone {

namespace {

// What each item of the prize list holds: its category and its plan line.
enum PlanRole {
    prizeRole = Qt::UserRole,
    awardsRole,
    tiesRole,
    goodsRole,
    valueRole,
};

QString voiceOnKey() { return QStringLiteral("voce/attiva"); }
QString smorfiaKey() { return QStringLiteral("voce/smorfia"); }
QString smorfiaOnBoardKey() { return QStringLiteral("voce/smorfia-sul-tabellone"); }
QString rateKey() { return QStringLiteral("voce/velocita"); }
QString volumeKey() { return QStringLiteral("voce/volume"); }
QString phonesAddressKey() { return QStringLiteral("telefoni/indirizzo"); }

// How long after a change the phones' page is told of it.
constexpr int phonesDelayMs = 10;

// The last game started or resumed, and the folder the console was started
// from then: a game is offered again only to a console started from there.
QString lastGameKey()
{
    return QStringLiteral("partita/ultima");
}

QString lastGameFolderKey()
{
    return QStringLiteral("partita/cartella");
}

// Games the organiser said not to resume. Kept here, not in the game files:
// reading a game file never writes it.
QString setAsideKey()
{
    return QStringLiteral("partita/messe-da-parte");
}

QString sameFileKey(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// A path in a label may break after each separator: a long one wraps in its
// column instead of widening the console past a laptop's screen.
QString breakablePath(const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
    return shown;
}

QString drawnCountText(qsizetype count)
{
    if (count == 0)
        return ConsoleWindow::tr("nessun numero estratto");
    if (count == 1)
        return ConsoleWindow::tr("1 numero estratto");
    return ConsoleWindow::tr("%1 numeri estratti").arg(count);
}

// Only the digits 0 to 9: other scripts' digits are not what toInt() reads.
bool allDigits(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The verdict's own sentence, led by the prize it judged when the sentence
// does not begin with it, so the line read aloud names the prize.
QString verdictLine(const game::Verdict &verdict)
{
    const QString prize = game::prizeName(verdict.prize);
    if (verdict.kind == game::Verdict::Kind::Refused || verdict.text.startsWith(prize, Qt::CaseInsensitive))
        return verdict.text;
    return ConsoleWindow::tr("%1 – %2").arg(prize, verdict.text);
}

// The card number field: whatever focus it gets, by key or click, selects
// what it holds, so the next card typed replaces the last one instead of
// running on from it.
class CardNumberField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // A click places the cursor as its button comes up: select after it.
        if (event->reason() == Qt::MouseFocusReason)
            m_selectOnRelease = true;
        else
            selectAll();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        if (m_selectOnRelease && !hasSelectedText())
            selectAll();
        m_selectOnRelease = false;
    }

private:
    bool m_selectOnRelease = false;
};

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

QString awardText(const game::Award &award)
{
    QStringList cards;
    for (const game::CardWin &win : award.winners) {
        cards.append(win.completion.row >= 0
                         ? QObject::tr("%1 (%2 riga)").arg(win.cardId).arg(game::rowOrdinal(win.completion.row))
                         : QString::number(win.cardId));
    }
    const QString who = award.winners.size() == 1
                            ? QObject::tr("cartella %1").arg(cards.first())
                            : QObject::tr("premio diviso tra %1 cartelle: %2").arg(award.winners.size()).arg(cards.join(QStringLiteral(", ")));
    return QObject::tr("%1 con %2 (estrazione n. %3): %4")
        .arg(game::prizeName(award.prize), game::numberWithArticle(award.number))
        .arg(award.extraction)
        .arg(who);
}

} // namespace

ConsoleWindow::ConsoleWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Console dell'estrazione"));
    m_storePath = QDir::current().absoluteFilePath(QStringLiteral("Data.prm"));
    m_confirm = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };
    m_askTieBreak = [this](const game::TieBreakRequest &request) -> std::optional<QList<int>> {
        TieBreakDialog dialog(request, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.numbers();
    };
    m_model = new game::GameModel(this);
    m_model->setTieBreakSource([this](const game::TieBreakRequest &request) { return tieBreakNumbers(request); });
    m_caller = new voice::Caller(this);

    m_hall = new HallBoardWindow(this);
    connect(m_hall, &HallBoardWindow::left, this, &ConsoleWindow::leaveHallBoard);
    // Over the console's own screen the board has the keyboard: what it
    // does not use goes on to the number being entered.
    connect(m_hall, &HallBoardWindow::keyTyped, this,
            [this](QKeyEvent *event) { QCoreApplication::sendEvent(m_entry, event); });

    auto *central = new QWidget(this);
    auto *rows = new QVBoxLayout(central);
    rows->addWidget(makeResumeBar());
    auto *columns = new QHBoxLayout;
    // The voice and the phones wait behind the game's setup: they are set
    // once, and the console must fit a laptop's screen.
    m_sideTabs = new QTabWidget(central);
    m_sideTabs->addTab(makeSetupBox(), tr("Partita"));
    m_sideTabs->addTab(makeVoiceBox(), tr("Voce"));
    m_sideTabs->addTab(makePhonesBox(), tr("Telefoni"));
    columns->addWidget(m_sideTabs, 0);
    columns->addWidget(makeDrawBox(), 1);
    columns->addWidget(makeCheckBox(), 1);
    rows->addLayout(columns, 1);
    setCentralWidget(central);

    listScreens();
    // A projector is often plugged in after the console opens, and a cable
    // can come out mid-game.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ConsoleWindow::listScreens);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ConsoleWindow::screenRemoved);
    connectModel();
    loadVoiceSettings();
    // The model takes the fields' setup and says so: every view is drawn.
    setupEdited();
    m_entry->setFocus();
}

ConsoleWindow::~ConsoleWindow()
{
    // The phones' service says it stopped as it goes: the widgets it would
    // tell are gone by the time the children are deleted.
    if (m_phones) {
        m_phones->disconnect(this);
        delete m_phones;
    }
}

void ConsoleWindow::connectModel()
{
    connect(m_model, &game::GameModel::gameStarted, this, [this] {
        m_offered.clear();
        m_resumeBar->hide();
        remember(m_model->session()->file().path());
        fieldsFromSetup(m_model->setup());
        phoneCards();
    });
    connect(m_model, &game::GameModel::gameResumed, this, [this] {
        m_settled.clear();
        m_settledTies.clear();
        fieldsFromSetup(m_model->setup());
        remember(m_model->session()->file().path());
        phoneCards();
    });
    connect(m_model, &game::GameModel::numberDrawn, this, [this](int number) {
        m_settled.clear();
        m_settledTies.clear();
        m_toCall = number;
    });
    connect(m_model, &game::GameModel::tieBroken, this, [this](const game::TieBreak &tie) {
        QStringList cards;
        for (int i = 0; i < tie.cards.size() && i < tie.numbers.size(); ++i)
            cards.append(tr("%1 (%2)").arg(tie.cards.at(i)).arg(tie.numbers.at(i)));
        m_settledTies.append(tr("spareggio di %1: %2").arg(game::prizeName(tie.prize).toLower(), cards.join(QStringLiteral(", "))));
    });
    connect(m_model, &game::GameModel::awardMade, this, [this](const game::Award &award) { m_settled.append(award); });
    connect(m_model, &game::GameModel::numberTakenBack, this, [this](int number) {
        m_settled.clear();
        m_settledTies.clear();
        m_toCall = 0;
        m_caller->withdraw(number);
    });
    connect(m_model, &game::GameModel::gameClosed, this, [this] {
        m_settled.clear();
        m_settledTies.clear();
    });
    // The evening's list of games shows each game's state: it is read again
    // when a game of the evening ends or is set aside.
    for (auto event : {&game::GameModel::gameEnded, &game::GameModel::gameClosed}) {
        connect(m_model, event, this, [this] {
            if (m_evening && m_evening->evening())
                m_evening->refresh();
        });
    }
    connect(m_model, &game::GameModel::stateChanged, this, [this] {
        refresh();
        // The board shows the number first; the voice follows it.
        if (const int number = std::exchange(m_toCall, 0))
            m_caller->call(number);
    });
}

QWidget *ConsoleWindow::makeResumeBar()
{
    m_resumeBar = new QFrame(this);
    m_resumeBar->setFrameShape(QFrame::StyledPanel);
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
    auto *aside = new QPushButton(tr("&No, mettila da parte"), m_resumeBar);
    aside->setObjectName(QStringLiteral("setGameAside"));
    aside->setFocusPolicy(Qt::NoFocus);
    aside->setToolTip(tr("Non verrà più proposta; il suo file resta e si riprende con \"Riprendi una partita...\""));
    connect(aside, &QPushButton::clicked, this, &ConsoleWindow::declineResume);
    layout->addWidget(resume);
    layout->addWidget(aside);
    m_resumeBar->hide();
    return m_resumeBar;
}

QWidget *ConsoleWindow::makeSetupBox()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    auto *form = new QFormLayout;
    column->addLayout(form);
    column->addStretch(1);

    m_storeLabel = new QLabel(box);
    m_storeLabel->setTextFormat(Qt::PlainText);
    m_storeLabel->setWordWrap(true);
    m_storeButton = new QPushButton(tr("Scegli l'archivio..."), box);
    connect(m_storeButton, &QPushButton::clicked, this, &ConsoleWindow::chooseStore);
    form->addRow(tr("Archivio:"), m_storeLabel);
    form->addRow(QString(), m_storeButton);

    m_gameFileLabel = new QLabel(box);
    m_gameFileLabel->setTextFormat(Qt::PlainText);
    m_gameFileLabel->setWordWrap(true);
    m_gameFileButton = new QPushButton(tr("Scegli il file della partita..."), box);
    connect(m_gameFileButton, &QPushButton::clicked, this, &ConsoleWindow::chooseGameFile);
    form->addRow(tr("File della partita:"), m_gameFileLabel);
    form->addRow(QString(), m_gameFileButton);
    m_resumeButton = new QPushButton(tr("Riprendi una partita..."), box);
    connect(m_resumeButton, &QPushButton::clicked, this, &ConsoleWindow::chooseGameToResume);
    form->addRow(QString(), m_resumeButton);

    m_cardsInPlay = new QLineEdit(QStringLiteral("tutte"), box);
    m_cardsInPlay->setToolTip(tr("Intervalli di cartelle, per esempio 1-600, 701-720; \"tutte\" per tutto l'archivio"));
    connect(m_cardsInPlay, &QLineEdit::textChanged, this, &ConsoleWindow::setupEdited);
    form->addRow(tr("Cartelle in gioco:"), m_cardsInPlay);
    m_series = new QLineEdit(QStringLiteral("A"), box);
    connect(m_series, &QLineEdit::textChanged, this, &ConsoleWindow::setupEdited);
    form->addRow(tr("Serie:"), m_series);

    m_prizes = new QListWidget(box);
    m_prizes->setDragDropMode(QAbstractItemView::InternalMove);
    QList<PlanRow> rows;
    for (game::Prize prize : game::allPrizes) {
        PlanRow row;
        row.played = prize != game::Prize::Tombolino;
        row.line.prize = prize;
        rows.append(row);
    }
    listPlanRows(rows);
    m_prizes->setMaximumHeight(m_prizes->sizeHintForRow(0) * 7);
    // The prize in play shown before the first number follows the list.
    connect(m_prizes, &QListWidget::itemChanged, this, &ConsoleWindow::setupEdited);
    connect(m_prizes->model(), &QAbstractItemModel::rowsMoved, this, &ConsoleWindow::setupEdited);
    connect(m_prizes->model(), &QAbstractItemModel::rowsInserted, this, &ConsoleWindow::setupEdited);
    form->addRow(tr("Premi, in ordine:"), m_prizes);
    auto *moves = new QHBoxLayout;
    m_prizeUp = new QPushButton(tr("Su"), box);
    m_prizeUp->setObjectName(QStringLiteral("prizeUp"));
    m_prizeDown = new QPushButton(tr("Giù"), box);
    m_prizeDown->setObjectName(QStringLiteral("prizeDown"));
    connect(m_prizeUp, &QPushButton::clicked, this, [this] { moveSelectedPrize(-1); });
    connect(m_prizeDown, &QPushButton::clicked, this, [this] { moveSelectedPrize(1); });
    moves->addWidget(m_prizeUp);
    moves->addWidget(m_prizeDown);
    m_planButton = new QPushButton(tr("&Dettagli dei premi..."), box);
    m_planButton->setObjectName(QStringLiteral("planDetails"));
    m_planButton->setToolTip(tr("Quante volte si assegna ogni premio, pareggi divisi o spareggiati, che cosa si vince "
                                "e quanto vale, il montepremi in denaro"));
    connect(m_planButton, &QPushButton::clicked, this, &ConsoleWindow::editPlan);
    form->addRow(QString(), moves);
    form->addRow(QString(), m_planButton);
    m_bagTies = new QCheckBox(tr("Spareggi dal sacchetto"), box);
    m_bagTies->setToolTip(tr("Ai pareggi da spareggiare la console chiede i numeri estratti a mano; "
                             "altrimenti li estrae lei"));
    connect(m_bagTies, &QCheckBox::toggled, this, [this](bool bag) { m_tiesFromBag = bag; });
    form->addRow(m_bagTies);

    m_sixBlocks = new QCheckBox(tr("Tabellone a sei blocchi da quindici"), box);
    connect(m_sixBlocks, &QCheckBox::toggled, this, &ConsoleWindow::setupEdited);
    // Across the whole column: the longest line of the form sets its width.
    form->addRow(m_sixBlocks);

    m_screens = new QComboBox(box);
    m_screens->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_screens->setMinimumContentsLength(12);
    connect(m_screens, &QComboBox::currentIndexChanged, this, [this] {
        m_hallCopy->setScreenShape(chosenHallScreen()->geometry().size());
    });
    form->addRow(tr("Schermo del tabellone:"), m_screens);
    auto *showHall = new QPushButton(tr("&Mostra il tabellone"), box);
    showHall->setObjectName(QStringLiteral("showHallBoard"));
    connect(showHall, &QPushButton::clicked, this, &ConsoleWindow::showHallBoard);
    form->addRow(QString(), showHall);
    m_eveningButton = new QPushButton(tr("&Serata pubblica..."), box);
    m_eveningButton->setObjectName(QStringLiteral("eveningButton"));
    m_eveningButton->setToolTip(tr("La tombola pubblica: vendite, chiusura delle vendite, partite della serata e carte"));
    connect(m_eveningButton, &QPushButton::clicked, this, [this] {
        EveningWindow *evening = eveningWindow();
        evening->show();
        evening->raise();
        evening->activateWindow();
    });
    form->addRow(QString(), m_eveningButton);
    return box;
}

QWidget *ConsoleWindow::makeVoiceBox()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    m_voiceOn = new QCheckBox(tr("Annuncia i numeri a voce"), box);
    m_voiceOn->setObjectName(QStringLiteral("voiceOn"));
    connect(m_voiceOn, &QCheckBox::toggled, this, [this](bool on) {
        m_caller->setMuted(!on);
        QSettings().setValue(voiceOnKey(), on);
    });
    form->addRow(m_voiceOn);
    m_smorfiaChoice = new QComboBox(box);
    m_smorfiaChoice->setObjectName(QStringLiteral("smorfiaChoice"));
    m_smorfiaChoice->addItem(tr("nessuna"), QString());
    m_smorfiaChoice->addItem(tr("classica"), voice::smorfiaKey(voice::SmorfiaKind::Classic));
    m_smorfiaChoice->addItem(tr("per famiglie"), voice::smorfiaKey(voice::SmorfiaKind::Family));
    connect(m_smorfiaChoice, &QComboBox::currentIndexChanged, this, &ConsoleWindow::chooseSmorfia);
    form->addRow(tr("Smorfia:"), m_smorfiaChoice);
    m_smorfiaPath = new QLabel(box);
    m_smorfiaPath->setTextFormat(Qt::PlainText);
    m_smorfiaPath->setWordWrap(true);
    m_smorfiaPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString(), m_smorfiaPath);
    m_smorfiaOnBoard = new QCheckBox(tr("Smorfia sul tabellone"), box);
    m_smorfiaOnBoard->setToolTip(tr("Il nome della smorfia sotto l'ultimo numero del tabellone"));
    connect(m_smorfiaOnBoard, &QCheckBox::toggled, this, [this](bool on) {
        QSettings().setValue(smorfiaOnBoardKey(), on);
        refresh();
    });
    form->addRow(m_smorfiaOnBoard);
    m_rate = new QSlider(Qt::Horizontal, box);
    m_rate->setRange(voice::slowestRate, voice::fastestRate);
    connect(m_rate, &QSlider::valueChanged, this, [this](int rate) {
        m_caller->setRate(rate);
        QSettings().setValue(rateKey(), rate);
    });
    form->addRow(tr("Velocità:"), m_rate);
    m_volume = new QSlider(Qt::Horizontal, box);
    m_volume->setRange(0, 100);
    connect(m_volume, &QSlider::valueChanged, this, [this](int volume) {
        m_caller->setVolume(volume / 100.0);
        QSettings().setValue(volumeKey(), volume);
    });
    form->addRow(tr("Volume:"), m_volume);
    m_repeat = new QPushButton(tr("Ripeti (F5)"), box);
    m_repeat->setToolTip(tr("Fa dire di nuovo l'ultimo numero"));
    m_repeat->setObjectName(QStringLiteral("repeatButton"));
    m_repeat->setShortcut(QKeySequence(Qt::Key_F5));
    connect(m_repeat, &QPushButton::clicked, this, &ConsoleWindow::repeatLast);
    form->addRow(m_repeat);
    m_voiceStatus = new QLabel(box);
    m_voiceStatus->setObjectName(QStringLiteral("voiceStatus"));
    m_voiceStatus->setTextFormat(Qt::PlainText);
    m_voiceStatus->setWordWrap(true);
    form->addRow(m_voiceStatus);
    connect(m_caller, &voice::Caller::unavailable, this, [this](const QString &message) {
        m_voiceStatus->setText(message);
        statusBar()->showMessage(message, 15000);
    });
    return box;
}

QWidget *ConsoleWindow::makePhonesBox()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    auto *about = new QLabel(tr("Telefoni, tablet e un PC per la diretta seguono la partita sulla rete della sala: "
                                "vedono i numeri e segnano le proprie cartelle, senza poter cambiare nulla."),
                             box);
    about->setWordWrap(true);
    form->addRow(about);
    m_phonesAddress = new QLineEdit(QSettings().value(phonesAddressKey(), QStringLiteral(":8080")).toString(), box);
    m_phonesAddress->setObjectName(QStringLiteral("phonesAddress"));
    m_phonesAddress->setToolTip(tr("Indirizzo e porta, per esempio 192.168.1.10:8080; \":8080\" per tutte le reti "
                                   "di questo computer"));
    form->addRow(tr("Indirizzo:"), m_phonesAddress);
    m_phonesButton = new QPushButton(tr("&Apri ai telefoni"), box);
    m_phonesButton->setObjectName(QStringLiteral("phonesButton"));
    connect(m_phonesButton, &QPushButton::clicked, this, [this] {
        if (m_phones && m_phones->isListening())
            stopPhones();
        else
            startPhones(m_phonesAddress->text());
    });
    form->addRow(m_phonesButton);
    m_qrOnBoard = new QCheckBox(tr("Codice QR sul tabellone"), box);
    m_qrOnBoard->setToolTip(tr("L'indirizzo della pagina e il suo codice QR sul tabellone della sala"));
    m_qrOnBoard->setChecked(true);
    connect(m_qrOnBoard, &QCheckBox::toggled, this, &ConsoleWindow::refresh);
    form->addRow(m_qrOnBoard);
    m_phonesStatus = new QLabel(tr("Chiuso: nessun telefono può collegarsi."), box);
    m_phonesStatus->setObjectName(QStringLiteral("phonesStatus"));
    m_phonesStatus->setTextFormat(Qt::PlainText);
    m_phonesStatus->setWordWrap(true);
    m_phonesStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_phonesStatus);
    return box;
}

QWidget *ConsoleWindow::makeDrawBox()
{
    auto *box = new QGroupBox(tr("Estrazione"), this);
    auto *layout = new QVBoxLayout(box);

    m_prizeLabel = new QLabel(box);
    m_prizeLabel->setTextFormat(Qt::PlainText);
    QFont big = m_prizeLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_prizeLabel->setFont(big);
    layout->addWidget(m_prizeLabel);
    m_lastLabel = new QLabel(box);
    m_lastLabel->setTextFormat(Qt::PlainText);
    m_lastLabel->setFont(big);
    layout->addWidget(m_lastLabel);

    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(new QLabel(tr("Numero estratto:"), box));
    // No validator: it would swallow "91", "0" or a pasted "12 45" without a
    // word, where the organiser must hear why nothing was entered.
    m_entry = new QLineEdit(box);
    m_entry->setFont(big);
    m_entry->setPlaceholderText(tr("1-90, poi Invio"));
    connect(m_entry, &QLineEdit::returnPressed, this, &ConsoleWindow::enterTyped);
    entryRow->addWidget(m_entry, 1);
    m_enter = new QPushButton(tr("Inserisci"), box);
    m_enter->setObjectName(QStringLiteral("enterButton"));
    connect(m_enter, &QPushButton::clicked, this, &ConsoleWindow::enterTyped);
    entryRow->addWidget(m_enter);
    layout->addLayout(entryRow);

    auto *commands = new QHBoxLayout;
    m_random = new QPushButton(tr("Estrai"), box);
    m_random->setToolTip(tr("Estrae a caso uno dei numeri non ancora usciti"));
    connect(m_random, &QPushButton::clicked, this, &ConsoleWindow::drawRandom);
    m_undo = new QPushButton(tr("Annulla l'ultimo numero"), box);
    connect(m_undo, &QPushButton::clicked, this, &ConsoleWindow::undoLast);
    auto *newGame = new QPushButton(tr("Nuova partita"), box);
    connect(newGame, &QPushButton::clicked, this, &ConsoleWindow::newGame);
    commands->addWidget(m_random);
    commands->addWidget(m_undo);
    commands->addWidget(newGame);
    layout->addLayout(commands);

    m_board = new SmallBoard(box);
    connect(m_board, &SmallBoard::numberClicked, this, &ConsoleWindow::enterNumber);
    layout->addWidget(m_board, 1);
    return box;
}

QWidget *ConsoleWindow::makeCheckBox()
{
    auto *column = new QWidget(this);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    auto *hall = new QGroupBox(tr("In sala"), column);
    auto *hallLayout = new QVBoxLayout(hall);
    m_hallCopy = new HallBoardView(hall);
    m_hallCopy->setObjectName(QStringLiteral("hallCopy"));
    m_hallCopy->setToolTip(tr("Il tabellone come lo vede la sala"));
    m_hallCopy->setMinimumSize(240, 135);
    QSizePolicy copyPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    copyPolicy.setHeightForWidth(true);
    m_hallCopy->setSizePolicy(copyPolicy);
    hallLayout->addWidget(m_hallCopy);
    columnLayout->addWidget(hall, 0);

    auto *box = new QGroupBox(tr("Vincitori e verifiche"), column);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(tr("Premi assegnati (il più recente in alto):"), box));
    m_winners = new QListWidget(box);
    m_winners->setWordWrap(true);
    layout->addWidget(m_winners, 1);

    auto *check = new QFormLayout;
    m_cardField = new CardNumberField(box);
    m_cardField->setObjectName(QStringLiteral("cardField"));
    m_cardField->setPlaceholderText(tr("numero, poi Invio"));
    connect(m_cardField, &QLineEdit::returnPressed, this, &ConsoleWindow::checkCard);
    check->addRow(tr("&Cartella:"), m_cardField);
    m_checkPrize = new QComboBox(box);
    m_checkPrize->addItem(tr("Premio in gioco"), -1);
    for (game::Prize prize : game::allPrizes)
        m_checkPrize->addItem(game::prizeName(prize), int(prize));
    check->addRow(tr("&Premio:"), m_checkPrize);
    layout->addLayout(check);
    auto *buttons = new QHBoxLayout;
    auto *checkButton = new QPushButton(tr("&Verifica cartella"), box);
    connect(checkButton, &QPushButton::clicked, this, &ConsoleWindow::checkCard);
    auto *verbale = new QPushButton(tr("Verbale di estrazione..."), box);
    connect(verbale, &QPushButton::clicked, this, &ConsoleWindow::showVerbale);
    buttons->addWidget(checkButton);
    buttons->addWidget(verbale);
    layout->addLayout(buttons);
    columnLayout->addWidget(box, 1);
    return column;
}

QList<PlanRow> ConsoleWindow::planRows() const
{
    QList<PlanRow> rows;
    for (int row = 0; row < m_prizes->count(); ++row) {
        const QListWidgetItem *item = m_prizes->item(row);
        PlanRow plan;
        plan.played = item->checkState() == Qt::Checked;
        plan.line.prize = game::Prize(item->data(prizeRole).toInt());
        plan.line.awards = qMax(1, item->data(awardsRole).toInt());
        plan.line.ties = game::TieRule(item->data(tiesRole).toInt());
        plan.line.goods = item->data(goodsRole).toString();
        plan.line.valueCents = item->data(valueRole).toLongLong();
        rows.append(plan);
    }
    return rows;
}

void ConsoleWindow::showPlanRow(int row, const PlanRow &plan)
{
    QListWidgetItem *item = m_prizes->item(row);
    const QSignalBlocker quiet(m_prizes);
    item->setData(prizeRole, int(plan.line.prize));
    item->setData(awardsRole, plan.line.awards);
    item->setData(tiesRole, int(plan.line.ties));
    item->setData(goodsRole, plan.line.goods);
    item->setData(valueRole, plan.line.valueCents);
    item->setCheckState(plan.played ? Qt::Checked : Qt::Unchecked);
    // "Cinquina", "3 × Cinquina, spareggio", "Tombola: Bicicletta, 150,00 euro"
    QString text = plan.line.awards == 1 ? game::prizeName(plan.line.prize)
                                         : tr("%1 × %2").arg(plan.line.awards).arg(game::prizeName(plan.line.prize));
    if (plan.line.ties == game::TieRule::Broken)
        text += tr(", spareggio");
    QStringList what;
    if (!plan.line.goods.isEmpty())
        what.append(plan.line.goods);
    if (plan.line.valueCents > 0)
        what.append(game::euroText(plan.line.valueCents));
    if (!what.isEmpty())
        text += QStringLiteral(": ") + what.join(QStringLiteral(", "));
    item->setText(text);
    item->setToolTip(text);
}

void ConsoleWindow::listPlanRows(const QList<PlanRow> &rows)
{
    const QSignalBlocker quiet(m_prizes);
    m_prizes->clear();
    for (const PlanRow &row : rows) {
        auto *item = new QListWidgetItem(m_prizes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        showPlanRow(m_prizes->count() - 1, row);
    }
}

void ConsoleWindow::setPlanRows(const QList<PlanRow> &rows, bool repeatWins)
{
    listPlanRows(rows);
    m_repeatWins = repeatWins;
    setupEdited();
}

void ConsoleWindow::editPlan()
{
    PlanDialog dialog(planRows(), m_repeatWins, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    widgets::guarded([this, &dialog] { setPlanRows(dialog.rows(), dialog.repeatWins()); });
}

void ConsoleWindow::setTiesFromBag(bool bag)
{
    m_bagTies->setChecked(bag);
}

QList<int> ConsoleWindow::tieBreakNumbers(const game::TieBreakRequest &request)
{
    if (!m_tiesFromBag)
        return game::systemTieBreak(request);
    const std::optional<QList<int>> numbers = m_askTieBreak(request);
    if (!numbers) {
        throw Failure(tr("Spareggio annullato: %1 non è stato inserito. Inseritelo di nuovo quando avete i numeri "
                         "dello spareggio").arg(game::numberWithArticle(request.number)));
    }
    if (const QString problem = tieBreakProblem(*numbers); !problem.isEmpty())
        throw Failure(problem);
    return *numbers;
}

game::GameSetup ConsoleWindow::setupFromFields(bool strict) const
{
    game::GameSetup setup = m_model->setup();
    setup.storePath = m_storePath;
    try {
        setup.cards = game::CardRanges::fromText(m_cardsInPlay->text());
    } catch (const Failure &) {
        if (strict)
            throw;
    }
    setup.sold.reset();
    setup.number = 0;
    setup.series = m_series->text();
    setup.plan = planOfRows(planRows(), m_repeatWins);
    // The same checks the game file makes on reading, before anything is written.
    if (strict)
        setup.plan.check();
    setup.sixBlocks = m_sixBlocks->isChecked();
    setup.started = QDateTime::currentDateTime();
    return setup;
}

void ConsoleWindow::setupEdited()
{
    if (m_model->hasGame())
        return;
    widgets::guarded([this] { m_model->setSetup(setupFromFields(false)); });
}

void ConsoleWindow::fieldsFromSetup(const game::GameSetup &setup)
{
    const QSignalBlocker quietCards(m_cardsInPlay);
    const QSignalBlocker quietSeries(m_series);
    const QSignalBlocker quietBlocks(m_sixBlocks);
    m_storePath = setup.storePath;
    m_cardsInPlay->setText(setup.cards.text());
    m_series->setText(setup.series);
    m_sixBlocks->setChecked(setup.sixBlocks);
    // The plan's lines first, in its order, then the categories it leaves out.
    QList<PlanRow> rows;
    for (const game::PlanLine &line : setup.plan.lines)
        rows.append(PlanRow{true, line});
    for (const PlanRow &row : planRows()) {
        if (setup.plan.lineOf(row.line.prize) < 0)
            rows.append(PlanRow{false, row.line});
    }
    listPlanRows(rows);
    m_repeatWins = setup.plan.repeatWins;
}

void ConsoleWindow::enterTyped()
{
    const QString typed = m_entry->text().simplified();
    if (typed.isEmpty())
        return;
    bool done = false;
    bool number = false;
    const int value = typed.toInt(&number);
    if (allDigits(typed) && number) {
        done = enterNumber(value);
    } else if (allDigits(QString(typed).remove(QLatin1Char(' ')).remove(QLatin1Char(',')))) {
        widgets::reportFailure(allDigits(typed) ? tr("Il numero %1 non c'è nella tombola: i numeri vanno da 1 a 90").arg(typed)
                                            : tr("«%1» contiene più di un numero: scrivete un numero alla volta, "
                                                 "ciascuno seguito da Invio").arg(typed));
    } else {
        widgets::reportFailure(tr("«%1» non è un numero: scrivete un numero da 1 a 90, poi Invio").arg(typed));
    }
    // A refused number stays selected, so the next one typed replaces it.
    if (done)
        m_entry->clear();
    else
        m_entry->selectAll();
    m_entry->setFocus();
}

bool ConsoleWindow::enterNumber(int number)
{
    // Refused before a game starts for it, so no game file is left with nothing in it.
    if (!game::isGameNumber(number)) {
        widgets::reportFailure(tr("Il numero %1 non c'è nella tombola: i numeri vanno da 1 a 90").arg(number));
        return false;
    }
    return widgets::guarded([&] {
        if (!m_model->hasGame())
            m_model->setSetup(setupFromFields(true));
        m_model->draw(number);
    });
}

void ConsoleWindow::drawRandom()
{
    widgets::guarded([this] { enterNumber(m_model->randomNumber()); });
}

void ConsoleWindow::undoLast()
{
    const game::Game *game = m_model->game();
    if (!game || game->draw().count() == 0)
        return;
    const int last = game->draw().last();
    if (!m_confirm(tr("Annullare l'ultimo numero estratto, %1? Con lui si annullano i premi che ha assegnato.")
                       .arg(game::numberWithArticle(last))))
        return;
    widgets::guarded([this] { m_model->undo(); });
}

void ConsoleWindow::newGame()
{
    if (m_model->hasGame() && !m_confirm(tr("Chiudere questa partita e cominciarne una nuova? La partita resta nel suo file.")))
        return;
    widgets::guarded([this] {
        m_model->close();
        m_model->setSetup(setupFromFields(false));
    });
}

void ConsoleWindow::checkCard()
{
    if (!m_model->hasGame()) {
        m_lastVerdict = tr("La partita non è ancora cominciata: nessun numero estratto");
        if (m_showDialogs)
            QMessageBox::information(this, windowTitle(), m_lastVerdict);
        return;
    }
    const QString typed = m_cardField->text().trimmed();
    bool number = false;
    const int cardId = allDigits(typed) ? typed.toInt(&number) : 0;
    if (!number || cardId <= 0) {
        widgets::reportFailure(typed.isEmpty() ? tr("Scrivete il numero della cartella da verificare")
                           : !allDigits(typed) ? tr("«%1» non è un numero di cartella: scrivete solo le cifre, "
                                                    "per esempio 1234").arg(typed)
                           : number ? tr("Non c'è una cartella %1: le cartelle si contano da 1").arg(typed)
                                    : tr("Non c'è una cartella %1: il numero è troppo grande").arg(typed));
        m_cardField->setFocus();
        m_cardField->selectAll();
        return;
    }
    widgets::guarded([this, cardId] {
        const int prizeValue = m_checkPrize->currentData().toInt();
        const std::optional<game::Prize> prize = prizeValue < 0 ? std::nullopt
                                                                : std::optional(game::Prize(prizeValue));
        const game::Verdict verdict = m_model->verify(cardId, prize);
        m_lastVerdict = verdict.text;
        if (m_showDialogs)
            showVerdict(verdict);
    });
    m_entry->setFocus();
}

void ConsoleWindow::showVerdict(const game::Verdict &verdict)
{
    // Window-modal, not a nested event loop: Esc or Close brings the
    // organiser back to the number being entered.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("verdictDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Verifica della cartella %1").arg(verdict.cardId));
    auto *layout = new QVBoxLayout(dialog);
    const game::Game &game = *m_model->game();
    auto *title = new QLabel(tr("Cartella %1, serie %2 - %3 - %4")
                                 .arg(verdict.cardId)
                                 .arg(game.setup().series, game::prizeName(verdict.prize),
                                      drawnCountText(game.draw().count())),
                             dialog);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    if (verdict.kind != game::Verdict::Kind::Refused) {
        const std::optional<QStringList> texts = game::storecards::readCardTexts(game.setup().storePath,
                                                                                 verdict.cardId);
        if (texts) {
            auto *view = new CardView(dialog);
            view->setCard(*texts, game.setup().series, game.draw().mask());
            layout->addWidget(view);
        }
        QStringList rows;
        for (int row = 0; row < game::rowsPerCard; ++row) {
            rows.append(tr("%1 riga: %2 su %3").arg(capitalised(game::rowOrdinal(row)))
                            .arg(verdict.rowDrawn[size_t(row)]).arg(verdict.rowSize[size_t(row)]));
        }
        auto *rowCounts = new QLabel(rows.join(QStringLiteral("   ")), dialog);
        rowCounts->setTextFormat(Qt::PlainText);
        layout->addWidget(rowCounts);
    }
    auto *text = new QLabel(verdictLine(verdict), dialog);
    text->setObjectName(QStringLiteral("verdictLine"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont big = text->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    text->setFont(big);
    const QColor colour = verdict.isValid() ? QColor(0x1b, 0x7f, 0x2a)
                          : verdict.kind == game::Verdict::Kind::NotValid ? QColor(0xb0, 0x1e, 0x1e)
                                                                          : QColor(0x80, 0x5a, 0x00);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, colour);
    text->setPalette(palette);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (verdict.kind != game::Verdict::Kind::Refused) {
        QPushButton *large = buttons->addButton(tr("Stampa in &grande..."), QDialogButtonBox::ActionRole);
        large->setObjectName(QStringLiteral("printLarge"));
        large->setToolTip(tr("La cartella da sola su un foglio A4, con i numeri più grandi possibile"));
        const qint64 cardId = verdict.cardId;
        connect(large, &QPushButton::clicked, dialog, [this, cardId] { printCardLarge(cardId); });
    }
    layout->addWidget(buttons);
    connect(dialog, &QDialog::finished, this, [this] {
        activateWindow();
        m_entry->setFocus();
    });
    dialog->resize(820, 500);
    dialog->open();
}

report::RunFactory ConsoleWindow::largeCardRuns(qint64 cardId) const
{
    // What the run reads, kept alive for as long as a preview prints from it.
    struct LargeCard
    {
        store::Connection connection;
        store::QueryDataSet selection{&connection};
        store::DataSource source{&selection};
        store::DBPipeline pipeline{&source};
        report::Layout layout = sheets::largeCardSheetLayout();
        report::RunFactory runs;
    };
    const game::GameSetup &setup = m_model->setup();
    const QString storePath = m_model->hasGame() ? setup.storePath : m_storePath;
    if (cardId <= 0 || cardId > std::numeric_limits<int>::max())
        throw Failure(tr("Non c'è una cartella %1 nell'archivio").arg(cardId));
    auto card = std::make_shared<LargeCard>();
    card->connection.setDatabaseFile(storePath);
    card->runs = sheets::cardSheetRuns(card->layout, card->pipeline, sheets::CardRange{int(cardId), int(cardId)},
                                       m_model->hasGame() ? setup.series : m_series->text());
    if (card->pipeline.rowCount() == 0)
        throw Failure(tr("Non c'è una cartella %1 nell'archivio %2").arg(cardId).arg(QDir::toNativeSeparators(storePath)));
    return [card] { return card->runs(); };
}

void ConsoleWindow::printCardLarge(qint64 cardId)
{
    widgets::guarded([this, cardId] { report::showPreview(this, largeCardRuns(cardId), &widgets::reportFailure); });
}

void ConsoleWindow::showVerbale()
{
    const game::Session *session = m_model->session();
    if (!session) {
        QMessageBox::information(this, windowTitle(), tr("La partita non è ancora cominciata: il verbale si fa dopo il primo numero"));
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Verbale di estrazione"));
    auto *form = new QFormLayout(&dialog);
    auto *place = new QLineEdit(session->file().place(), &dialog);
    auto *notes = new QPlainTextEdit(session->file().notes(), &dialog);
    form->addRow(tr("Luogo:"), place);
    form->addRow(tr("Note:"), notes);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *preview = buttons->addButton(tr("Anteprima e Stampa"), QDialogButtonBox::ActionRole);
    QPushButton *pdf = buttons->addButton(tr("Salva PDF..."), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    auto rows = [this, place, notes] {
        m_model->setPlaceAndNotes(place->text(), notes->toPlainText());
        return std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*m_model->session()));
    };
    connect(preview, &QPushButton::clicked, &dialog, [&dialog, rows] {
        widgets::guarded([&dialog, rows] {
            const std::shared_ptr<const sheets::VerbaleRows> lines = rows();
            report::showPreview(&dialog, sheets::verbaleSheetRuns(lines), &widgets::reportFailure);
        });
    });
    connect(pdf, &QPushButton::clicked, &dialog, [this, &dialog, rows] {
        const QString gamePath = m_model->session()->file().path();
        const QString suggested = QFileInfo(gamePath).dir().absoluteFilePath(
            QFileInfo(gamePath).completeBaseName() + QStringLiteral("-verbale.pdf"));
        const QString path = QFileDialog::getSaveFileName(&dialog, tr("Salva il verbale in PDF"), suggested,
                                                          tr("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        widgets::guarded([this, rows, path] {
            const std::shared_ptr<const sheets::VerbaleRows> lines = rows();
            const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(lines)();
            run->layoutAll();
            const QStringList inputs = {m_model->session()->file().path(), m_model->session()->file().setup().storePath};
            base::writeOutputFile(path, [&run](QIODevice &out) {
                report::writePdf(*run, report::allPages(*run), out);
                return true;
            }, inputs);
        });
    });
    dialog.resize(560, 320);
    dialog.exec();
    widgets::guarded([this, place, notes] { m_model->setPlaceAndNotes(place->text(), notes->toPlainText()); });
}

void ConsoleWindow::chooseStore()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Archivio delle cartelle"),
                                                      QFileInfo(m_storePath).absolutePath(),
                                                      tr("Archivio delle cartelle (*.prm);;Tutti i file (*)"));
    if (path.isEmpty())
        return;
    m_storePath = path;
    setupEdited();
}

void ConsoleWindow::chooseGameFile()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("File della partita"),
        QFileInfo(m_storePath).dir().absoluteFilePath(game::GameFile::defaultFileName(QDateTime::currentDateTime())),
        tr("Partita (*.%1)").arg(game::GameFile::fileSuffix()));
    if (path.isEmpty())
        return;
    if (game::GameFile::isSameFile(path, m_storePath)) {
        widgets::reportFailure(tr("La partita non si può scrivere nell'archivio delle cartelle: scegliete un altro file"));
        return;
    }
    m_model->setGameFilePath(path);
    refresh();
}

void ConsoleWindow::moveSelectedPrize(int step)
{
    const int row = m_prizes->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_prizes->count())
        return;
    QListWidgetItem *item = m_prizes->takeItem(row);
    m_prizes->insertItem(target, item);
    m_prizes->setCurrentRow(target);
}

void ConsoleWindow::chooseGameToResume()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Riprendi una partita"), QFileInfo(m_storePath).absolutePath(),
        tr("Partita (*.%1)").arg(game::GameFile::fileSuffix()));
    if (!path.isEmpty() && resume(path))
        m_resumeBar->hide();
}

void ConsoleWindow::listScreens()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *chosen = m_hall->isVisible() && screens.contains(m_hall->screen()) ? m_hall->screen()
                                                                              : hallScreen(screen());
    {
        const QSignalBlocker quiet(m_screens);
        m_screens->clear();
        for (QScreen *each : screens) {
            const QRect geometry = each->geometry();
            m_screens->addItem(tr("%1 (%2x%3)").arg(each->name()).arg(geometry.width()).arg(geometry.height()));
        }
        m_screens->setCurrentIndex(qMax(0, int(screens.indexOf(chosen))));
    }
    m_hallCopy->setScreenShape(chosenHallScreen()->geometry().size());
}

void ConsoleWindow::screenRemoved(QScreen *removed)
{
    // Qt moves the windows of a screen that goes to the first screen left:
    // the board would cover the console without the keyboard. It comes off
    // until it is shown again.
    if (m_hall->isVisible() && m_hall->screen() == removed) {
        m_hall->hide();
        leaveHallBoard();
        statusBar()->showMessage(tr("Lo schermo del tabellone è stato scollegato: ricollegatelo e premete "
                                    "\"Mostra il tabellone\""));
    }
    listScreens();
}

QScreen *ConsoleWindow::chosenHallScreen() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = m_screens->currentIndex();
    return index >= 0 && index < screens.size() ? screens.at(index) : QGuiApplication::primaryScreen();
}

void ConsoleWindow::showHallBoard()
{
    QScreen *screen = chosenHallScreen();
    const bool overConsole = screen == this->screen();
    m_hall->showOn(screen, overConsole);
    if (!overConsole) {
        activateWindow();
        m_entry->setFocus();
    }
}

void ConsoleWindow::leaveHallBoard()
{
    raise();
    activateWindow();
    m_entry->setFocus();
}

QStringList ConsoleWindow::resumableGames() const
{
    const QString folder = QDir::currentPath();
    QStringList candidates = game::GameFile::unfinishedGames(folder);
    const QSettings settings;
    const QString last = settings.value(lastGameKey()).toString();
    if (!last.isEmpty() && settings.value(lastGameFolderKey()).toString() == folder
        && QFileInfo::exists(last) && !candidates.contains(last)) {
        try {
            if (!game::GameFile::open(last).isConcluded())
                candidates.prepend(last);
        } catch (const Failure &) {
            // The last game file is damaged: nothing to offer.
        }
    }
    const QStringList setAside = settings.value(setAsideKey()).toStringList();
    candidates.removeIf([&setAside](const QString &path) { return setAside.contains(sameFileKey(path)); });
    return candidates;
}

bool ConsoleWindow::offerResume()
{
    m_offered.clear();
    const QStringList candidates = m_model->hasGame() ? QStringList() : resumableGames();
    for (const QString &path : candidates) {
        try {
            const game::GameFile file = game::GameFile::open(path);
            m_resumeText->setText(
                tr("La partita cominciata il %1 non è finita: %2. Riprenderla da dove era rimasta?\n%3")
                    .arg(report::ReportRun::reportLocale().toString(file.setup().started, QLocale::ShortFormat),
                         drawnCountText(file.numbers().size()), QDir::toNativeSeparators(path)));
            m_offered = path;
            break;
        } catch (const Failure &) {
            // Unreadable since it was listed: offer the next one.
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
    QSettings settings;
    QStringList setAside = settings.value(setAsideKey()).toStringList();
    // Games deleted since they were set aside need no mark any more.
    setAside.removeIf([](const QString &path) { return !QFileInfo::exists(path); });
    setAside.append(sameFileKey(m_offered));
    settings.setValue(setAsideKey(), setAside);
    offerResume();
    m_entry->setFocus();
}

bool ConsoleWindow::resume(const QString &gameFilePath)
{
    return widgets::guarded([this, &gameFilePath] { m_model->resume(gameFilePath); });
}

void ConsoleWindow::remember(const QString &gameFilePath)
{
    QSettings settings;
    settings.setValue(lastGameKey(), gameFilePath);
    settings.setValue(lastGameFolderKey(), QDir::currentPath());
}

QString ConsoleWindow::smorfiaName(int number) const
{
    return m_smorfia && number > 0 ? m_smorfia->name(number) : QString();
}

void ConsoleWindow::refresh()
{
    const game::Session *session = m_model->session();
    const bool started = session != nullptr;
    const game::HallState hall = m_model->hallState();

    m_storeLabel->setText(breakablePath(started ? session->game().setup().storePath : m_storePath));
    m_gameFileLabel->setText(started ? breakablePath(session->file().path())
                             : m_model->gameFilePath().isEmpty() ? tr("accanto all'archivio, al primo numero")
                                                                 : breakablePath(m_model->gameFilePath()));
    for (QWidget *field : std::initializer_list<QWidget *>{m_storeButton, m_gameFileButton, m_resumeButton,
                                                           m_cardsInPlay, m_series, m_prizes, m_prizeUp,
                                                           m_prizeDown, m_planButton, m_sixBlocks}) {
        field->setEnabled(!started);
    }

    m_prizeLabel->setText(hall.over ? tr("Tutti i premi sono assegnati")
                          : !hall.prize.isEmpty() ? tr("Si gioca: %1").arg(hall.prize)
                                                  : tr("Nessun premio scelto"));
    m_lastLabel->setText(hall.numbers.isEmpty() ? tr("Nessun numero estratto")
                                                : tr("Ultimo numero: %1 - estratti: %2").arg(hall.last).arg(hall.numbers.size()));
    m_board->setDrawn(hall.drawn, hall.last);
    m_undo->setEnabled(!hall.numbers.isEmpty());
    m_random->setEnabled(hall.numbers.size() < game::highestNumber);
    m_repeat->setEnabled(!hall.numbers.isEmpty());

    m_winners->clear();
    if (started) {
        const QList<game::Award> &awards = session->game().awards();
        for (auto award = awards.crbegin(); award != awards.crend(); ++award)
            m_winners->addItem(awardText(*award));
    }
    // Every prize the last number settled, and only while it stands.
    QStringList settled = m_settledTies;
    for (const game::Award &award : std::as_const(m_settled))
        settled.append(awardText(award));
    if (settled.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(settled.join(QStringLiteral("  ·  ")));

    HallBoardState state;
    state.game = hall;
    if (m_smorfiaOnBoard->isChecked())
        state.smorfia = smorfiaName(hall.last);
    if (m_qrOnBoard->isChecked())
        state.joinUrl = joinUrl();
    m_hall->setState(state);
    m_hallCopy->setState(state);
    publishToPhones();
}

void ConsoleWindow::loadVoiceSettings()
{
    // The fields take what was chosen last time without a word: their
    // handlers would write it back and load the smorfia once each.
    const QSettings settings;
    {
        const QSignalBlocker quietVoice(m_voiceOn);
        const QSignalBlocker quietRate(m_rate);
        const QSignalBlocker quietVolume(m_volume);
        const QSignalBlocker quietBoard(m_smorfiaOnBoard);
        const QSignalBlocker quietSmorfia(m_smorfiaChoice);
        m_voiceOn->setChecked(settings.value(voiceOnKey(), true).toBool());
        m_rate->setValue(settings.value(rateKey(), voice::normalRate).toInt());
        m_volume->setValue(settings.value(volumeKey(), 100).toInt());
        m_smorfiaOnBoard->setChecked(settings.value(smorfiaOnBoardKey(), true).toBool());
        m_smorfiaChoice->setCurrentIndex(qMax(0, m_smorfiaChoice->findData(settings.value(smorfiaKey()).toString())));
    }
    m_caller->setMuted(!m_voiceOn->isChecked());
    m_caller->setRate(m_rate->value());
    m_caller->setVolume(m_volume->value() / 100.0);
    loadSmorfia();
}

void ConsoleWindow::chooseSmorfia()
{
    QSettings().setValue(smorfiaKey(), m_smorfiaChoice->currentData().toString());
    loadSmorfia();
    refresh();
}

void ConsoleWindow::loadSmorfia()
{
    const QString key = m_smorfiaChoice->currentData().toString();
    m_smorfia.reset();
    m_smorfiaPath->clear();
    if (const std::optional<voice::SmorfiaKind> kind = voice::smorfiaFromKey(key)) {
        m_smorfiaPath->setText(tr("Il file, da modificare a piacere: %1").arg(QDir::toNativeSeparators(voice::smorfiaFilePath(*kind))));
        try {
            m_smorfia = voice::loadSmorfia(*kind);
        } catch (const Failure &failure) {
            m_voiceStatus->setText(failure.message() + u' ' + tr("I numeri si dicono senza smorfia."));
        }
    }
    m_caller->setSmorfia(m_smorfia);
}

void ConsoleWindow::setVoiceOn(bool on)
{
    m_voiceOn->setChecked(on);
}

void ConsoleWindow::repeatLast()
{
    const game::Game *game = m_model->game();
    if (game && game->draw().count() > 0)
        m_caller->repeat(game->draw().last());
}

bool ConsoleWindow::startPhones(const QString &address)
{
    const bool done = widgets::guarded([this, &address] {
        const web::ListenAddress where = web::parseListenAddress(address.trimmed());
        if (!m_phones) {
            m_phones = new web::PhoneService([](int) { return std::optional<web::CardView>(); }, this);
            connect(m_phones, &web::PhoneService::followersChanged, this, &ConsoleWindow::showPhonesOpen);
        }
        m_phones->start(where);
        QSettings().setValue(phonesAddressKey(), address.trimmed());
    });
    if (done) {
        showPhonesOpen(0);
        m_phonesButton->setText(tr("&Chiudi ai telefoni"));
        phoneCards();
        publishNowToPhones();
    } else {
        m_phonesStatus->setText(tr("Chiuso: l'indirizzo %1 non si è potuto aprire.").arg(address));
    }
    refresh();
    return done;
}

void ConsoleWindow::showPhonesOpen(int followers)
{
    if (!m_phones->isListening())
        return;
    m_phonesStatus->setText(tr("Aperto su %1\n%2").arg(m_phones->joinUrl(),
                                                      game::countText(followers, tr("1 telefono collegato"),
                                                                      tr("%1 telefoni collegati"),
                                                                      tr("nessun telefono collegato"))));
}

void ConsoleWindow::stopPhones()
{
    if (m_phones)
        m_phones->stop();
    m_phonesButton->setText(tr("&Apri ai telefoni"));
    m_phonesStatus->setText(tr("Chiuso: nessun telefono può collegarsi."));
    refresh();
}

QString ConsoleWindow::joinUrl() const
{
    return m_phones && m_phones->isListening() ? m_phones->joinUrl() : QString();
}

void ConsoleWindow::publishToPhones()
{
    if (!m_phones || !m_phones->isListening())
        return;
    // The phones get the state a moment later, once the console and the
    // hall's board have painted it: serving 300 pages at the same moment
    // would slow the console's own repaint on a two-core laptop.
    if (!m_phonesDelay) {
        m_phonesDelay = new QTimer(this);
        m_phonesDelay->setSingleShot(true);
        m_phonesDelay->setInterval(phonesDelayMs);
        connect(m_phonesDelay, &QTimer::timeout, this, &ConsoleWindow::publishNowToPhones);
    }
    if (!m_phonesDelay->isActive())
        m_phonesDelay->start();
}

void ConsoleWindow::publishNowToPhones()
{
    if (!m_phones || !m_phones->isListening())
        return;
    const game::Game *game = m_model->game();
    const game::HallState hall = m_model->hallState();
    m_phones->publish(web::hallSnapshot(hall, game ? web::gameKey(*game) : QString(), smorfiaName(hall.last)));
}

void ConsoleWindow::phoneCards()
{
    if (!m_phones || !m_phones->isListening() || !m_model->game())
        return;
    try {
        m_phones->setCards(web::storeCardLookup(*m_model->game()));
    } catch (const Failure &failure) {
        m_phonesStatus->setText(tr("I telefoni non possono mostrare le cartelle: %1").arg(failure.message()));
    }
}

EveningWindow *ConsoleWindow::eveningWindow()
{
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
    if (m_model->hasGame()) {
        if (!m_confirm(tr("Una partita è in corso alla console. Chiuderla e cominciare la prossima partita della serata? "
                          "La partita resta nel suo file.")))
            return false;
        if (!widgets::guarded([this] { m_model->close(); }))
            return false;
    }
    const bool done = widgets::guarded([this, &eveningPath] {
        game::Plan plan = planOfRows(planRows(), m_repeatWins);
        if (m_evening && m_evening->evening()) {
            // The games played so far, as the file has them now.
            const int next = game::GameFile::open(eveningPath, game::GameFile::Access::ReadOnly).gameCount();
            const QList<game::Plan> plans = m_evening->noticePlans();
            if (next < plans.size())
                plan = plans.at(next);
        }
        m_model->startInEvening(eveningPath, plan, m_sixBlocks->isChecked());
    });
    if (m_evening)
        m_evening->refresh();
    if (done) {
        raise();
        activateWindow();
        m_entry->setFocus();
    }
    return done;
}

bool ConsoleWindow::resumeEveningGame(const QString &eveningPath, int game)
{
    if (m_model->hasGame()) {
        widgets::reportFailure(tr("Una partita è in corso alla console: chiudetela con \"Nuova partita\" prima di "
                                  "riprenderne un'altra"));
        return false;
    }
    const bool done = widgets::guarded([this, &eveningPath, game] { m_model->resume(eveningPath, game); });
    if (done) {
        raise();
        activateWindow();
        m_entry->setFocus();
    }
    return done;
}

void ConsoleWindow::keyPressEvent(QKeyEvent *event)
{
    // Digits typed anywhere in the console go to the number being entered.
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isDigit()) {
        m_entry->setFocus();
        m_entry->insert(text);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    const game::Game *game = m_model->game();
    if (game && !game->isOver()
        && !m_confirm(tr("La partita non è finita. Chiudere la console? La partita resta nel suo file: "
                         "alla prossima apertura si potrà riprendere."))) {
        event->ignore();
        return;
    }
    if (game && game->isOver())
        widgets::guarded([this] { m_model->close(); });
    if (m_evening)
        m_evening->close();
    m_hall->close();
    event->accept();
}

} // namespace tabellone
