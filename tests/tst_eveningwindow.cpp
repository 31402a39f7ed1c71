/*
 * Drives the evening window in the same process, through its named child widgets and public
 * methods, and reads the evening file back through game::Evening and game::Session to check what
 * was written. init gives each test a fresh folder holding a 600-card store, makes that folder
 * current and clears the settings; openWindow then fills the fields and creates the evening,
 * answering yes to every confirmation. Failures the window reports go into m_failures through the
 * sink set once in initTestCase, and tests read them from there. main runs either the tests or,
 * when an environment variable names an evening file, the child that salesSurviveKill starts and
 * kills.
 */
#include "base/fonts.h"
#include "game/evening.h"
#include "game/session.h"
#include "store/cardgenerator.h"
#include "tabellone/eveningwindow.h"
#include "widgets/failurereport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <csignal>

#include <unistd.h>

using namespace tabellone;

namespace {

// Finds a descendant by object name; a missing name ends the whole run through qFatal instead of
// failing one check.
template<typename Widget>
Widget *child(QWidget &window, const char *name)
{
    auto *found = window.findChild<Widget *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

void fillEvening(EveningWindow &window)
{
    // Object names of the creation fields, with the texts typed into them; money uses a comma for
    // decimals.
    const std::pair<const char *, const char *> fields[] = {
        {"title", "Tombola di San Rocco"},
        {"organiser", "Parrocchia di San Rocco"},
        {"place", "Salone dell'oratorio"},
        {"dates", "sabato 12 dicembre 2026, ore 21"},
        {"prefecture", "Prot. 123/2026"},
        {"town", "Prot. 45/2026"},
        {"officer", "Mario Rossi"},
        {"series", "B"},
        {"printed", "1-600"},
        {"price", "2,00"},
        {"bundles", "3=5,00; 6=9,00"},
    };
    for (const auto &[name, text] : fields)
        child<QLineEdit>(window, name)->setText(QString::fromUtf8(text));
}

// An empty amount leaves the window to price the cards; a typed amount, such as 70 for 50 cards,
// is what the register then shows.
void typeSale(EveningWindow &window, const QString &seller, const QString &cards, const QString &amount = {})
{
    child<QComboBox>(window, "seller")->setCurrentText(seller);
    child<QLineEdit>(window, "saleCards")->setText(cards);
    child<QLineEdit>(window, "saleAmount")->setText(amount);
}

// A cell with no item gives an empty string, so partly filled rows still compare as lists.
QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

} // namespace

// The organiser's window for an evening of public tombola, driven as the
// organiser drives it: the evening created from its fields, sales and
// returns typed in, the sales closed after a question, the games listed
// and handed to the console, the papers written; and every sale on the
// disk when the program is killed.
class TestEveningWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createdFromItsFields();
    void createRefusals_data();
    void createRefusals();
    void salesAndReturns();
    void closingAsksAndSaysWhatBecomesVoid();
    void gamesGoToTheConsole();
    void papersFromTheWindow_data();
    void papersFromTheWindow();
    void fitsALaptopScreen();
    void salesSurviveKill();
    void textsInTheCatalogue();

private:
    QString eveningPath() const { return m_folder->filePath(QStringLiteral("serata.tombola")); }
    std::unique_ptr<EveningWindow> openWindow();

    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_failures;
};

void TestEveningWindow::initTestCase()
{
    base::fonts::loadApplicationFonts();
    // Test mode sends QSettings and the standard paths to test locations, so the clear in init
    // does not touch a user's settings.
    QStandardPaths::setTestModeEnabled(true);
    // Failures are collected rather than shown, so a test can count them and match their text.
    widgets::setFailureSink([this](const QString &text) { m_failures.append(text); });
}

void TestEveningWindow::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(store::writeCardStore(m_folder->filePath(QStringLiteral("Data.prm")), store::generateCards(600, 404), false));
    // The evening is created with no store field, and the store it records is Data.prm in this
    // folder, which is now current.
    QDir::setCurrent(m_folder->path());
    // Nothing one test leaves in the settings reaches the next.
    QSettings().clear();
    m_failures.clear();
}

void TestEveningWindow::cleanup()
{
    // Leaves the temporary folder before init replaces it, so the current directory is never a
    // folder being removed.
    QDir::setCurrent(QDir::tempPath());
}

