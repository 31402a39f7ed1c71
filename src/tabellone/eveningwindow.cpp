/*
 * Main window of a public tombola evening, with three tabs: the evening's particulars and card
 * archive, the sales register, and the games with their printed papers. Its state is m_storePath
 * and the m_evening it owns. Creating or opening an evening goes through adopt(), which refills
 * the fields from the file and calls showEvening(). showEvening() in turn re-enables controls and
 * redraws sales, games and notice totals. Order is enforced through the controls: setup fields
 * lock once an evening is open, sales are taken until closeSales, and only then can a game be
 * started. Starting and resuming games are emitted as signals carrying the evening path. Notice
 * plans live in QSettings, keyed by evening file.
 */
#include "tabellone/eveningwindow.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "game/eveningtext.h"
#include "game/session.h"
#include "game/verbaledata.h"
#include "game/wording.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "report/ui/previewwindow.h"
#include "sheets/noticesheet.h"
#include "sheets/receiptsheet.h"
#include "sheets/salessheet.h"
#include "sheets/verbalesheet.h"
#include "widgets/failurereport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tabellone {

namespace {

// Builds the count wording from the window's three translated forms: singular, plural and the text
// for zero.
QString cardsCount(qint64 count)
{
    return game::countText(count, EveningWindow::tr("cartella"), EveningWindow::tr("cartelle"),
                           EveningWindow::tr("nessuna cartella"));
}

// The notice's plans are the organiser's draft until the games are played:
// they are kept with the program's settings, by evening file, and never in
// the evening file, which holds only what happened.
QString noticeKey(const QString &eveningPath)
{
    const QFileInfo info(eveningPath);
    // For an existing file, the canonical path is used, so reaching the same evening through a
    // link or ".." finds the same saved plans. A file not yet on disk falls back to its absolute
    // path.
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // The path's UTF-8 bytes as hex keep '/' and other separators out of the QSettings key. For
    // example, "/a" becomes "2f61".
    return QStringLiteral("serata/avviso/") + QString::fromLatin1(path.toUtf8().toHex());
}

QTableWidget *newTable(const QStringList &headers, QWidget *parent)
{
    // The table starts with zero rows and one column per header. Callers fill the rows with
    // setRow.
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    // Read-only, whole-row, single selection. chosenGame relies on there being at most one
    // selected range. The notice table overrides the edit triggers afterwards.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void setRow(QTableWidget *table, int row, const QStringList &texts)
{
    // Each text replaces whatever item sat in that cell. Columns past the list's length are left
    // as they were.
    for (qsizetype column = 0; column < texts.size(); ++column)
        table->setItem(row, int(column), new QTableWidgetItem(texts.at(column)));
}

} // namespace

EveningWindow::EveningWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("EveningWindow"));
    setWindowTitle(tr("Serata di tombola pubblica"));
    // The archive defaults to Data.prm in the current directory until chooseStore or an adopted
    // evening replaces it.
    m_storePath = QDir::current().absoluteFilePath(QStringLiteral("Data.prm"));
    // closeSales asks its question through this callable rather than calling QMessageBox itself.
    m_confirm = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    };

    auto *central = new QWidget(this);
    auto *rows = new QVBoxLayout(central);
    m_fileLabel = new QLabel(central);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    m_fileLabel->setTextFormat(Qt::PlainText);
    m_fileLabel->setWordWrap(true);
    rows->addWidget(m_fileLabel);
    m_tabs = new QTabWidget(central);
    // All three tabs must exist before showEvening, which touches widgets from each of them.
    m_tabs->addTab(makeEveningTab(), tr("&Serata"));
    m_tabs->addTab(makeSalesTab(), tr("&Vendite"));
    m_tabs->addTab(makeGamesTab(), tr("&Partite e carte"));
    rows->addWidget(m_tabs, 1);
    setCentralWidget(central);
    // Shows the no-evening state: setup editable, sales and papers disabled.
    showEvening();
}

EveningWindow::~EveningWindow() = default;

QString EveningWindow::eveningPath() const
{
    return m_evening ? m_evening->file().path() : QString();
}

QLineEdit *EveningWindow::addField(const char *name, const QString &hint)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    // Every setup field is listed here so showEvening can lock or unlock them all at once.
    m_setupFields.append(field);
    return field;
}

