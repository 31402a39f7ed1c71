/*
 * Holds the console's setup form for the next game and keeps it in step with the game model. The
 * prize list's items carry the plan itself: each stores its category and plan line under its own
 * data roles, planRows reads them back, and showPlanRow writes them and the visible text. Any edit
 * goes through setupEdited, which pushes a non-strict setup to the model while no game is on. When
 * a game starts or resumes, fieldsFromSetup refills the fields from the model's setup without
 * signalling. On each state change, refresh shows the session's paths and locks the fields.
 */
#include "tabellone/setuppanel.h"

#include "base/failure.h"
#include "game/gamefile.h"
#include "game/gamemodel.h"
#include "game/wording.h"
#include "tabellone/messagebar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tabellone {

namespace {

// What each item of the prize list holds: its category and its plan line.
enum PlanRole {
    // Starting at Qt::UserRole keeps these roles clear of the display and check-state roles that
    // the item's text and check box use; each later role is one more than the previous.
    prizeRole = Qt::UserRole,
    awardsRole,
    tiesRole,
    goodsRole,
    valueRole,
};

} // namespace

// A file's path shown in the room the column has, shortened in the middle
// with the whole path as its tip: a long name never widens the console past
// a laptop's screen.
class PathLabel : public QLabel
{
public:
    explicit PathLabel(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // An ignored horizontal policy stops the label's text width from widening the form; the
        // label takes the width the column gives it, never less than 40 pixels.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
    }

    // The full path is kept apart from the shown text, so each new width can be elided again from
    // the whole path.
    void setPath(const QString &path)
    {
        m_path = path;
        setToolTip(path);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // The width is clamped at zero, since contentsRect() can be narrower than the margins before
    // layout.
    void elide() { setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, qMax(0, contentsRect().width()))); }

    QString m_path;
};