std::unique_ptr<EveningWindow> TestEveningWindow::openWindow()
{
    auto window = std::make_unique<EveningWindow>();
    // Every question is answered yes; closingAsksAndSaysWhatBecomesVoid replaces this with its
    // own.
    window->setConfirm([](const QString &) { return true; });
    fillEvening(*window);
    // A refusal returns null, and the reason is in m_failures.
    if (!window->createEvening(eveningPath()))
        return nullptr;
    return window;
}

void TestEveningWindow::createdFromItsFields()
{
    const std::unique_ptr<EveningWindow> window = openWindow();
    // On failure, the message lists what the window reported.
    QVERIFY2(window, qPrintable(m_failures.join(u'\n')));
    QCOMPARE(window->eveningPath(), eveningPath());
    const std::unique_ptr<game::Evening> written = game::Evening::open(eveningPath(), game::GameFile::Access::ReadOnly);
    const game::EveningSetup &setup = written->setup();
    QCOMPARE(setup.title, QStringLiteral("Tombola di San Rocco"));
    QCOMPARE(setup.officer, QStringLiteral("Mario Rossi"));
    QCOMPARE(setup.prefectureNotice, QStringLiteral("Prot. 123/2026"));
    QCOMPARE(setup.townNotice, QStringLiteral("Prot. 45/2026"));
    QCOMPARE(setup.series, QStringLiteral("B"));
    // Euro texts become cents: 2,00 is 200, and 3=5,00 and 6=9,00 are the bundles {3, 500} and {6,
    // 900}.
    QCOMPARE(setup.cardPriceCents, qint64(200));
    QCOMPARE(setup.bundles, (QList<game::Bundle>{{3, 500}, {6, 900}}));
    QCOMPARE(setup.printed.text(), QStringLiteral("1-600"));
    QCOMPARE(setup.storePath, m_folder->filePath(QStringLiteral("Data.prm")));
    // The label shows the store's SHA-256 as the file records it.
    QCOMPARE(child<QLabel>(*window, "shaLabel")->text(), setup.storeSha256);
    // The evening's setup is the file's from now on: its fields only show it.
    QVERIFY(child<QLineEdit>(*window, "title")->isReadOnly());
    QVERIFY(!child<QPushButton>(*window, "createEvening")->isEnabled());

    // Opened again in a new window, it shows the same.
    EveningWindow again;
    // A second window reading the file back shows the money fields in the form they were typed.
    QVERIFY(again.openEvening(eveningPath()));
    QCOMPARE(child<QLineEdit>(again, "bundles")->text(), QStringLiteral("3=5,00; 6=9,00"));
    QCOMPARE(child<QLineEdit>(again, "price")->text(), QStringLiteral("2,00"));
    QVERIFY(m_failures.isEmpty());
}

void TestEveningWindow::createRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");

    // Each row puts one bad text into one field of an otherwise full form.
    QTest::newRow("no price") << "price" << "" << "Scrivete il prezzo di una cartella in euro";
    QTest::newRow("price in words") << "price" << "due euro" << "Scrivete il prezzo di una cartella in euro";
    // A bundle must be of more than one card.
    QTest::newRow("bundle of one") << "bundles" << "1=2,00" << "Prezzo per più cartelle non valido: \"1=2,00\"";
    QTest::newRow("no cards printed") << "printed" << "" << "Dite quali cartelle sono stampate per la serata";
    // The store holds 600 cards, fewer than the 1-700 said to be printed.
    QTest::newRow("more than the store") << "printed" << "1-700" << "L'archivio delle cartelle ha 600 delle 700 stampate";
}

void TestEveningWindow::createRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    EveningWindow window;
    fillEvening(window);
    // findChild is used directly because the field name comes from the data row.
    window.findChild<QLineEdit *>(field)->setText(text);
    QVERIFY(!window.createEvening(eveningPath()));
    // A refusal reports exactly one failure.
    QCOMPARE(m_failures.size(), 1);
    QFETCH(QString, says);
    QVERIFY2(m_failures.first().contains(says), qPrintable(m_failures.first()));
    // Nothing is written and the form stays editable, so the organiser can correct it and try
    // again.
    QVERIFY(!QFileInfo::exists(eveningPath()));
    QVERIFY(window.eveningPath().isEmpty());
    QVERIFY(!child<QLineEdit>(window, "title")->isReadOnly());
}