QWidget *EveningWindow::makeEveningTab()
{
    auto *tab = new QWidget(this);
    auto *columns = new QHBoxLayout(tab);

    auto *who = new QGroupBox(tr("Chi, dove e quando"), tab);
    auto *whoForm = new QFormLayout(who);
    // The hints are only placeholder examples. Empty fields reach setupFromFields as empty
    // strings.
    m_title = addField("title", tr("Tombola di San Rocco"));
    whoForm->addRow(tr("&Titolo:"), m_title);
    m_organiser = addField("organiser", tr("Parrocchia di San Rocco"));
    whoForm->addRow(tr("&Organizzatore:"), m_organiser);
    m_place = addField("place", tr("Salone dell'oratorio, via Roma 1"));
    whoForm->addRow(tr("&Luogo dell'estrazione:"), m_place);
    m_dates = addField("dates", tr("sabato 12 dicembre 2026, ore 21"));
    whoForm->addRow(tr("&Data e ora:"), m_dates);
    m_prefecture = addField("prefecture", tr("protocollo della comunicazione"));
    whoForm->addRow(tr("Comunicazione alla prefett&ura:"), m_prefecture);
    m_town = addField("town", tr("protocollo della comunicazione"));
    whoForm->addRow(tr("Comunicazione al &comune:"), m_town);
    m_officer = addField("officer", tr("nome e cognome"));
    whoForm->addRow(tr("&Funzionario incaricato:"), m_officer);
    columns->addWidget(who, 1);

    auto *cards = new QGroupBox(tr("Cartelle e prezzi"), tab);
    auto *cardsForm = new QFormLayout(cards);
    m_storeLabel = new QLabel(cards);
    m_storeLabel->setObjectName(QStringLiteral("storeLabel"));
    m_storeLabel->setTextFormat(Qt::PlainText);
    m_storeLabel->setWordWrap(true);
    cardsForm->addRow(tr("Archivio:"), m_storeLabel);
    m_storeButton = new QPushButton(tr("Scegli l'&archivio..."), cards);
    connect(m_storeButton, &QPushButton::clicked, this, &EveningWindow::chooseStore);
    cardsForm->addRow(QString(), m_storeButton);
    m_shaLabel = new QLabel(cards);
    m_shaLabel->setObjectName(QStringLiteral("shaLabel"));
    m_shaLabel->setTextFormat(Qt::PlainText);
    m_shaLabel->setWordWrap(true);
    // Selectable, so the archive's hash can be copied and checked by hand.
    m_shaLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cardsForm->addRow(tr("SHA-256:"), m_shaLabel);
    m_series = addField("series", QStringLiteral("A"));
    // Starts filled with "A". setupFromFields also falls back to "A" if it is cleared.
    m_series->setText(QStringLiteral("A"));
    cardsForm->addRow(tr("S&erie:"), m_series);
    m_printed = addField("printed", tr("per esempio 1-600"));
    cardsForm->addRow(tr("Cartelle sta&mpate:"), m_printed);
    m_price = addField("price", tr("per esempio 2,00"));
    cardsForm->addRow(tr("Pre&zzo di una cartella (euro):"), m_price);
    m_bundles = addField("bundles", tr("per esempio 3=5,00; 6=9,00"));
    m_bundles->setToolTip(tr("Prezzi per più cartelle insieme: quante cartelle, \"=\", il prezzo; separati da \";\""));
    cardsForm->addRow(tr("Prezzi per più cartelle:"), m_bundles);

    auto *buttons = new QHBoxLayout;
    m_createButton = new QPushButton(tr("C&rea la serata..."), cards);
    m_createButton->setObjectName(QStringLiteral("createEvening"));
    connect(m_createButton, &QPushButton::clicked, this, &EveningWindow::chooseNewEvening);
    auto *open = new QPushButton(tr("Apri una serata..."), cards);
    open->setObjectName(QStringLiteral("openEvening"));
    connect(open, &QPushButton::clicked, this, &EveningWindow::chooseEveningToOpen);
    buttons->addWidget(m_createButton);
    buttons->addWidget(open);
    cardsForm->addRow(buttons);
    columns->addWidget(cards, 1);
    return tab;
}

