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
#include "tabellone/smallboard.h"
#include "widgets/failurereport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tabellone {

namespace {

constexpr int prizeRole = Qt::UserRole;

QString settingsKey()
{
    return QStringLiteral("partita/ultima");
}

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

    auto *central = new QWidget(this);
    auto *columns = new QHBoxLayout(central);
    columns->addWidget(makeSetupBox(), 0);
    columns->addWidget(makeDrawBox(), 1);
    columns->addWidget(makeCheckBox(), 1);
    setCentralWidget(central);

    m_hall = new HallBoardWindow(this);
    refresh();
    m_entry->setFocus();
}

ConsoleWindow::~ConsoleWindow() = default;

QWidget *ConsoleWindow::makeSetupBox()
{
    auto *box = new QGroupBox(tr("Partita"), this);
    auto *column = new QVBoxLayout(box);
    auto *form = new QFormLayout;
    column->addLayout(form);
    column->addStretch(1);

    m_storeLabel = new QLabel(box);
    m_storeLabel->setWordWrap(true);
    m_storeButton = new QPushButton(tr("Scegli l'archivio..."), box);
    connect(m_storeButton, &QPushButton::clicked, this, &ConsoleWindow::chooseStore);
    form->addRow(tr("Archivio:"), m_storeLabel);
    form->addRow(QString(), m_storeButton);

    m_gameFileLabel = new QLabel(box);
    m_gameFileLabel->setWordWrap(true);
    m_gameFileButton = new QPushButton(tr("Scegli il file della partita..."), box);
    connect(m_gameFileButton, &QPushButton::clicked, this, &ConsoleWindow::chooseGameFile);
    form->addRow(tr("File della partita:"), m_gameFileLabel);
    form->addRow(QString(), m_gameFileButton);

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
    form->addRow(tr("Premi, in ordine:"), m_prizes);
    auto *moves = new QHBoxLayout;
    m_prizeUp = new QPushButton(tr("Su"), box);
    m_prizeDown = new QPushButton(tr("Giù"), box);
    connect(m_prizeUp, &QPushButton::clicked, this, [this] { moveSelectedPrize(-1); });
    connect(m_prizeDown, &QPushButton::clicked, this, [this] { moveSelectedPrize(1); });
    moves->addWidget(m_prizeUp);
    moves->addWidget(m_prizeDown);
    form->addRow(QString(), moves);

    m_sixBlocks = new QCheckBox(tr("Tabellone a sei blocchi da quindici"), box);
    connect(m_sixBlocks, &QCheckBox::toggled, this, &ConsoleWindow::refresh);
    form->addRow(QString(), m_sixBlocks);

    m_screens = new QComboBox(box);
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        m_screens->addItem(tr("%1 (%2x%3)").arg(screen->name()).arg(geometry.width()).arg(geometry.height()));
    }
    const int hallIndex = int(QGuiApplication::screens().indexOf(hallScreen(QGuiApplication::primaryScreen())));
    m_screens->setCurrentIndex(qMax(0, hallIndex));
    form->addRow(tr("Schermo del tabellone:"), m_screens);
    auto *showHall = new QPushButton(tr("Mostra il tabellone"), box);
    connect(showHall, &QPushButton::clicked, this, &ConsoleWindow::showHallBoard);
    form->addRow(QString(), showHall);
    return box;
}

