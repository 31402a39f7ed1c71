#include "tabellone/consolewindow.h"

#include "base/outputfile.h"
#include "game/storecards.h"
#include "game/verbaledata.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "report/ui/previewwindow.h"
#include "sheets/verbalesheet.h"
#include "tabellone/cardview.h"
#include "tabellone/hallboardview.h"
#include "tabellone/smallboard.h"
#include "widgets/failurereport.h"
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
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tabellone {

namespace {

constexpr int prizeRole = Qt::UserRole;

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
    columns->addWidget(makeSetupBox(), 0);
    columns->addWidget(makeDrawBox(), 1);
    columns->addWidget(makeCheckBox(), 1);
    rows->addLayout(columns, 1);
    setCentralWidget(central);

    listScreens();
    // A projector is often plugged in after the console opens, and a cable
    // can come out mid-game.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ConsoleWindow::listScreens);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ConsoleWindow::screenRemoved);
    refresh();
    m_entry->setFocus();
}

ConsoleWindow::~ConsoleWindow() = default;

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
    auto *box = new QGroupBox(tr("Partita"), this);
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
    form->addRow(tr("Cartelle in gioco:"), m_cardsInPlay);
    m_series = new QLineEdit(QStringLiteral("A"), box);
    form->addRow(tr("Serie:"), m_series);

    m_prizes = new QListWidget(box);
    m_prizes->setDragDropMode(QAbstractItemView::InternalMove);
    for (game::Prize prize : game::allPrizes) {
        auto *item = new QListWidgetItem(game::prizeName(prize), m_prizes);
        item->setData(prizeRole, int(prize));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(prize == game::Prize::Tombolino ? Qt::Unchecked : Qt::Checked);
    }
    m_prizes->setMaximumHeight(m_prizes->sizeHintForRow(0) * 7);
    // The prize in play shown before the first number follows the list.
    connect(m_prizes, &QListWidget::itemChanged, this, &ConsoleWindow::refresh);
    connect(m_prizes->model(), &QAbstractItemModel::rowsMoved, this, &ConsoleWindow::refresh);
    connect(m_prizes->model(), &QAbstractItemModel::rowsInserted, this, &ConsoleWindow::refresh);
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
    form->addRow(QString(), moves);

    m_sixBlocks = new QCheckBox(tr("Tabellone a sei blocchi da quindici"), box);
    connect(m_sixBlocks, &QCheckBox::toggled, this, &ConsoleWindow::refresh);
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

game::GameSetup ConsoleWindow::setupFromFields() const
{
    game::GameSetup setup;
    setup.storePath = m_storePath;
    setup.cards = game::CardRanges::fromText(m_cardsInPlay->text());
    setup.series = m_series->text();
    QList<game::Prize> prizes;
    for (int row = 0; row < m_prizes->count(); ++row) {
        const QListWidgetItem *item = m_prizes->item(row);
        if (item->checkState() == Qt::Checked)
            prizes.append(game::Prize(item->data(prizeRole).toInt()));
    }
    // The same check the game file makes on reading, before anything is written.
    setup.plan = game::Plan::ofPrizes(game::prizeListFromText(game::prizeListText(prizes)));
    setup.sixBlocks = m_sixBlocks->isChecked();
    setup.started = QDateTime::currentDateTime();
    return setup;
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
    const bool done = widgets::guarded([&] {
        if (!m_session) {
            m_session = game::Session::start(setupFromFields(), m_gameFilePath);
            m_offered.clear();
            m_resumeBar->hide();
            remember(m_session->file().path());
        }
        m_settled = m_session->add(number).awards;
    });
    refresh();
    return done;
}

void ConsoleWindow::drawRandom()
{
    widgets::guarded([this] {
        const game::Draw empty;
        const game::Draw &draw = m_session ? m_session->game().draw() : empty;
        enterNumber(draw.randomRemaining());
    });
}

void ConsoleWindow::undoLast()
{
    if (!m_session || m_session->game().draw().count() == 0)
        return;
    const int last = m_session->game().draw().last();
    if (!m_confirm(tr("Annullare l'ultimo numero estratto, %1? Con lui si annullano i premi che ha assegnato.")
                       .arg(game::numberWithArticle(last))))
        return;
    widgets::guarded([this] { m_session->undo(); });
    m_settled.clear();
    refresh();
}

void ConsoleWindow::newGame()
{
    if (m_session && !m_confirm(tr("Chiudere questa partita e cominciarne una nuova? La partita resta nel suo file.")))
        return;
    widgets::guarded([this] {
        if (m_session)
            m_session->conclude();
    });
    m_session.reset();
    m_settled.clear();
    m_gameFilePath.clear();
    refresh();
}

void ConsoleWindow::checkCard()
{
    if (!m_session) {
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
        const game::Verdict verdict = m_session->verify(cardId, prize);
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
    const game::Game &game = m_session->game();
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
    layout->addWidget(buttons);
    connect(dialog, &QDialog::finished, this, [this] {
        activateWindow();
        m_entry->setFocus();
    });
    dialog->resize(820, 500);
    dialog->open();
}

void ConsoleWindow::showVerbale()
{
    if (!m_session) {
        QMessageBox::information(this, windowTitle(), tr("La partita non è ancora cominciata: il verbale si fa dopo il primo numero"));
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Verbale di estrazione"));
    auto *form = new QFormLayout(&dialog);
    auto *place = new QLineEdit(m_session->file().place(), &dialog);
    auto *notes = new QPlainTextEdit(m_session->file().notes(), &dialog);
    form->addRow(tr("Luogo:"), place);
    form->addRow(tr("Note:"), notes);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *preview = buttons->addButton(tr("Anteprima e Stampa"), QDialogButtonBox::ActionRole);
    QPushButton *pdf = buttons->addButton(tr("Salva PDF..."), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    auto rows = [this, place, notes] {
        m_session->setPlaceAndNotes(place->text(), notes->toPlainText());
        return std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*m_session));
    };
    connect(preview, &QPushButton::clicked, &dialog, [&dialog, rows] {
        widgets::guarded([&dialog, rows] {
            const std::shared_ptr<const sheets::VerbaleRows> lines = rows();
            report::showPreview(&dialog, sheets::verbaleSheetRuns(lines), &widgets::reportFailure);
        });
    });
    connect(pdf, &QPushButton::clicked, &dialog, [this, &dialog, rows] {
        const QString suggested = QFileInfo(m_session->file().path()).dir().absoluteFilePath(
            QFileInfo(m_session->file().path()).completeBaseName() + QStringLiteral("-verbale.pdf"));
        const QString path = QFileDialog::getSaveFileName(&dialog, tr("Salva il verbale in PDF"), suggested,
                                                          tr("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        widgets::guarded([this, rows, path] {
            const std::shared_ptr<const sheets::VerbaleRows> lines = rows();
            const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(lines)();
            run->layoutAll();
            const QStringList inputs = {m_session->file().path(), m_session->file().setup().storePath};
            base::writeOutputFile(path, [&run](QIODevice &out) {
                report::writePdf(*run, report::allPages(*run), out);
                return true;
            }, inputs);
        });
    });
    dialog.resize(560, 320);
    dialog.exec();
    widgets::guarded([this, place, notes] { m_session->setPlaceAndNotes(place->text(), notes->toPlainText()); });
}

void ConsoleWindow::chooseStore()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Archivio delle cartelle"),
                                                      QFileInfo(m_storePath).absolutePath(),
                                                      tr("Archivio delle cartelle (*.prm);;Tutti i file (*)"));
    if (path.isEmpty())
        return;
    m_storePath = path;
    refresh();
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
    m_gameFilePath = path;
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
    const QStringList candidates = m_session ? QStringList() : resumableGames();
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
    const bool done = widgets::guarded([this, &gameFilePath] {
        m_session = game::Session::resume(gameFilePath);
        m_settled.clear();
        const game::GameSetup &setup = m_session->game().setup();
        m_storePath = setup.storePath;
        m_gameFilePath = m_session->file().path();
        m_cardsInPlay->setText(setup.cards.text());
        m_series->setText(setup.series);
        m_sixBlocks->setChecked(setup.sixBlocks);
        const QList<game::Prize> prizes = setup.plan.prizes();
        for (int row = 0; row < m_prizes->count(); ++row) {
            QListWidgetItem *item = m_prizes->item(row);
            item->setCheckState(prizes.contains(game::Prize(item->data(prizeRole).toInt()))
                                    ? Qt::Checked : Qt::Unchecked);
        }
        for (int i = 0; i < prizes.size(); ++i) {
            for (int row = 0; row < m_prizes->count(); ++row) {
                if (m_prizes->item(row)->data(prizeRole).toInt() == int(prizes.at(i))) {
                    m_prizes->insertItem(i, m_prizes->takeItem(row));
                    break;
                }
            }
        }
        remember(m_session->file().path());
    });
    refresh();
    return done;
}