QWidget *EveningWindow::makeSalesTab()
{
    auto *tab = new QWidget(this);
    auto *rows = new QVBoxLayout(tab);

    auto *entry = new QHBoxLayout;
    m_seller = new QComboBox(tab);
    m_seller->setObjectName(QStringLiteral("seller"));
    m_seller->setEditable(true);
    // A typed seller name is not added to the list on Enter. showSales rebuilds the list from the
    // recorded sellers.
    m_seller->setInsertPolicy(QComboBox::NoInsert);
    m_seller->setMinimumContentsLength(14);
    auto *sellerLabel = new QLabel(tr("V&enditore:"), tab);
    sellerLabel->setBuddy(m_seller);
    entry->addWidget(sellerLabel);
    entry->addWidget(m_seller, 2);
    m_saleCards = new QLineEdit(tab);
    m_saleCards->setObjectName(QStringLiteral("saleCards"));
    m_saleCards->setPlaceholderText(tr("per esempio 101-150"));
    // The price preview is recomputed on each keystroke.
    connect(m_saleCards, &QLineEdit::textChanged, this, &EveningWindow::showSalePrice);
    auto *cardsLabel = new QLabel(tr("&Cartelle:"), tab);
    cardsLabel->setBuddy(m_saleCards);
    entry->addWidget(cardsLabel);
    entry->addWidget(m_saleCards, 2);
    m_saleAmount = new QLineEdit(tab);
    m_saleAmount->setObjectName(QStringLiteral("saleAmount"));
    m_saleAmount->setPlaceholderText(tr("il prezzo"));
    m_saleAmount->setToolTip(tr("Vuoto: il prezzo delle cartelle (con i tagli più convenienti), o per una resa il prezzo di una cartella ciascuna"));
    auto *amountLabel = new QLabel(tr("&Importo (euro):"), tab);
    amountLabel->setBuddy(m_saleAmount);
    entry->addWidget(amountLabel);
    entry->addWidget(m_saleAmount, 1);
    m_sellButton = new QPushButton(tr("Ven&di"), tab);
    m_sellButton->setObjectName(QStringLiteral("sell"));
    connect(m_sellButton, &QPushButton::clicked, this, &EveningWindow::sell);
    m_giveBackButton = new QPushButton(tr("&Rendi"), tab);
    m_giveBackButton->setObjectName(QStringLiteral("giveBack"));
    connect(m_giveBackButton, &QPushButton::clicked, this, &EveningWindow::giveBack);
    entry->addWidget(m_sellButton);
    entry->addWidget(m_giveBackButton);
    rows->addLayout(entry);
    m_salePrice = new QLabel(tab);
    m_salePrice->setObjectName(QStringLiteral("salePrice"));
    m_salePrice->setTextFormat(Qt::PlainText);
    rows->addWidget(m_salePrice);

    auto *tables = new QHBoxLayout;
    auto *register_ = new QGroupBox(tr("Registro delle vendite"), tab);
    auto *registerLayout = new QVBoxLayout(register_);
    // The register shows every entry, with returns as negative count and amount. The sellers table
    // shows the per-seller totals.
    m_salesTable = newTable({tr("N."), tr("Ora"), tr("Venditore"), tr("Cartelle"), tr("Quante"), tr("Importo")}, register_);
    m_salesTable->setObjectName(QStringLiteral("salesTable"));
    registerLayout->addWidget(m_salesTable);
    tables->addWidget(register_, 3);
    auto *sellers = new QGroupBox(tr("Per venditore"), tab);
    auto *sellersLayout = new QVBoxLayout(sellers);
    m_sellersTable = newTable({tr("Venditore"), tr("Vendute"), tr("Importo"), tr("Cartelle")}, sellers);
    m_sellersTable->setObjectName(QStringLiteral("sellersTable"));
    sellersLayout->addWidget(m_sellersTable);
    tables->addWidget(sellers, 2);
    rows->addLayout(tables, 1);

    auto *bottom = new QHBoxLayout;
    m_totalsLabel = new QLabel(tab);
    m_totalsLabel->setObjectName(QStringLiteral("totalsLabel"));
    m_totalsLabel->setTextFormat(Qt::PlainText);
    m_totalsLabel->setWordWrap(true);
    bottom->addWidget(m_totalsLabel, 1);
    m_closeButton = new QPushButton(tr("C&hiudi le vendite..."), tab);
    m_closeButton->setObjectName(QStringLiteral("closeSales"));
    connect(m_closeButton, &QPushButton::clicked, this, &EveningWindow::closeSales);
    bottom->addWidget(m_closeButton);
    rows->addLayout(bottom);
    return tab;
}

QWidget *EveningWindow::makeGamesTab()
{
    auto *tab = new QWidget(this);
    auto *columns = new QHBoxLayout(tab);

    auto *left = new QVBoxLayout;
    auto *games = new QGroupBox(tr("Partite della serata"), tab);
    auto *gamesLayout = new QVBoxLayout(games);
    m_gamesTable = newTable({tr("N."), tr("Piano dei premi"), tr("Inizio"), tr("Numeri"), tr("Premi"), tr("Stato")}, games);
    m_gamesTable->setObjectName(QStringLiteral("gamesTable"));
    connect(m_gamesTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const int game = chosenGame();
        // Resume is enabled only when a game is selected and its status cell's UserRole flag, set
        // by refresh, says it is not concluded.
        m_resumeButton->setEnabled(game > 0 && m_gamesTable->item(game - 1, 5)->data(Qt::UserRole).toBool() == false);
    });
    gamesLayout->addWidget(m_gamesTable, 1);
    auto *gameButtons = new QHBoxLayout;
    m_startButton = new QPushButton(tr("&Inizia la prossima partita"), games);
    m_startButton->setObjectName(QStringLiteral("startGame"));
    m_startButton->setToolTip(tr("La console comincia la partita sulle cartelle vendute, con il piano dei premi che vi si sceglie"));
    // The window only emits the path. Whoever receives startGameRequested starts the game.
    connect(m_startButton, &QPushButton::clicked, this, [this] { emit startGameRequested(eveningPath()); });
    m_resumeButton = new QPushButton(tr("Riprendi la partita sc&elta"), games);
    m_resumeButton->setObjectName(QStringLiteral("resumeGame"));
    connect(m_resumeButton, &QPushButton::clicked, this, [this] {
        // Re-checked here because the selection may have gone while the button stayed enabled.
        if (chosenGame() > 0)
            emit resumeGameRequested(eveningPath(), chosenGame());
    });
    gameButtons->addWidget(m_startButton);
    gameButtons->addWidget(m_resumeButton);
    gameButtons->addStretch(1);
    gamesLayout->addLayout(gameButtons);
    left->addWidget(games, 1);

    auto *notice = new QGroupBox(tr("Premi annunciati nell'avviso"), tab);
    auto *noticeLayout = new QVBoxLayout(notice);
    m_noticeTable = newTable({tr("Piano dei premi"), tr("Premi e valori")}, notice);
    m_noticeTable->setObjectName(QStringLiteral("noticeTable"));
    // Unlike the other tables, this one is edited in place: column 0 holds the plan text and
    // column 1 the goods.
    m_noticeTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_noticeTable->setToolTip(tr("Una riga per partita. Piano: \"ambo, 2 terno, 3 cinquina spareggio, tombola\". "
                                 "Premi: \"ambo: Cesto natalizio (25 euro); tombola: Televisore (300 euro)\""));
    connect(m_noticeTable, &QTableWidget::itemChanged, this, [this] {
        // Every edit is saved to settings and the total recomputed, so nothing typed waits for an
        // explicit save.
        rememberNoticePlans();
        showNoticeTotal();
        m_noticeTable->resizeColumnToContents(0);
        m_noticeTable->resizeRowsToContents();
    });
    noticeLayout->addWidget(m_noticeTable, 1);
    auto *noticeButtons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Aggiungi una partita"), notice);
    add->setObjectName(QStringLiteral("addNoticeGame"));
    connect(add, &QPushButton::clicked, this, [this] {
        m_noticeTable->insertRow(m_noticeTable->rowCount());
        // The new row gets empty items in both cells, so later item() calls on it find an item to
        // edit.
        setRow(m_noticeTable, m_noticeTable->rowCount() - 1, {QString(), QString()});
        m_noticeTable->setCurrentCell(m_noticeTable->rowCount() - 1, 0);
    });
    auto *remove = new QPushButton(tr("Togli la partita"), notice);
    remove->setObjectName(QStringLiteral("removeNoticeGame"));
    connect(remove, &QPushButton::clicked, this, [this] {
        // Nothing is removed without a current row, but settings and total are refreshed either
        // way.
        if (m_noticeTable->currentRow() >= 0)
            m_noticeTable->removeRow(m_noticeTable->currentRow());
        rememberNoticePlans();
        showNoticeTotal();
    });
    noticeButtons->addWidget(add);
    noticeButtons->addWidget(remove);
    noticeButtons->addStretch(1);
    noticeLayout->addLayout(noticeButtons);
    m_noticeTotal = new QLabel(notice);
    m_noticeTotal->setObjectName(QStringLiteral("noticeTotal"));
    m_noticeTotal->setTextFormat(Qt::PlainText);
    m_noticeTotal->setWordWrap(true);
    noticeLayout->addWidget(m_noticeTotal);
    left->addWidget(notice, 1);
    columns->addLayout(left, 3);

    auto *papers = new QGroupBox(tr("Carte della serata"), tab);
    auto *grid = new QGridLayout(papers);
    // One row per paper, each with a preview button and a PDF button. Row 5 stretches to keep them
    // at the top.
    paperCommands(papers, grid, 0, Paper::Notice, tr("Avviso pubblico"));
    paperCommands(papers, grid, 1, Paper::Sales, tr("Foglio vendite"));
    paperCommands(papers, grid, 2, Paper::Receipts, tr("Ricevute dei premi"));
    paperCommands(papers, grid, 3, Paper::EveningVerbale, tr("Verbale della serata"));
    paperCommands(papers, grid, 4, Paper::GameVerbale, tr("Verbale della partita scelta"));
    grid->setRowStretch(5, 1);
    columns->addWidget(papers, 2);
    return tab;
}