void TestEveningWindow::salesAndReturns()
{
    const std::unique_ptr<EveningWindow> window = openWindow();
    QVERIFY(window);
    typeSale(*window, QStringLiteral("Anna"), QStringLiteral("1-100"));
    // The price of what is typed, bundles counted, before it is sold.
    QCOMPARE(child<QLabel>(*window, "salePrice")->text(), QStringLiteral("100 cartelle: 151,00 euro"));
    QVERIFY(child<QPushButton>(*window, "sell")->isEnabled());
    QTest::mouseClick(child<QPushButton>(*window, "sell"), Qt::LeftButton);
    QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
    // A completed sale empties the cards field for the next one.
    QVERIFY(child<QLineEdit>(*window, "saleCards")->text().isEmpty());
    typeSale(*window, QStringLiteral("Bruno"), QStringLiteral("101-150"), QStringLiteral("70"));
    // The typed 70 is recorded as given for the 50 cards.
    QVERIFY(window->sell());
    typeSale(*window, QStringLiteral("Anna"), QStringLiteral("91-100"));
    // Gives back 91-100 out of the first seller's 1-100.
    QVERIFY(window->giveBack());

    // Refused: sold already, returned by whom did not sell it, two ranges.
    for (const auto &[seller, cards, says] : {std::tuple{"Bruno", "95-101", "La cartella 101 è già venduta"},
                                              std::tuple{"Bruno", "1-5", "non risultano tutte vendute da Bruno"},
                                              std::tuple{"Bruno", "200, 300", "un intervallo solo"}}) {
        m_failures.clear();
        typeSale(*window, QString::fromUtf8(seller), QString::fromUtf8(cards));
        // The expected message picks the action: the row about who sold the cards is tried as a
        // return, the others as sales.
        const bool done = QByteArray(says).contains("vendute da") ? window->giveBack() : window->sell();
        QVERIFY(!done);
        QCOMPARE(m_failures.size(), 1);
        QVERIFY2(m_failures.first().contains(QString::fromUtf8(says)), qPrintable(m_failures.first()));
    }

    // The register, the latest first, and the totals by seller.
    const QTableWidget *sales = window->salesTable();
    // Two sales and one return; the three refusals added no row.
    QCOMPARE(sales->rowCount(), 3);
    // From column 2 on, a return shows a negative count and amount: 10 cards at 2,00 is -20,00.
    QCOMPARE(rowTexts(sales, 0).mid(2), (QStringList{"Anna (resa)", "91-100", "-10", "-20,00 euro"}));
    QCOMPARE(rowTexts(sales, 1).mid(2), (QStringList{"Bruno", "101-150", "50", "70,00 euro"}));
    QCOMPARE(rowTexts(sales, 2).mid(2), (QStringList{"Anna", "1-100", "100", "151,00 euro"}));
    const QTableWidget *sellers = window->sellersTable();
    // Per seller: 100 - 10 = 90 cards, 151,00 - 20,00 = 131,00, and 1-90 still held.
    QCOMPARE(rowTexts(sellers, 0), (QStringList{"Anna", "90", "131,00 euro", "1-90"}));
    QCOMPARE(rowTexts(sellers, 1), (QStringList{"Bruno", "50", "70,00 euro", "101-150"}));
    // 90 + 50 = 140 sold, 131,00 + 70,00 = 201,00 taken, and 600 - 140 = 460 unsold, the returned
    // 91-100 among them.
    QCOMPARE(window->totalsLabel()->text(),
             QStringLiteral("Vendute 140 cartelle, incasso 201,00 euro. Non vendute finora: 460 cartelle (91-100, 151-600)."));
    // The sellers typed so far are offered again.
    QCOMPARE(child<QComboBox>(*window, "seller")->count(), 2);

    // All of it is in the file, as the window showed it.
    const std::unique_ptr<game::Evening> written = game::Evening::open(eveningPath(), game::GameFile::Access::ReadOnly);
    // The file holds the same three entries, and the takings in cents, 201,00 as 20100.
    QCOMPARE(written->sales().size(), 3);
    QCOMPARE(written->takingsCents(), qint64(20100));
}