void ConsoleWindow::remember(const QString &gameFilePath)
{
    QSettings settings;
    settings.setValue(lastGameKey(), gameFilePath);
    settings.setValue(lastGameFolderKey(), QDir::currentPath());
}

void ConsoleWindow::refresh()
{
    const bool started = m_session != nullptr;
    const game::Draw empty;
    const game::Draw &draw = started ? m_session->game().draw() : empty;

    m_storeLabel->setText(breakablePath(m_storePath));
    m_gameFileLabel->setText(started ? breakablePath(m_session->file().path())
                             : m_gameFilePath.isEmpty() ? tr("accanto all'archivio, al primo numero")
                                                        : breakablePath(m_gameFilePath));
    for (QWidget *field : std::initializer_list<QWidget *>{m_storeButton, m_gameFileButton, m_resumeButton,
                                                           m_cardsInPlay, m_series, m_prizes, m_prizeUp,
                                                           m_prizeDown}) {
        field->setEnabled(!started);
    }

    std::optional<game::Prize> current;
    if (started) {
        current = m_session->game().currentPrize();
    } else {
        for (int row = 0; row < m_prizes->count() && !current; ++row) {
            if (m_prizes->item(row)->checkState() == Qt::Checked)
                current = game::Prize(m_prizes->item(row)->data(prizeRole).toInt());
        }
    }
    const bool over = started && !current;
    m_prizeLabel->setText(over ? tr("Tutti i premi sono assegnati")
                          : current ? tr("Si gioca: %1").arg(game::prizeName(*current))
                                    : tr("Nessun premio scelto"));
    m_lastLabel->setText(draw.count() == 0 ? tr("Nessun numero estratto")
                                           : tr("Ultimo numero: %1 - estratti: %2").arg(draw.last()).arg(draw.count()));
    m_board->setDrawn(draw.mask(), draw.last());
    m_undo->setEnabled(draw.count() > 0);
    m_random->setEnabled(!draw.isComplete());

    m_winners->clear();
    if (started) {
        const QList<game::Award> &awards = m_session->game().awards();
        for (auto award = awards.crbegin(); award != awards.crend(); ++award)
            m_winners->addItem(awardText(*award));
    }
    // Every prize the last number settled, and only while it stands.
    QStringList settled;
    for (const game::Award &award : std::as_const(m_settled))
        settled.append(awardText(award));
    if (settled.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(settled.join(QStringLiteral("  ·  ")));

    HallBoardState state;
    state.game.drawn = draw.mask();
    for (const game::DrawnNumber &drawn : draw.numbers())
        state.game.numbers.append(drawn.number);
    state.game.last = draw.last();
    state.game.prize = current ? game::prizeName(*current) : QString();
    state.game.over = over;
    state.game.sixBlocks = m_sixBlocks->isChecked();
    m_hall->setState(state);
    m_hallCopy->setState(state);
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
    if (m_session && !m_session->game().isOver()
        && !m_confirm(tr("La partita non è finita. Chiudere la console? La partita resta nel suo file: "
                         "alla prossima apertura si potrà riprendere."))) {
        event->ignore();
        return;
    }
    if (m_session && m_session->game().isOver())
        widgets::guarded([this] { m_session->conclude(); });
    m_hall->close();
    event->accept();
}

} // namespace tabellone