void EveningWindow::paperCommands(QWidget *parent, QGridLayout *grid, int row, Paper paper, const QString &name)
{
    auto *label = new QLabel(name, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, row, 0);
    auto *preview = new QPushButton(tr("Anteprima e Stampa"), parent);
    // Object names are "preview" or "pdf" followed by the paper's enum value.
    preview->setObjectName(QStringLiteral("preview%1").arg(int(paper)));
    connect(preview, &QPushButton::clicked, this, [this, paper] { previewPaper(paper); });
    auto *pdf = new QPushButton(tr("Salva PDF..."), parent);
    pdf->setObjectName(QStringLiteral("pdf%1").arg(int(paper)));
    connect(pdf, &QPushButton::clicked, this, [this, paper] { savePaperAs(paper); });
    grid->addWidget(preview, row, 1);
    grid->addWidget(pdf, row, 2);
    // Kept so showEvening can enable all paper buttons only while an evening is open.
    m_paperButtons << preview << pdf;
}

game::EveningSetup EveningWindow::setupFromFields() const
{
    game::EveningSetup setup;
    setup.title = m_title->text().trimmed();
    setup.organiser = m_organiser->text().trimmed();
    setup.place = m_place->text().trimmed();
    setup.dates = m_dates->text().trimmed();
    setup.prefectureNotice = m_prefecture->text().trimmed();
    setup.townNotice = m_town->text().trimmed();
    setup.officer = m_officer->text().trimmed();
    // The price is the one required number. Text that does not parse stops creation with a
    // message.
    const std::optional<qint64> price = game::centsFromText(m_price->text());
    if (!price)
        throw Failure(tr("Scrivete il prezzo di una cartella in euro, per esempio 2,00"));
    setup.cardPriceCents = *price;
    // Bundles, series and printed cards are parsed here too. A Failure thrown by the parsers
    // reaches the guarded caller.
    setup.bundles = game::bundlesFromText(m_bundles->text());
    setup.storePath = m_storePath;
    setup.series = m_series->text().trimmed().isEmpty() ? QStringLiteral("A") : m_series->text().trimmed();
    setup.printed = game::CardSet::fromText(m_printed->text());
    return setup;
}

bool EveningWindow::createEvening(const QString &path)
{
    return widgets::guarded([this, &path] {
        // Refused when the chosen evening file is the card archive itself, so creating an evening
        // cannot write over the archive.
        if (game::GameFile::isSameFile(path, m_storePath))
            throw Failure(tr("La serata non si può scrivere nell'archivio delle cartelle: scegliete un altro file"));
        // setupFromFields runs inside guarded, so its Failure is reported like any other and no
        // evening is adopted.
        adopt(game::Evening::create(path, setupFromFields()));
    });
}