SetupPanel::SetupPanel(game::GameModel *model, MessageBar *bar, QWidget *parent)
    : QWidget(parent), m_model(model), m_bar(bar)
{
    // The default store is Data.prm in the current directory, made absolute so later folder
    // lookups don't depend on the directory changing.
    m_storePath = QDir::current().absoluteFilePath(QStringLiteral("Data.prm"));
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    column->addLayout(form);
    column->addStretch(1);

    m_storeLabel = new PathLabel(this);
    m_storeButton = new QPushButton(tr("Scegli l'archivio..."), this);
    connect(m_storeButton, &QPushButton::clicked, this, &SetupPanel::chooseStore);
    form->addRow(tr("Archivio:"), m_storeLabel);
    form->addRow(QString(), m_storeButton);

    m_gameFileLabel = new PathLabel(this);
    m_gameFileLabel->setObjectName(QStringLiteral("gameFileLabel"));
    m_gameFileButton = new QPushButton(tr("Scegli il file della partita..."), this);
    connect(m_gameFileButton, &QPushButton::clicked, this, &SetupPanel::chooseGameFile);
    form->addRow(tr("File della partita:"), m_gameFileLabel);
    form->addRow(QString(), m_gameFileButton);
    m_resumeButton = new QPushButton(tr("Riprendi una partita..."), this);
    connect(m_resumeButton, &QPushButton::clicked, this, &SetupPanel::chooseGameToResume);
    form->addRow(QString(), m_resumeButton);

    m_cardsInPlay = new QLineEdit(QStringLiteral("tutte"), this);
    m_cardsInPlay->setToolTip(tr("Intervalli di cartelle, per esempio 1-600, 701-720; \"tutte\" per tutto l'archivio"));
    connect(m_cardsInPlay, &QLineEdit::textChanged, this, &SetupPanel::setupEdited);
    form->addRow(tr("Cartelle in gioco:"), m_cardsInPlay);
    m_series = new QLineEdit(QStringLiteral("A"), this);
    connect(m_series, &QLineEdit::textChanged, this, &SetupPanel::setupEdited);
    form->addRow(tr("Serie:"), m_series);

    m_prizes = new QListWidget(this);
    m_prizes->setDragDropMode(QAbstractItemView::InternalMove);
    QList<PlanRow> rows;
    // Every category is played at first except Tombolino, which starts unchecked.
    for (game::Prize prize : game::allPrizes) {
        PlanRow row;
        row.played = prize != game::Prize::Tombolino;
        row.line.prize = prize;
        rows.append(row);
    }
    listPlanRows(rows);
    // This must follow listPlanRows: row 0 has to exist for its size hint to give seven rows'
    // height.
    m_prizes->setMaximumHeight(m_prizes->sizeHintForRow(0) * 7);
    // The prize in play shown before the first number follows the list.
    connect(m_prizes, &QListWidget::itemChanged, this, &SetupPanel::setupEdited);
    connect(m_prizes->model(), &QAbstractItemModel::rowsMoved, this, &SetupPanel::setupEdited);
    // The Up and Down buttons move an item by taking and reinserting it, which emits rowsInserted
    // rather than rowsMoved; dragging emits rowsMoved. Both paths reach setupEdited.
    connect(m_prizes->model(), &QAbstractItemModel::rowsInserted, this, &SetupPanel::setupEdited);
    form->addRow(tr("Premi, in ordine:"), m_prizes);
    auto *moves = new QHBoxLayout;
    m_prizeUp = new QPushButton(tr("Su"), this);
    m_prizeUp->setObjectName(QStringLiteral("prizeUp"));
    m_prizeDown = new QPushButton(tr("Giù"), this);
    m_prizeDown->setObjectName(QStringLiteral("prizeDown"));
    connect(m_prizeUp, &QPushButton::clicked, this, [this] { moveSelectedPrize(-1); });
    connect(m_prizeDown, &QPushButton::clicked, this, [this] { moveSelectedPrize(1); });
    moves->addWidget(m_prizeUp);
    moves->addWidget(m_prizeDown);
    form->addRow(QString(), moves);
    m_orderWarning = new QLabel(this);
    m_orderWarning->setObjectName(QStringLiteral("orderWarning"));
    m_orderWarning->setTextFormat(Qt::PlainText);
    m_orderWarning->setWordWrap(true);
    m_orderWarning->hide();
    form->addRow(m_orderWarning);
    m_planButton = new QPushButton(tr("&Dettagli dei premi..."), this);
    m_planButton->setObjectName(QStringLiteral("planDetails"));
    m_planButton->setToolTip(tr("Quante volte si assegna ogni premio, pareggi divisi o spareggiati, che cosa si vince "
                                "e quanto vale, il montepremi in denaro"));
    connect(m_planButton, &QPushButton::clicked, this, &SetupPanel::editPlan);
    form->addRow(QString(), m_planButton);
    // setupFromFields never reads this box, so toggling it doesn't touch the model's setup;
    // callers read it through tiesFromBag.
    m_bagTies = new QCheckBox(tr("Spareggi dal sacchetto"), this);
    m_bagTies->setToolTip(tr("Ai pareggi da spareggiare la console chiede i numeri estratti a mano; "
                             "altrimenti li estrae lei"));
    form->addRow(m_bagTies);

    m_sixBlocks = new QCheckBox(tr("Tabellone a sei blocchi da quindici"), this);
    connect(m_sixBlocks, &QCheckBox::toggled, this, &SetupPanel::setupEdited);
    // Across the whole column: the longest line of the form sets its width.
    form->addRow(m_sixBlocks);

    m_screens = new QComboBox(this);
    m_screens->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_screens->setMinimumContentsLength(12);
    connect(m_screens, &QComboBox::currentIndexChanged, this, &SetupPanel::hallScreenChosen);
    form->addRow(tr("Schermo del tabellone:"), m_screens);
    // A click, or Alt+M from every tab (the console's): a key typed for
    // something else must never put the board over the console, where it
    // takes the numbers.
    auto *showHall = new QPushButton(tr("Mostra il tabellone (Alt+M)"), this);
    showHall->setObjectName(QStringLiteral("showHallBoard"));
    showHall->setFocusPolicy(Qt::NoFocus);
    connect(showHall, &QPushButton::clicked, this, &SetupPanel::showHallRequested);
    form->addRow(QString(), showHall);
    auto *evening = new QPushButton(tr("&Serata pubblica..."), this);
    evening->setObjectName(QStringLiteral("eveningButton"));
    evening->setToolTip(tr("La tombola pubblica: vendite, chiusura delle vendite, partite della serata e carte"));
    // Opens a window of its own: by a click or Alt+S, never by a key that
    // wandered here while the game is on.
    evening->setFocusPolicy(Qt::NoFocus);
    connect(evening, &QPushButton::clicked, this, &SetupPanel::eveningRequested);
    form->addRow(QString(), evening);

    // The same lambda serves both signals: the fields take the model's setup for a new game and
    // for a resumed one alike.
    for (auto shown : {&game::GameModel::gameStarted, &game::GameModel::gameResumed})
        connect(m_model, shown, this, [this] { fieldsFromSetup(m_model->setup()); });
    connect(m_model, &game::GameModel::stateChanged, this, &SetupPanel::refresh);
}