void TestEveningWindow::closingAsksAndSaysWhatBecomesVoid()
{
    const std::unique_ptr<EveningWindow> window = openWindow();
    QVERIFY(window);
    typeSale(*window, QStringLiteral("Anna"), QStringLiteral("1-450"));
    QVERIFY(window->sell());
    QStringList asked;
    bool answer = false;
    // Records each question and answers with answer, which is no at first.
    window->setConfirm([&asked, &answer](const QString &question) {
        asked.append(question);
        return answer;
    });
    // A no leaves the sales open, both in the window and in the file.
    QVERIFY(!window->closeSales());
    QVERIFY(!window->evening()->salesClosed());
    QCOMPARE(asked.size(), 1);
    // With 1-450 sold, the question names the 150 unsold cards, 451-600.
    QVERIFY2(asked.first().contains(QStringLiteral("150 cartelle non vendute (451-600) saranno annullate")), qPrintable(asked.first()));
    QVERIFY(child<QPushButton>(*window, "sell")->isEnabled());

    answer = true;
    QTest::mouseClick(child<QPushButton>(*window, "closeSales"), Qt::LeftButton);
    QVERIFY(window->evening()->salesClosed());
    // Read again from disk, not only from the window's own evening.
    QVERIFY(game::Evening::open(eveningPath(), game::GameFile::Access::ReadOnly)->salesClosed());
    QVERIFY2(window->totalsLabel()->text().contains(QStringLiteral("annullate 150 cartelle (451-600)")),
             qPrintable(window->totalsLabel()->text()));
    // Once the sales are closed, no sale, return or second close is possible, but a game can
    // start.
    for (const char *control : {"sell", "giveBack", "closeSales"})
        QVERIFY2(!child<QPushButton>(*window, control)->isEnabled(), control);
    QVERIFY(!child<QLineEdit>(*window, "saleCards")->isEnabled());
    QVERIFY(child<QPushButton>(*window, "startGame")->isEnabled());
}

void TestEveningWindow::gamesGoToTheConsole()
{
    const std::unique_ptr<EveningWindow> window = openWindow();
    QVERIFY(window);
    // No game before the sales close.
    QVERIFY(!child<QPushButton>(*window, "startGame")->isEnabled());
    typeSale(*window, QStringLiteral("Anna"), QStringLiteral("1-300"));
    QVERIFY(window->sell());
    QVERIFY(window->closeSales());

    QSignalSpy starts(window.get(), &EveningWindow::startGameRequested);
    QSignalSpy resumes(window.get(), &EveningWindow::resumeGameRequested);
    QTest::mouseClick(child<QPushButton>(*window, "startGame"), Qt::LeftButton);
    QCOMPARE(starts.size(), 1);
    // The request carries the evening file's path.
    QCOMPARE(starts.first().first().toString(), eveningPath());

    // The console plays two games; the window lists them as the file has them.
    {
        // These sessions stand for the console's; the block ends both before the window reads the
        // file again.
        std::unique_ptr<game::Session> first = game::Session::startInEvening(eveningPath(), game::Plan::fromText(QStringLiteral("ambo, tombola")));
        // The first game draws 1, 2, 3 and on until it is over, then is concluded; the second
        // stops after three numbers.
        for (int number = 1; number <= 90 && !first->game().isOver(); ++number)
            first->add(number);
        first->conclude();
        std::unique_ptr<game::Session> second = game::Session::startInEvening(eveningPath(), game::Plan::fromText(QStringLiteral("2 terno, cinquina")));
        for (int number : {5, 12, 47})
            second->add(number);
    }
    window->refresh();
    const QTableWidget *games = window->gamesTable();
    QCOMPARE(games->rowCount(), 2);
    QCOMPARE(rowTexts(games, 0).at(1), QStringLiteral("ambo, tombola"));
    // Column 4 gives awards made out of awards planned, 2 of 2 for ambo and tombola; column 3
    // gives the numbers drawn, 3 in the second game.
    QCOMPARE(rowTexts(games, 0).at(4), QStringLiteral("2 di 2"));
    QCOMPARE(rowTexts(games, 0).at(5), QStringLiteral("conclusa"));
    QCOMPARE(rowTexts(games, 1).at(3), QStringLiteral("3"));
    QCOMPARE(rowTexts(games, 1).at(5), QStringLiteral("in corso"));
    // The last game is chosen; a concluded one is not resumed.
    QVERIFY(child<QPushButton>(*window, "resumeGame")->isEnabled());
    QTest::mouseClick(child<QPushButton>(*window, "resumeGame"), Qt::LeftButton);
    QCOMPARE(resumes.size(), 1);
    // The second argument is the game number, 2 for the game left open.
    QCOMPARE(resumes.first().at(1).toInt(), 2);
    // Choosing the concluded first game turns resuming off.
    window->gamesTable()->selectRow(0);
    QVERIFY(!child<QPushButton>(*window, "resumeGame")->isEnabled());
}