QWidget *ConsoleWindow::makeDrawBox()
{
    auto *box = new QGroupBox(tr("Estrazione"), this);
    auto *layout = new QVBoxLayout(box);

    m_prizeLabel = new QLabel(box);
    QFont big = m_prizeLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_prizeLabel->setFont(big);
    layout->addWidget(m_prizeLabel);
    m_lastLabel = new QLabel(box);
    m_lastLabel->setFont(big);
    layout->addWidget(m_lastLabel);

    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(new QLabel(tr("Numero estratto:"), box));
    m_entry = new QLineEdit(box);
    m_entry->setValidator(new QIntValidator(1, 90, m_entry));
    m_entry->setMaxLength(2);
    m_entry->setFont(big);
    m_entry->setPlaceholderText(tr("1-90, poi Invio"));
    connect(m_entry, &QLineEdit::returnPressed, this, &ConsoleWindow::enterTyped);
    entryRow->addWidget(m_entry, 1);
    m_enter = new QPushButton(tr("Inserisci"), box);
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
    auto *box = new QGroupBox(tr("Vincitori e verifiche"), this);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(tr("Premi assegnati (il più recente in alto):"), box));
    m_winners = new QListWidget(box);
    m_winners->setWordWrap(true);
    layout->addWidget(m_winners, 1);

    auto *check = new QFormLayout;
    m_cardField = new QSpinBox(box);
    m_cardField->setRange(1, 99999999);
    check->addRow(tr("Cartella:"), m_cardField);
    m_checkPrize = new QComboBox(box);
    m_checkPrize->addItem(tr("Premio in gioco"), -1);
    for (game::Prize prize : game::allPrizes)
        m_checkPrize->addItem(game::prizeName(prize), int(prize));
    check->addRow(tr("Premio:"), m_checkPrize);
    layout->addLayout(check);
    auto *checkButton = new QPushButton(tr("Verifica cartella"), box);
    connect(checkButton, &QPushButton::clicked, this, &ConsoleWindow::checkCard);
    layout->addWidget(checkButton);

    auto *verbale = new QPushButton(tr("Verbale di estrazione..."), box);
    connect(verbale, &QPushButton::clicked, this, &ConsoleWindow::showVerbale);
    layout->addWidget(verbale);
    return box;
}

game::GameSetup ConsoleWindow::setupFromFields() const
{
    game::GameSetup setup;
    setup.storePath = m_storePath;
    setup.cards = game::CardRanges::fromText(m_cardsInPlay->text());
    setup.series = m_series->text();
    setup.prizes.clear();
    for (int row = 0; row < m_prizes->count(); ++row) {
        const QListWidgetItem *item = m_prizes->item(row);
        if (item->checkState() == Qt::Checked)
            setup.prizes.append(game::Prize(item->data(prizeRole).toInt()));
    }
    // The same check the game file makes on reading, before anything is written.
    setup.prizes = game::prizeListFromText(game::prizeListText(setup.prizes));
    setup.sixBlocks = m_sixBlocks->isChecked();
    setup.started = QDateTime::currentDateTime();
    return setup;
}

void ConsoleWindow::enterTyped()
{
    bool ok = false;
    const int number = m_entry->text().toInt(&ok);
    if (!ok)
        return;
    // A refused number stays selected, so the next one typed replaces it.
    if (enterNumber(number))
        m_entry->clear();
    else
        m_entry->selectAll();
    m_entry->setFocus();
}

bool ConsoleWindow::enterNumber(int number)
{
    QList<game::Award> awards;
    const bool done = widgets::guarded([&] {
        if (!m_session) {
            m_session = game::Session::start(setupFromFields(), m_gameFilePath);
            remember(m_session->file().path());
        }
        awards = m_session->add(number);
    });
    refresh();
    if (done && !awards.isEmpty())
        statusBar()->showMessage(awardText(awards.last()));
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
    m_gameFilePath.clear();
    m_winners->clear();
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
    widgets::guarded([this] {
        const int cardId = m_cardField->value();
        const int prizeValue = m_checkPrize->currentData().toInt();
        const std::optional<game::Prize> prize = prizeValue < 0 ? std::nullopt
                                                                : std::optional(game::Prize(prizeValue));
        const game::Verdict verdict = m_session->verify(cardId, prize);
        m_lastVerdict = verdict.text;
        if (!m_showDialogs)
            return;

        QDialog dialog(this);
        dialog.setWindowTitle(tr("Verifica della cartella %1").arg(cardId));
        auto *layout = new QVBoxLayout(&dialog);
        auto *title = new QLabel(tr("Cartella %1, serie %2 - %3 - %4 numeri estratti")
                                     .arg(cardId).arg(m_session->game().setup().series,
                                                      game::prizeName(verdict.prize))
                                     .arg(m_session->game().draw().count()),
                                 &dialog);
        layout->addWidget(title);
        if (verdict.kind != game::Verdict::Kind::Refused) {
            const std::optional<QStringList> texts
                = game::storecards::readCardTexts(m_session->game().setup().storePath, cardId);
            if (texts) {
                auto *view = new CardView(&dialog);
                view->setCard(*texts, m_session->game().setup().series, m_session->game().draw().mask());
                layout->addWidget(view);
            }
            QStringList rows;
            for (int row = 0; row < game::rowsPerCard; ++row) {
                rows.append(tr("%1 riga: %2 su %3").arg(capitalised(game::rowOrdinal(row)))
                                .arg(verdict.rowDrawn[size_t(row)]).arg(verdict.rowSize[size_t(row)]));
            }
            layout->addWidget(new QLabel(rows.join(QStringLiteral("   ")), &dialog));
        }
        auto *text = new QLabel(verdict.text, &dialog);
        text->setWordWrap(true);
        QFont big = text->font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        big.setBold(true);
        text->setFont(big);
        const QColor colour = verdict.isValid() ? QColor(0x1b, 0x7f, 0x2a)
                              : verdict.kind == game::Verdict::Kind::NotValid ? QColor(0xb0, 0x1e, 0x1e)
                                                                              : QColor(0x80, 0x5a, 0x00);
        text->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        layout->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.resize(820, 420);
        dialog.exec();
    });
    m_entry->setFocus();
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

void ConsoleWindow::showHallBoard()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = m_screens->currentIndex();
    m_hall->showOn(index >= 0 && index < screens.size() ? screens.at(index) : nullptr);
}