QList<PlanRow> SetupPanel::planRows() const
{
    QList<PlanRow> rows;
    for (int row = 0; row < m_prizes->count(); ++row) {
        const QListWidgetItem *item = m_prizes->item(row);
        PlanRow plan;
        plan.played = item->checkState() == Qt::Checked;
        plan.line.prize = game::Prize(item->data(prizeRole).toInt());
        // An item with no awards data reads 0, which is raised to one award.
        plan.line.awards = qMax(1, item->data(awardsRole).toInt());
        plan.line.ties = game::TieRule(item->data(tiesRole).toInt());
        plan.line.goods = item->data(goodsRole).toString();
        plan.line.valueCents = item->data(valueRole).toLongLong();
        rows.append(plan);
    }
    return rows;
}

game::Plan SetupPanel::plan() const
{
    // m_repeatWins has no widget here; it is set only by setPlanRows and fieldsFromSetup.
    return planOfRows(planRows(), m_repeatWins);
}

void SetupPanel::showPlanRow(int row, const PlanRow &plan)
{
    QListWidgetItem *item = m_prizes->item(row);
    // Without the blocker, each setData and setCheckState would emit itemChanged and run
    // setupEdited halfway through the update.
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

void SetupPanel::listPlanRows(const QList<PlanRow> &rows)
{
    const QSignalBlocker quiet(m_prizes);
    m_prizes->clear();
    for (const PlanRow &row : rows) {
        auto *item = new QListWidgetItem(m_prizes);
        // The check box must be enabled before showPlanRow sets the check state. The new item is
        // the last one, so its row is count() - 1.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        showPlanRow(m_prizes->count() - 1, row);
    }
}

void SetupPanel::setPlanRows(const QList<PlanRow> &rows, bool repeatWins)
{
    listPlanRows(rows);
    m_repeatWins = repeatWins;
    // listPlanRows is silent, so one explicit setupEdited follows, after m_repeatWins is set, so
    // the plan it reports includes it.
    setupEdited();
}

void SetupPanel::editPlan()
{
    PlanDialog dialog(planRows(), m_repeatWins, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // dialog.rows() throws Failure on a value or count that is not one, so the call runs inside
    // m_bar->guarded.
    m_bar->guarded([this, &dialog] { setPlanRows(dialog.rows(), dialog.repeatWins()); });
}

bool SetupPanel::tiesFromBag() const
{
    return m_bagTies->isChecked();
}

void SetupPanel::setTiesFromBag(bool bag)
{
    m_bagTies->setChecked(bag);
}

bool SetupPanel::sixBlocks() const
{
    return m_sixBlocks->isChecked();
}

QString SetupPanel::series() const
{
    return m_series->text();
}

game::GameSetup SetupPanel::setupFromFields(bool strict) const
{
    // Starting from the model's setup keeps what these fields don't hold. In non-strict mode a
    // cards text that doesn't parse leaves the model's previous cards in place.
    game::GameSetup setup = m_model->setup();
    setup.storePath = m_storePath;
    try {
        setup.cards = game::CardRanges::fromText(m_cardsInPlay->text());
    } catch (const Failure &) {
        if (strict)
            throw;
    }
    // Every setup made here is for a game not yet begun: sold is cleared, number is reset to 0,
    // and the start time is now.
    setup.sold.reset();
    setup.number = 0;
    setup.series = m_series->text();
    setup.plan = plan();
    // The same checks the game file makes on reading, before anything is written.
    if (strict)
        setup.plan.check();
    setup.sixBlocks = m_sixBlocks->isChecked();
    setup.started = QDateTime::currentDateTime();
    return setup;
}

void SetupPanel::setupEdited()
{
    // Wherever the order is set, a surprising one is said as it is set.
    const QStringList warnings = plan().warnings();
    m_orderWarning->setText(warnings.join(u'\n'));
    m_orderWarning->setVisible(!warnings.isEmpty());
    // The warning updates even during a game, but the running game's setup is never replaced from
    // the fields.
    if (m_model->hasGame())
        return;
    // Non-strict, so a half-typed card range doesn't block the other fields from reaching the
    // model.
    m_bar->guarded([this] { m_model->setSetup(setupFromFields(false)); });
}

void SetupPanel::fieldsFromSetup(const game::GameSetup &setup)
{
    // Blocked so the new texts don't run setupEdited, which would write a fresh setup back to the
    // model over the one just shown. The prize list blocks itself in listPlanRows.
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
    // planRows() still reads the old list here, before listPlanRows rebuilds it. Example: a plan
    // of Tombola then Cinquina lists those two checked, followed unchecked by the other categories
    // in their old order with their old lines.
    for (const PlanRow &row : planRows()) {
        if (setup.plan.lineOf(row.line.prize) < 0)
            rows.append(PlanRow{false, row.line});
    }
    listPlanRows(rows);
    m_repeatWins = setup.plan.repeatWins;
    // The warning is set here directly because the blocked fields never run setupEdited.
    const QStringList warnings = setup.plan.warnings();
    m_orderWarning->setText(warnings.join(u'\n'));
    m_orderWarning->setVisible(!warnings.isEmpty());
}

void SetupPanel::moveSelectedPrize(int step)
{
    const int row = m_prizes->currentRow();
    const int target = row + step;
    // A move past either end, or with no current row, is ignored: for example, Up on row 0 gives
    // target -1.
    if (row < 0 || target < 0 || target >= m_prizes->count())
        return;
    QListWidgetItem *item = m_prizes->takeItem(row);
    m_prizes->insertItem(target, item);
    m_prizes->setCurrentRow(target);
}

void SetupPanel::chooseStore()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Archivio delle cartelle"),
                                                      QFileInfo(m_storePath).absolutePath(),
                                                      tr("Archivio delle cartelle (*.prm);;Tutti i file (*)"));
    // An empty path means the dialog was cancelled, so the store stays as it was.
    if (path.isEmpty())
        return;
    m_storePath = path;
    setupEdited();
    // setupEdited gives the model the new store path; refresh shows it in the label.
    refresh();
}