void TestEveningWindow::papersFromTheWindow_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("notice") << int(EveningWindow::Paper::Notice)
                            << QStringList{"AVVISO PUBBLICO", "Tombola Televisore; valore 300,00 euro", "Valore dei premi 325,00 euro"};
    QTest::newRow("sellers' sheet") << int(EveningWindow::Paper::Sales) << QStringList{"FOGLIO VENDITE", "Vendute 1-300 (300 cartelle)"};
    QTest::newRow("receipts") << int(EveningWindow::Paper::Receipts)
                              << QStringList{"RICEVUTA DI CONSEGNA DEL PREMIO", "firma del funzionario, Mario Rossi"};
    QTest::newRow("evening's verbale") << int(EveningWindow::Paper::EveningVerbale)
                                       << QStringList{"VERBALE DI ESTRAZIONE", "Partita n. 1", "Incasso 450,00 euro"};
    QTest::newRow("game's verbale") << int(EveningWindow::Paper::GameVerbale)
                                    << QStringList{"VERBALE DI ESTRAZIONE", "Partita n. 1", "Cartelle annullate 301-600"};
}

void TestEveningWindow::papersFromTheWindow()
{
    QFETCH(int, paper);
    QFETCH(QStringList, says);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the papers back");
    const std::unique_ptr<EveningWindow> window = openWindow();
    QVERIFY(window);
    typeSale(*window, QStringLiteral("Anna"), QStringLiteral("1-300"));
    QVERIFY(window->sell());
    QVERIFY(window->closeSales());
    {
        game::Plan plan = game::Plan::fromText(QStringLiteral("ambo, tombola"));
        std::unique_ptr<game::Session> first = game::Session::startInEvening(eveningPath(), plan);
        for (int number = 1; number <= 90 && !first->game().isOver(); ++number)
            first->add(number);
        first->conclude();
    }
    window->refresh();
    // The notice's prizes as the organiser types them in the table.
    QTableWidget *notice = window->noticeTable();
    // The notice table starts empty even with a game played; its rows come only from
    // addNoticeGame.
    QCOMPARE(notice->rowCount(), 0);
    QTest::mouseClick(child<QPushButton>(*window, "addNoticeGame"), Qt::LeftButton);
    QCOMPARE(notice->rowCount(), 1);
    // Column 0 takes the plan and column 1 the prizes.
    notice->item(0, 0)->setText(QStringLiteral("ambo, tombola"));
    notice->item(0, 1)->setText(QStringLiteral("ambo: Cesto (25 euro); tombola: Televisore (300 euro)"));
    // The total follows the cells as they change, before any paper is saved.
    QVERIFY2(child<QLabel>(*window, "noticeTotal")->text().startsWith(QStringLiteral("Valore di tutti i premi: 325,00 euro")),
             qPrintable(child<QLabel>(*window, "noticeTotal")->text()));

    const QString pdf = m_folder->filePath(QStringLiteral("carta.pdf"));
    // The paper is chosen by the row's enum value, cast back from int.
    QVERIFY2(window->savePaper(EveningWindow::Paper(paper), pdf), qPrintable(m_failures.join(u'\n')));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const QString &expected : says)
        QVERIFY2(read.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + read));
    // Never over the evening file itself.
    QVERIFY(!window->savePaper(EveningWindow::Paper(paper), eveningPath()));
    QVERIFY(game::Evening::open(eveningPath(), game::GameFile::Access::ReadOnly)->salesClosed());
}