bool EveningWindow::openEvening(const QString &path)
{
    return widgets::guarded([this, &path] { adopt(game::Evening::open(path)); });
}

void EveningWindow::adopt(std::unique_ptr<game::Evening> evening)
{
    // Any evening already open is replaced and destroyed by the move.
    m_evening = std::move(evening);
    const game::EveningSetup &setup = m_evening->setup();
    // The fields are refilled from the file, so what is shown is what the evening holds, not what
    // was typed before.
    m_title->setText(setup.title);
    m_organiser->setText(setup.organiser);
    m_place->setText(setup.place);
    m_dates->setText(setup.dates);
    m_prefecture->setText(setup.prefectureNotice);
    m_town->setText(setup.townNotice);
    m_officer->setText(setup.officer);
    m_price->setText(game::centsInputText(setup.cardPriceCents));
    m_bundles->setText(game::bundlesText(setup.bundles));
    m_series->setText(setup.series);
    m_printed->setText(setup.printed.text());
    // The evening's recorded archive overrides any archive chosen in the form.
    m_storePath = setup.storePath;
    // Needs m_evening already set, because the settings key and the fallback rows come from
    // eveningPath(). It runs before showEvening, whose notice total reads this table.
    loadNoticePlans();
    showEvening();
}

void EveningWindow::chooseStore()
{
    // The dialog opens in the current archive's folder.
    const QString path = QFileDialog::getOpenFileName(this, tr("Archivio delle cartelle"), QFileInfo(m_storePath).absolutePath(),
                                                      tr("Archivio delle cartelle (*.prm);;Tutti i file (*)"));
    // Cancelling returns an empty path and leaves the archive unchanged.
    if (path.isEmpty())
        return;
    m_storePath = path;
    showEvening();
}

void EveningWindow::chooseNewEvening()
{
    // The suggested file goes in the archive's folder, named from the current date and time by
    // GameFile.
    const QString suggested = QFileInfo(m_storePath).dir().absoluteFilePath(
        game::GameFile::defaultEveningFileName(QDateTime::currentDateTime()));
    const QString path = QFileDialog::getSaveFileName(this, tr("File della serata"), suggested,
                                                      tr("Serata (*.%1)").arg(game::GameFile::fileSuffix()), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        createEvening(path);
}

void EveningWindow::chooseEveningToOpen()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Apri una serata"), QFileInfo(m_storePath).absolutePath(),
                                                      tr("Serata (*.%1)").arg(game::GameFile::fileSuffix()));
    if (!path.isEmpty())
        openEvening(path);
}

bool EveningWindow::sell()
{
    return recordSale(false);
}

bool EveningWindow::giveBack()
{
    return recordSale(true);
}

bool EveningWindow::recordSale(bool isReturn)
{
    // Any Failure in the lambda is reported by guarded, and done is false.
    const bool done = widgets::guarded([this, isReturn] {
        if (!m_evening)
            throw Failure(tr("Create o aprite prima la serata"));
        const game::CardRanges ranges = game::CardRanges::fromText(m_saleCards->text());
        // Exactly one range is accepted: text that parses to two or more ranges, or to none, is
        // refused.
        if (ranges.ranges().size() != 1)
            throw Failure(tr("Scrivete un intervallo solo di cartelle, per esempio 101-150"));
        std::optional<qint64> amount;
        // An empty amount stays nullopt, leaving the price to the evening: the bundle price for a
        // sale, or one card's price each for a return.
        if (!m_saleAmount->text().trimmed().isEmpty()) {
            amount = game::centsFromText(m_saleAmount->text());
            if (!amount)
                throw Failure(tr("Scrivete l'importo in euro, per esempio 15,00, o lasciatelo vuoto per il prezzo"));
        }
        // The seller is whatever is in the edit text, even a name not yet in the list.
        const QString seller = m_seller->currentText();
        if (isReturn)
            m_evening->giveBack(seller, ranges.ranges().first(), amount);
        else
            m_evening->sell(seller, ranges.ranges().first(), amount);
    });
    // Only a recorded sale clears the fields and returns focus for the next one. After a failure,
    // the typed text stays for correction.
    if (done) {
        m_saleCards->clear();
        m_saleAmount->clear();
        m_saleCards->setFocus();
    }
    // The tables are redrawn in both cases, so they always match the evening.
    showSales();
    return done;
}

bool EveningWindow::closeSales()
{
    if (!m_evening)
        return false;
    const game::CardSet unsold = m_evening->unsold();
    // The question names the unsold cards that closing will cancel, or says that every card was
    // sold.
    const QString question = unsold.isEmpty()
        ? tr("Chiudere le vendite? Sono vendute tutte le cartelle; dopo non si vende e non si rende più.")
        : tr("Chiudere le vendite? %1 non vendute (%2) saranno annullate: non vinceranno nessun premio, e "
             "l'annullamento va annunciato al pubblico. Dopo non si vende e non si rende più.")
              .arg(game::capitalised(cardsCount(unsold.count())), unsold.text());
    // Refusing the question leaves the sales open.
    if (!m_confirm(question))
        return false;
    const bool done = widgets::guarded([this] { m_evening->closeSales(); });
    // A full showEvening, not just showSales, because closing disables the sales controls and
    // enables "start game".
    showEvening();
    return done;
}