void SetupPanel::chooseGameFile()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("File della partita"),
        QFileInfo(m_storePath).dir().absoluteFilePath(game::GameFile::defaultFileName(QDateTime::currentDateTime())),
        tr("Partita (*.%1)").arg(game::GameFile::fileSuffix()));
    if (path.isEmpty())
        return;
    // Picking the store itself is refused, and the model's game file stays as it was.
    if (game::GameFile::isSameFile(path, m_storePath)) {
        m_bar->showMessage(tr("La partita non si può scrivere nell'archivio delle cartelle: scegliete un altro file"));
        return;
    }
    // The path goes straight to the model, outside the setup, so setupEdited isn't needed.
    m_model->setGameFilePath(path);
    refresh();
}

void SetupPanel::chooseGameToResume()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Riprendi una partita"),
                                                      QFileInfo(m_storePath).absolutePath(),
                                                      tr("Partita (*.%1)").arg(game::GameFile::fileSuffix()));
    // The panel only passes the chosen path on; opening the game is up to whoever handles the
    // signal.
    if (!path.isEmpty())
        emit resumeRequested(path);
}

void SetupPanel::refresh()
{
    const game::Session *session = m_model->session();
    const bool started = session != nullptr;
    // During a session the labels show the session's store and file rather than the fields, so a
    // later store choice can't mislabel the game being played.
    m_storeLabel->setPath(QDir::toNativeSeparators(started ? session->game().setup().storePath : m_storePath));
    m_gameFileLabel->setPath(started ? QDir::toNativeSeparators(session->file().path())
                             : m_model->gameFilePath().isEmpty() ? tr("accanto all'archivio, al primo numero")
                                                                 : QDir::toNativeSeparators(m_model->gameFilePath()));
    for (QWidget *field : std::initializer_list<QWidget *>{m_storeButton, m_gameFileButton, m_resumeButton,
                                                           m_cardsInPlay, m_series, m_prizes, m_prizeUp,
                                                           m_prizeDown, m_planButton, m_sixBlocks}) {
        // The tie check box, the screen chooser and the board and evening buttons are not in this
        // list, so they stay usable while a game is on.
        field->setEnabled(!started);
    }
}

} // namespace tabellone