// On a laptop's screen of 1366x768 less a task bar, every tab of the window
// shows all its controls at no less than the height they need, with an
// evening under way: sales by four sellers, two games, the notice's prizes.
// With NUMERELLA_SCREENSHOTS set to a folder, each tab is saved there as
// the organiser sees it (serata-dati.png, serata-vendite.png,
// serata-partite.png).
void TestEveningWindow::fitsALaptopScreen()
{
    const std::unique_ptr<EveningWindow> window = openWindow();
    QVERIFY(window);
    const QStringList sellers = {QStringLiteral("Anna Bianchi"), QStringLiteral("Bruno Verdi"), QStringLiteral("Carla Neri"),
                                 QStringLiteral("Don Luigi")};
    // Thirty sales of 18 cards, with the sellers in turn: sale k sells 18k+1 to 18k+18, so 1-540
    // in all, and the last sale, 523-540, falls to seller index 29 % 4 = 1.
    for (int sale = 0; sale < 30; ++sale) {
        typeSale(*window, sellers.at(sale % 4), QStringLiteral("%1-%2").arg(sale * 18 + 1).arg(sale * 18 + 18));
        QVERIFY(window->sell());
    }
    // 531-540 lies within that last sale, so a return by the same seller is accepted.
    typeSale(*window, sellers.at(1), QStringLiteral("531-540"));
    QVERIFY(window->giveBack());
    QVERIFY(window->closeSales());
    for (const QString &planText : {QStringLiteral("2 ambo spareggio, 2 terno, 3 cinquina spareggio, tombola"),
                                    QStringLiteral("3 ambo spareggio, 2 tombola")}) {
        std::unique_ptr<game::Session> session = game::Session::startInEvening(eveningPath(), game::Plan::fromText(planText));
        // Numbers 90, 83, 76 and down by 7 to 6, at most thirteen per game; conclude is not called
        // here.
        for (int number = 90; number >= 1 && !session->game().isOver(); number -= 7)
            session->add(number);
    }
    QTableWidget *notice = window->noticeTable();
    for (const auto &[plan, prizes] : {std::pair{"2 ambo spareggio, 2 terno, 3 cinquina spareggio, tombola",
                                                 "ambo: Cesto natalizio (25 euro); terno: Buono spesa (30 euro); "
                                                 "cinquina: Cena per due (50 euro); tombola: Televisore (300 euro)"},
                                       std::pair{"3 ambo spareggio, 2 tombola", "tombola: Bicicletta (150 euro)"}}) {
        QTest::mouseClick(child<QPushButton>(*window, "addNoticeGame"), Qt::LeftButton);
        notice->item(notice->rowCount() - 1, 0)->setText(QString::fromUtf8(plan));
        notice->item(notice->rowCount() - 1, 1)->setText(QString::fromUtf8(prizes));
    }
    window->refresh();

    // 728 pixels high: 768 less 40 for a task bar.
    const QSize room(1366, 768 - 40);
    window->resize(room);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->minimumSizeHint().width() <= room.width());
    QVERIFY(window->minimumSizeHint().height() <= room.height());
    const QString screenshots = qEnvironmentVariable("NUMERELLA_SCREENSHOTS");
    const char *const names[] = {"serata-dati.png", "serata-vendite.png", "serata-partite.png"};
    for (int tab = 0; tab < window->tabs()->count(); ++tab) {
        window->tabs()->setCurrentIndex(tab);
        // Lets the new tab lay itself out before its widgets are measured.
        QCoreApplication::processEvents();
        for (QWidget *widget : window->tabs()->currentWidget()->findChildren<QWidget *>()) {
            // What a table or a combo box holds inside is theirs to place.
            if (!widget->isVisible() || qobject_cast<QTableWidget *>(widget->parentWidget())
                || qobject_cast<QComboBox *>(widget->parentWidget()))
                continue;
            // Each widget's rectangle, mapped into window coordinates, must lie inside the room,
            // so nothing is cut off at the edges.
            const QRect inWindow(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
            QVERIFY2(QRect(QPoint(0, 0), room).contains(inWindow), qPrintable(widget->objectName() + u' ' + widget->metaObject()->className()));
            // Buttons, line edits and labels must also be at least as tall as their minimum size
            // hint, so none is squeezed; the message gives the widget's name and text.
            if (qobject_cast<QPushButton *>(widget) || qobject_cast<QLineEdit *>(widget) || qobject_cast<QLabel *>(widget))
                QVERIFY2(widget->height() >= widget->minimumSizeHint().height(),
                         qPrintable(widget->objectName() + u' ' + widget->property("text").toString()));
        }
        if (!screenshots.isEmpty())
            QVERIFY(window->grab().save(QDir(screenshots).filePath(QLatin1String(names[tab]))));
    }
}