void EveningWindow::showSalePrice()
{
    // With no evening, or sales already closed, there is nothing to price.
    if (!m_evening || m_evening->salesClosed()) {
        m_salePrice->clear();
        return;
    }
    try {
        const game::CardRanges ranges = game::CardRanges::fromText(m_saleCards->text());
        // Only a single range that does not cover everything gets a preview. Anything else clears
        // the label.
        if (ranges.ranges().size() != 1 || ranges.isAll()) {
            m_salePrice->clear();
            return;
        }
        const qint64 count = ranges.ranges().first().count();
        // Shows the count and the evening's price for that many cards. For 101-150 that is 50
        // cards, priced by priceOf(50).
        m_salePrice->setText(tr("%1: %2").arg(cardsCount(count), game::euroText(m_evening->priceOf(count))));
    } catch (const Failure &) {
        // Half typed: nothing to price yet.
        m_salePrice->clear();
    }
}

void EveningWindow::showEvening()
{
    const bool open = m_evening != nullptr;
    // Once an evening is open, its setup is fixed: fields read-only, and the archive and create
    // buttons disabled.
    for (QLineEdit *field : std::as_const(m_setupFields))
        field->setReadOnly(open);
    m_storeButton->setEnabled(!open);
    m_createButton->setEnabled(!open);
    m_storeLabel->setText(QDir::toNativeSeparators(m_storePath));
    // The hash exists only once an evening has been created from the archive.
    m_shaLabel->setText(open ? m_evening->setup().storeSha256 : tr("si calcola quando si crea la serata"));
    m_fileLabel->setText(open ? tr("Serata: %1").arg(QDir::toNativeSeparators(eveningPath()))
                              : tr("Nessuna serata aperta: scrivetene i dati e create il suo file, o apritene una."));
    const bool closed = open && m_evening->salesClosed();
    for (QWidget *control : std::initializer_list<QWidget *>{m_seller, m_saleCards, m_saleAmount, m_sellButton, m_giveBackButton,
                                                             m_closeButton})
        control->setEnabled(open && !closed);
    // A game can start only after sales are closed.
    m_startButton->setEnabled(closed);
    for (QPushButton *button : std::as_const(m_paperButtons))
        button->setEnabled(open);
    showSales();
    refresh();
    showNoticeTotal();
}

void EveningWindow::showSales()
{
    // Both tables are emptied and rebuilt from the evening each time. No row is updated in place.
    m_salesTable->setRowCount(0);
    m_sellersTable->setRowCount(0);
    if (!m_evening) {
        m_totalsLabel->clear();
        return;
    }
    const QList<game::SaleEntry> sales = m_evening->sales();
    m_salesTable->setRowCount(int(sales.size()));
    QStringList sellers;
    // The latest sale first: the one the organiser just typed is in view.
    for (qsizetype i = 0; i < sales.size(); ++i) {
        // Reverse index: row i shows sale size-1-i, so with three sales row 0 shows the third.
        const game::SaleEntry &entry = sales.at(sales.size() - 1 - i);
        setRow(m_salesTable, int(i),
               {QString::number(entry.id), entry.time.toString(QStringLiteral("HH:mm")),
                entry.isReturn ? tr("%1 (resa)").arg(entry.seller) : entry.seller, game::cardRangeText(entry.range),
                QString::number(entry.isReturn ? -entry.range.count() : entry.range.count()),
                game::euroText(entry.isReturn ? -entry.amountCents : entry.amountCents)});
    }
    const QList<game::SellerTotal> totals = m_evening->totals();
    m_sellersTable->setRowCount(int(totals.size()));
    for (qsizetype i = 0; i < totals.size(); ++i) {
        const game::SellerTotal &total = totals.at(i);
        setRow(m_sellersTable, int(i),
               {total.seller, QString::number(total.cards), game::euroText(total.amountCents), total.ranges.text()});
        sellers.append(total.seller);
    }
    m_salesTable->resizeColumnsToContents();
    m_sellersTable->resizeColumnsToContents();
    // clear() drops the edit text, so the typed seller is saved and put back after the list is
    // refilled.
    const QString typed = m_seller->currentText();
    m_seller->clear();
    m_seller->addItems(sellers);
    m_seller->setCurrentText(typed);

    const game::CardSet sold = m_evening->sold();
    // Sold count and takings always come first. The unsold part then reads as cancelled or as
    // still for sale.
    QString totalsText = tr("Vendute %1, incasso %2.").arg(cardsCount(sold.count()), game::euroText(m_evening->takingsCents()));
    if (m_evening->salesClosed()) {
        totalsText += u' ' + tr("Vendite chiuse il %1: annullate %2 (%3).")
                                 .arg(m_evening->salesClosedAt().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      cardsCount(m_evening->unsold().count()), m_evening->unsold().text());
    } else {
        totalsText += u' ' + tr("Non vendute finora: %1 (%2).").arg(cardsCount(m_evening->unsold().count()), m_evening->unsold().text());
    }
    m_totalsLabel->setText(totalsText);
}