bool ConsoleWindow::offerResume()
{
    QStringList candidates = game::GameFile::unfinishedGames(QDir::currentPath());
    const QString last = QSettings().value(settingsKey()).toString();
    if (!last.isEmpty() && QFileInfo::exists(last) && !candidates.contains(last)) {
        try {
            if (!game::GameFile::open(last).isConcluded())
                candidates.prepend(last);
        } catch (const Failure &) {
            // The last game file is gone or damaged: nothing to offer.
        }
    }
    if (candidates.isEmpty())
        return false;
    const QString path = candidates.first();
    QString question;
    try {
        const game::GameFile file = game::GameFile::open(path);
        question = tr("La partita cominciata il %1 non è finita: %2 numeri estratti.\nRiprenderla da dove era rimasta?")
                       .arg(report::ReportRun::reportLocale().toString(file.setup().started, QLocale::ShortFormat))
                       .arg(file.numbers().size());
    } catch (const Failure &) {
        return false;
    }
    if (!m_confirm(question + QStringLiteral("\n\n") + QDir::toNativeSeparators(path)))
        return false;
    return resume(path);
}

bool ConsoleWindow::resume(const QString &gameFilePath)
{
    const bool done = widgets::guarded([this, &gameFilePath] {
        m_session = game::Session::resume(gameFilePath);
        const game::GameSetup &setup = m_session->game().setup();
        m_storePath = setup.storePath;
        m_gameFilePath = m_session->file().path();
        m_cardsInPlay->setText(setup.cards.text());
        m_series->setText(setup.series);
        m_sixBlocks->setChecked(setup.sixBlocks);
        for (int row = 0; row < m_prizes->count(); ++row) {
            QListWidgetItem *item = m_prizes->item(row);
            item->setCheckState(setup.prizes.contains(game::Prize(item->data(prizeRole).toInt()))
                                    ? Qt::Checked : Qt::Unchecked);
        }
        for (int i = 0; i < setup.prizes.size(); ++i) {
            for (int row = 0; row < m_prizes->count(); ++row) {
                if (m_prizes->item(row)->data(prizeRole).toInt() == int(setup.prizes.at(i))) {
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
    QSettings().setValue(settingsKey(), gameFilePath);
}

void ConsoleWindow::refresh()
{
    const bool started = m_session != nullptr;
    const game::Draw empty;
    const game::Draw &draw = started ? m_session->game().draw() : empty;

    m_storeLabel->setText(QDir::toNativeSeparators(m_storePath));
    m_gameFileLabel->setText(started ? QDir::toNativeSeparators(m_session->file().path())
                             : m_gameFilePath.isEmpty() ? tr("accanto all'archivio, al primo numero")
                                                        : QDir::toNativeSeparators(m_gameFilePath));
    for (QWidget *field : std::initializer_list<QWidget *>{m_storeButton, m_gameFileButton, m_cardsInPlay,
                                                           m_series, m_prizes, m_prizeUp, m_prizeDown}) {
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
                               : tr("Si gioca: %1").arg(current ? game::prizeName(*current) : QString()));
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

    HallBoardState state;
    state.drawn = draw.mask();
    for (const game::DrawnNumber &drawn : draw.numbers())
        state.numbers.append(drawn.number);
    state.prize = current ? game::prizeName(*current) : QString();
    state.gameOver = over;
    state.sixBlocks = m_sixBlocks->isChecked();
    m_hall->setState(state);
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
    if (m_session && m_session->game().isOver())
        widgets::guarded([this] { m_session->conclude(); });
    m_hall->close();
    event->accept();
}

} // namespace tabellone