void TestEveningWindow::salesSurviveKill()
{
    // A child opens the evening in the window and sells one card after
    // another through its fields, saying each once the window took it; it
    // is killed at once. Every sale it reported is in the file.
    {
        // Creates the evening, then closes the window, before any child opens the file.
        const std::unique_ptr<EveningWindow> window = openWindow();
        QVERIFY(window);
    }
    QList<qint64> reported;
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable makes the child run main's sales loop on this evening instead of the tests.
        environment.insert(QStringLiteral("NUMERELLA_WINDOW_SALES_FILE"), eveningPath());
        child.setProcessEnvironment(environment);
        // The child is this same test binary, started again.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QList<qint64> said;
        // Each line is a card number that the child printed after sell returned; five are awaited,
        // with at most 30 s per read.
        while (said.size() < 5 && child.waitForReadyRead(30000)) {
            while (child.canReadLine())
                said.append(child.readLine().trimmed().toLongLong());
        }
        QVERIFY2(said.size() >= 5, child.readAllStandardError().constData());
        // The kill can land in the middle of a sale, after a write that was not yet reported.
        child.kill();
        QVERIFY(child.waitForFinished());
        reported += said;
        QList<qint64> inFile;
        // Each sale is of one card, so the first card of each range names the sale.
        for (const game::SaleEntry &sale : game::Evening::open(eveningPath(), game::GameFile::Access::ReadOnly)->sales())
            inFile.append(sale.range.first);
        // Everything reported must be in the file, in order; the file may hold more.
        QVERIFY(inFile.size() >= reported.size());
        QCOMPARE(inFile.mid(0, reported.size()), reported);
        // Later rounds compare against what the file holds, because the child starts from the sold
        // count.
        reported = inFile;
    }
}

// The window's texts are Italian already and pass through tr(): the
// catalogue holds each as it is, so a translator changes none of them.
void TestEveningWindow::textsInTheCatalogue()
{
    QTranslator catalogue;
    // Loaded from the resources; a missing catalogue fails here.
    QVERIFY(catalogue.load(QStringLiteral("numerella_it"), QStringLiteral(":/translations")));
    const char *const texts[] = {
        "Serata di tombola pubblica",
        "C&hiudi le vendite...",
        "Premi annunciati nell'avviso",
        "Verbale della serata",
        "&Inizia la prossima partita",
        "Chiudere le vendite? %1 non vendute (%2) saranno annullate: non vinceranno nessun premio, e "
        "l'annullamento va annunciato al pubblico. Dopo non si vende e non si rende più.",
        "Vendute %1, incasso %2.",
    };
    for (const char *source : texts)
        QCOMPARE(catalogue.translate("tabellone::EveningWindow", source), QString::fromUtf8(source));
}

int main(int argc, char *argv[])
{
    // The child of salesSurviveKill.
    const QByteArray childFile = qgetenv("NUMERELLA_WINDOW_SALES_FILE");
    // Set only by salesSurviveKill, so the child never runs the tests.
    if (!childFile.isEmpty()) {
        // Offscreen, so the child needs no display; it is set before QApplication reads it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        // Failures go to standard error, which the parent prints if fewer than five sales are
        // reported.
        widgets::setFailureSink([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        EveningWindow window;
        if (!window.openEvening(QString::fromLocal8Bit(childFile)))
            return 1;
        // Starts after the cards already sold: since sales are single cards from 1 upward, the
        // sold count plus one is the next unsold card.
        for (game::CardId card = window.evening()->sold().count() + 1; card <= 600; ++card) {
            typeSale(window, QStringLiteral("Anna"), QString::number(card));
            if (!window.sell())
                return 1;
            // Printed and flushed only after sell succeeded, so every reported number is a sale
            // the window took.
            std::printf("%lld\n", static_cast<long long>(card));
            std::fflush(stdout);
        }
        // Waits for the kill; after card 600 the child does not end by itself.
        for (;;)
            ::pause();
    }
    QApplication application(argc, argv);
    // Gives QSettings its scope, the one that init clears before each test.
    QCoreApplication::setOrganizationName(QStringLiteral("NumerellaTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_eveningwindow"));
    TestEveningWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eveningwindow.moc"