void EveningWindow::refresh()
{
    // The selection is read before setRowCount(0) wipes it, so the same game can be reselected
    // afterwards.
    const int chosen = chosenGame();
    m_gamesTable->setRowCount(0);
    if (!m_evening)
        return;
    widgets::guarded([this] {
        // The games are read from a fresh GameFile opened on the evening path, not through
        // m_evening. A failure is reported, and the table keeps whatever rows were filled.
        game::GameFile file = game::GameFile::open(eveningPath());
        m_gamesTable->setRowCount(file.gameCount());
        for (int number = 1; number <= file.gameCount(); ++number) {
            file.selectGame(number);
            const game::GameSetup setup = file.setup();
            // Awards made is the sum of each award's count, shown against the plan's total award
            // count.
            int made = 0;
            for (const game::Award &award : file.awards())
                made += award.count;
            const bool concluded = file.isConcluded();
            setRow(m_gamesTable, number - 1,
                   {QString::number(number), setup.plan.text(), setup.started.toString(QStringLiteral("HH:mm")),
                    QString::number(file.numbers().size()), tr("%1 di %2").arg(made).arg(setup.plan.awardCount()),
                    concluded ? tr("conclusa") : tr("in corso")});
            // The concluded flag is kept on the status cell for the resume button, instead of
            // comparing the translated text.
            m_gamesTable->item(number - 1, 5)->setData(Qt::UserRole, concluded);
        }
    });
    m_gamesTable->resizeColumnsToContents();
    // The previous choice is kept if that game still exists. Otherwise the latest game is
    // selected.
    if (chosen > 0 && chosen <= m_gamesTable->rowCount())
        m_gamesTable->selectRow(chosen - 1);
    else if (m_gamesTable->rowCount() > 0)
        m_gamesTable->selectRow(m_gamesTable->rowCount() - 1);
    // The resume button's state is recomputed, because selecting a row programmatically may not
    // change the selection.
    m_resumeButton->setEnabled(chosenGame() > 0 && !m_gamesTable->item(chosenGame() - 1, 5)->data(Qt::UserRole).toBool());
}

int EveningWindow::chosenGame() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_gamesTable->selectedRanges();
    // With single selection there is at most one range. Its top row plus one is the game number,
    // and 0 means none.
    return ranges.isEmpty() ? 0 : ranges.first().topRow() + 1;
}

QList<game::Plan> EveningWindow::noticePlans() const
{
    QList<game::Plan> plans;
    for (int row = 0; row < m_noticeTable->rowCount(); ++row) {
        // A cell with no item counts as empty text.
        const QString planText = m_noticeTable->item(row, 0) ? m_noticeTable->item(row, 0)->text() : QString();
        const QString goods = m_noticeTable->item(row, 1) ? m_noticeTable->item(row, 1)->text() : QString();
        // Rows blank in both columns are skipped. Errors still name the table row, so a blank row
        // 1 and a bad row 2 report "Partita n. 2".
        if (planText.trimmed().isEmpty() && goods.trimmed().isEmpty())
            continue;
        try {
            game::Plan plan = game::Plan::fromText(planText);
            game::setPrizeGoods(plan, goods);
            plans.append(plan);
        } catch (const Failure &failure) {
            // The parser's message is rethrown with the row number, so the organiser knows which
            // line to fix.
            throw Failure(tr("Partita n. %1 dell'avviso: %2").arg(row + 1).arg(failure.message()));
        }
    }
    return plans;
}

void EveningWindow::showNoticeTotal()
{
    try {
        const QList<game::Plan> plans = noticePlans();
        // All games' lines are merged into one plan, so the total and the public cap warning cover
        // the whole evening.
        game::Plan all;
        for (const game::Plan &plan : plans)
            all.lines += plan.lines;
        QString text = tr("Valore di tutti i premi: %1.").arg(game::euroText(all.totalValueCents()));
        if (const std::optional<QString> warning = all.publicCapWarning())
            text += u' ' + *warning + u'.';
        m_noticeTotal->setText(text);
    } catch (const Failure &failure) {
        // A bad row shows its message in place of the total, not in a dialog, since this runs on
        // every edit.
        m_noticeTotal->setText(failure.message());
    }
}

void EveningWindow::rememberNoticePlans()
{
    // Without an evening there is no key to store under, and edits are not saved.
    if (!m_evening)
        return;
    QStringList rows;
    for (int row = 0; row < m_noticeTable->rowCount(); ++row) {
        // Each row is stored as plan text, a tab, then the goods. loadNoticePlans splits it back
        // at the first tab.
        rows.append((m_noticeTable->item(row, 0) ? m_noticeTable->item(row, 0)->text() : QString()) + u'\t'
                    + (m_noticeTable->item(row, 1) ? m_noticeTable->item(row, 1)->text() : QString()));
    }
    QSettings().setValue(noticeKey(eveningPath()), rows);
}

void EveningWindow::loadNoticePlans()
{
    // Blocks itemChanged while the table is filled, so rememberNoticePlans does not write
    // half-loaded rows back to settings.
    const QSignalBlocker blocker(m_noticeTable);
    m_noticeTable->setRowCount(0);
    // An empty list means nothing was ever saved for this evening, or every row was removed.
    QStringList rows = QSettings().value(noticeKey(eveningPath())).toStringList();
    if (rows.isEmpty()) {
        // The games played so far announce themselves.
        widgets::guarded([this, &rows] {
            game::GameFile file = game::GameFile::open(eveningPath());
            for (int number = 1; number <= file.gameCount(); ++number) {
                file.selectGame(number);
                const game::Plan plan = file.setup().plan;
                rows.append(plan.text() + u'\t' + game::prizeGoodsText(plan));
            }
        });
    }
    for (const QString &row : std::as_const(rows)) {
        m_noticeTable->insertRow(m_noticeTable->rowCount());
        // The plan is the text before the first tab, and the goods are everything after it. For
        // example, "a\tb\tc" gives "a" and "b\tc".
        setRow(m_noticeTable, m_noticeTable->rowCount() - 1, {row.section(u'\t', 0, 0), row.section(u'\t', 1)});
    }
    // Resized once here because itemChanged, which resizes after edits, is blocked.
    m_noticeTable->resizeColumnToContents(0);
    m_noticeTable->resizeRowsToContents();
}

report::RunFactory EveningWindow::paperRuns(Paper paper) const
{
    // Every paper needs an evening. The message is shown by the guarded caller.
    if (!m_evening)
        throw Failure(tr("Create o aprite prima la serata"));
    const QString path = eveningPath();
    switch (paper) {
    case Paper::Notice: {
        // The notice is built from this window's table, not from the games in the file.
        const QList<game::Plan> plans = noticePlans();
        if (plans.isEmpty())
            throw Failure(tr("Scrivete i premi di ogni partita in \"Premi annunciati nell'avviso\""));
        return sheets::noticeSheetRuns(m_evening->setup(), plans);
    }
    case Paper::Sales: {
        // Sales and the evening verbale reopen the file read-only, so the paper reflects what is
        // on disk now.
        const std::unique_ptr<game::Evening> now = game::Evening::open(path, game::GameFile::Access::ReadOnly);
        return sheets::salesSheetRuns(*now);
    }
    case Paper::Receipts: {
        const QList<game::VerbaleData> games = game::eveningVerbaleData(path);
        // Receipts are refused until at least one game has an award.
        const bool anyAward = std::any_of(games.cbegin(), games.cend(), [](const game::VerbaleData &game) { return !game.awards.isEmpty(); });
        if (!anyAward)
            throw Failure(tr("Nessun premio è stato ancora assegnato: non c'è nessuna ricevuta da stampare"));
        return sheets::receiptSheetRuns(games);
    }
    case Paper::EveningVerbale: {
        const std::unique_ptr<game::Evening> now = game::Evening::open(path, game::GameFile::Access::ReadOnly);
        return sheets::verbaleSheetRuns(std::make_shared<const sheets::VerbaleRows>(*now, game::eveningVerbaleData(path)));
    }
    case Paper::GameVerbale: {
        // The game verbale is for the game selected in the games table, read through a Session.
        if (chosenGame() == 0)
            throw Failure(tr("Scegliete una partita nell'elenco delle partite della serata"));
        const std::unique_ptr<game::Session> session = game::Session::read(path, chosenGame());
        return sheets::verbaleSheetRuns(std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*session)));
    }
    }
    // Reached only for a paper value that matches no case.
    throw Failure(tr("Carta sconosciuta"));
}

bool EveningWindow::savePaper(Paper paper, const QString &path)
{
    return widgets::guarded([this, paper, &path] {
        // The factory keeps the paper's rows, which the run reads.
        const report::RunFactory runs = paperRuns(paper);
        // The run is laid out in full before its pages are written to the PDF.
        const std::unique_ptr<report::ReportRun> run = runs();
        run->layoutAll();
        // A paper never takes the place of the evening or its store.
        base::writeOutputFile(path, [&run](QIODevice &out) {
            // All pages go to the one output device. Returning true hands the written file to
            // writeOutputFile.
            report::writePdf(*run, report::allPages(*run), out);
            return true;
        }, {eveningPath(), m_evening->setup().storePath});
    });
}

void EveningWindow::savePaperAs(Paper paper)
{
    // The file name part is picked from this array by the paper's enum value.
    static const char *const names[] = {"avviso", "vendite", "ricevute", "verbale", "verbale-partita"};
    // With no evening there is no folder or name to suggest, so nothing happens.
    if (!m_evening)
        return;
    // Named after the evening file without its last suffix. For example, "serata-1" gives
    // "serata-1-avviso.pdf".
    QString name = QStringLiteral("%1-%2.pdf").arg(QFileInfo(eveningPath()).completeBaseName(), QLatin1String(names[int(paper)]));
    // The game verbale gets the chosen game's number, for example "serata-1-verbale-partita-3.pdf"
    // for game 3.
    if (paper == Paper::GameVerbale)
        name.replace(QStringLiteral("partita"), QStringLiteral("partita-%1").arg(chosenGame()));
    const QString path = QFileDialog::getSaveFileName(this, tr("Salva in PDF"), QFileInfo(eveningPath()).dir().absoluteFilePath(name),
                                                      tr("PDF (*.pdf)"));
    if (!path.isEmpty())
        savePaper(paper, path);
}

void EveningWindow::previewPaper(Paper paper)
{
    // The preview receives the factory, so it can build its own run. Later failures go to
    // widgets::reportFailure.
    widgets::guarded([this, paper] { report::showPreview(this, paperRuns(paper), &widgets::reportFailure); });
}

} // namespace tabellone
