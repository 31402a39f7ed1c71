/*
 * Tests an evening's sales register, the closing of sales and the games played on the cards sold,
 * each on a fresh folder that holds a 600-card store. newEvening builds one fixed setup: 200 cents
 * a card, bundles of 3 for 500 and 6 for 900, cards 1-600 printed. The tests sell and give back
 * ranges, reopen the file to check that what was kept matches what was done, and start, play,
 * conclude and reread sessions in the evening. main doubles as the child process of
 * survivesKillDuringSales when its environment variable is set, so one binary both kills and is
 * killed.
 */
#include "game/evening.h"
#include "game/session.h"
#include "game/verbaledata.h"
#include "base/failure.h"
#include "store/cardgenerator.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

using namespace game;

// An evening of public tombola: the sales register, the close of the sales,
// several games on the cards sold, and nothing lost when killed mid-sale.
class TestEvening : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void bundlePrices_data();
    void bundlePrices();
    void salesRegister();
    void salesRefused_data();
    void salesRefused();
    void closingVoidsTheRest();
    void gamesOnTheCardsSold();
    void eveningFileNeverTheStore();
    void survivesKillDuringSales();

private:
    // Builds and creates the evening file in the current test's folder; most tests use the default
    // name, survivesKillDuringSales its own.
    std::unique_ptr<Evening> newEvening(const QString &name = QStringLiteral("serata.tombola"));

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_store;
};

// Runs before every test slot, so each test starts with a new folder and store; replacing m_folder
// drops the previous QTemporaryDir and its files.
void TestEvening::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    QVERIFY(store::writeCardStore(m_store, store::generateCards(600, 77), false));
}

std::unique_ptr<Evening> TestEvening::newEvening(const QString &name)
{
    EveningSetup setup;
    setup.title = QStringLiteral("Tombola di San Rocco");
    setup.organiser = QStringLiteral("Parrocchia di San Rocco");
    setup.place = QStringLiteral("Salone dell'oratorio");
    setup.dates = QStringLiteral("12 dicembre 2026");
    setup.prefectureNotice = QStringLiteral("Prot. 123/2026");
    setup.townNotice = QStringLiteral("Prot. 45/2026");
    setup.officer = QStringLiteral("Mario Rossi");
    setup.cardPriceCents = 200;
    // Against 200 a single card, 3 cards cost 500 and 6 cost 900.
    setup.bundles = {{3, 500}, {6, 900}};
    setup.storePath = m_store;
    setup.series = QStringLiteral("B");
    setup.printed = CardSet::fromText(QStringLiteral("1-600"));
    return Evening::create(m_folder->filePath(name), setup);
}

// Worked prices from the bundles: 4 cards are one bundle of 3 plus a single, 500 + 200 = 700; 7
// cards are 900 + 200 = 1100; 12 are two sixes, 1800; no cards cost nothing.
void TestEvening::bundlePrices_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("one") << 1 << qint64(200);
    QTest::newRow("two singles") << 2 << qint64(400);
    QTest::newRow("three for five euro") << 3 << qint64(500);
    QTest::newRow("three and one") << 4 << qint64(700);
    QTest::newRow("six for nine euro") << 6 << qint64(900);
    QTest::newRow("six and one") << 7 << qint64(1100);
    QTest::newRow("two sixes") << 12 << qint64(1800);
    QTest::newRow("none") << 0 << qint64(0);
}

void TestEvening::bundlePrices()
{
    QFETCH(int, cards);
    QTEST(newEvening()->priceOf(cards), "cents");
}

void TestEvening::salesRegister()
{
    // A fixed time, so the times read back from the file can be compared exactly.
    const QDateTime eight(QDate(2026, 12, 12), QTime(20, 0));
    {
        // The inner scope destroys the evening before it is reopened, so everything checked
        // afterwards comes from the file.
        std::unique_ptr<Evening> evening = newEvening();
        // Sixteen bundles of six, one of three and a single card.
        QCOMPARE(evening->sell(QStringLiteral("Anna"), {1, 100}, std::nullopt, eight).amountCents, qint64(15100));
        evening->sell(QStringLiteral("Bruno"), {101, 103}, std::nullopt, eight.addSecs(60));
        // The third argument sets the amount to 150 cents instead of the 200 the price gives; the
        // totals below count 150.
        evening->sell(QStringLiteral("Anna"), {201, 201}, 150, eight.addSecs(120));
        // Ten cards come back at 200 each, 2000 cents, and not at the bundle price, which would be
        // 900 + 500 + 200 = 1600.
        const SaleEntry returned = evening->giveBack(QStringLiteral("Anna"), {91, 100}, std::nullopt, eight.addSecs(180));
        QVERIFY(returned.isReturn);
        QCOMPARE(returned.amountCents, qint64(2000));
    }
    // Everything is in the file, in order, with times and amounts.
    const std::unique_ptr<Evening> evening = Evening::open(m_folder->filePath(QStringLiteral("serata.tombola")));
    QCOMPARE(evening->sales().size(), 4);
    QCOMPARE(evening->sales().at(1).seller, QStringLiteral("Bruno"));
    QCOMPARE(evening->sales().at(1).time, eight.addSecs(60));
    // 1-100 less the 91-100 given back, Bruno's 101-103, and Anna's 201.
    QCOMPARE(evening->sold().text(), QStringLiteral("1-90, 101-103, 201"));
    QCOMPARE(evening->soldBy(QStringLiteral("Anna")).text(), QStringLiteral("1-90, 201"));
    const QList<SellerTotal> totals = evening->totals();
    QCOMPARE(totals.size(), 2);
    QCOMPARE(totals.at(0).seller, QStringLiteral("Anna"));
    // Anna keeps 90 cards from the first sale plus card 201; Bruno's three are one bundle of 500.
    QCOMPARE(totals.at(0).cards, qint64(91));
    QCOMPARE(totals.at(0).amountCents, qint64(15100 + 150 - 2000));
    QCOMPARE(totals.at(1).cards, qint64(3));
    QCOMPARE(totals.at(1).amountCents, qint64(500));
    QCOMPARE(evening->takingsCents(), qint64(15100 + 150 - 2000 + 500));
    QCOMPARE(evening->setup().officer, QStringLiteral("Mario Rossi"));
    QCOMPARE(evening->setup().bundles, (QList<Bundle>{{3, 500}, {6, 900}}));
    // The store's SHA-256 is kept as 64 hexadecimal characters.
    QCOMPARE(evening->setup().storeSha256.size(), 64);
}

// Each row runs against an evening where Anna already holds 1-100; an overlapping range names only
// its sold part, so 95-110 reports 95-100, and a seller of spaces counts as missing.
void TestEvening::salesRefused_data()
{
    QTest::addColumn<QString>("seller");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<bool>("giveBack");
    QTest::addColumn<QString>("says");

    QTest::newRow("sold already") << "Bruno" << qint64(50) << qint64(60) << false << "Le cartelle 50-60 sono già vendute";
    QTest::newRow("partly sold already") << "Bruno" << qint64(95) << qint64(110) << false
                                         << "Le cartelle 95-100 sono già vendute";
    QTest::newRow("not printed") << "Bruno" << qint64(590) << qint64(610) << false
                                 << "Le cartelle 590-610 non sono tutte tra quelle stampate per la serata (1-600)";
    QTest::newRow("no seller") << "  " << qint64(200) << qint64(210) << false << "Manca il nome di chi vende";
    QTest::newRow("given back by another seller") << "Bruno" << qint64(1) << qint64(10) << true
                                                  << "Le cartelle 1-10 non risultano tutte vendute da Bruno";
    QTest::newRow("given back, never sold") << "Anna" << qint64(101) << qint64(101) << true
                                            << "La cartella 101 non risulta venduta da Anna";
}

void TestEvening::salesRefused()
{
    QFETCH(QString, seller);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(bool, giveBack);
    std::unique_ptr<Evening> evening = newEvening();
    evening->sell(QStringLiteral("Anna"), {1, 100});
    // Whichever call refuses, it must throw Failure; reaching QFAIL means the register took the
    // sale.
    try {
        if (giveBack)
            evening->giveBack(seller, {first, last});
        else
            evening->sell(seller, {first, last});
        QFAIL("a sale against the register was taken");
    } catch (const Failure &failure) {
        QTEST(failure.message(), "says");
    }
    // A refused sale leaves the register at its one sale both in memory and in the reopened file.
    QCOMPARE(evening->sales().size(), 1);
    QCOMPARE(Evening::open(evening->file().path())->sales().size(), 1);
}

void TestEvening::closingVoidsTheRest()
{
    std::unique_ptr<Evening> evening = newEvening();
    // Closing with nothing sold is refused, and no game starts while sales are still open.
    QVERIFY_THROWS_EXCEPTION(Failure, evening->closeSales());
    QVERIFY_THROWS_EXCEPTION(Failure, Session::startInEvening(evening->file().path(), Plan::fromText(QStringLiteral("ambo"))));
    evening->sell(QStringLiteral("Anna"), {1, 300});
    evening->closeSales();
    QVERIFY(evening->salesClosed());
    // The cards printed but not sold, 301-600, are voided at the close.
    QCOMPARE(evening->unsold().text(), QStringLiteral("301-600"));
    QVERIFY_THROWS_EXCEPTION(Failure, evening->sell(QStringLiteral("Anna"), {301, 310}));
    QVERIFY_THROWS_EXCEPTION(Failure, evening->giveBack(QStringLiteral("Anna"), {1, 10}));
    // The closed state is kept in the file, not only in memory.
    QVERIFY(Evening::open(evening->file().path())->salesClosed());
}

void TestEvening::gamesOnTheCardsSold()
{
    std::unique_ptr<Evening> evening = newEvening();
    // Anna 1-200, Bruno 201-350 less the 301-350 he gives back: 1-300 are sold, 301-600 void.
    evening->sell(QStringLiteral("Anna"), {1, 200});
    evening->sell(QStringLiteral("Bruno"), {201, 350});
    evening->giveBack(QStringLiteral("Bruno"), {301, 350});
    evening->closeSales();
    const QString path = evening->file().path();
    // Closes the evening before the sessions open its file.
    evening.reset();

    QList<int> order;
    // Because 37 and 90 share no factor, (n*37) % 90 + 1 visits each of 1-90 exactly once: n = 1
    // gives 38, n = 2 gives 75, n = 90 gives 1.
    for (int number = 1; number <= 90; ++number)
        order.append((number * 37) % 90 + 1);
    QList<QList<Award>> played;
    for (const QString &plan : {QStringLiteral("ambo, 2 terno, 3 cinquina, tombola"),
                                QStringLiteral("2 ambo spareggio, cinquina, 2 tombola spareggio")}) {
        std::unique_ptr<Session> session = Session::startInEvening(path, Plan::fromText(plan));
        QCOMPARE(session->game().setup().sold->text(), QStringLiteral("1-300"));
        // Stops adding once the game is over, so no number is drawn after the last prize.
        for (int number : order) {
            if (session->game().isOver())
                break;
            session->add(number);
        }
        QVERIFY(session->game().isOver());
        for (const Award &award : session->game().awards()) {
            for (const CardWin &win : award.winners)
                QVERIFY2(win.cardId <= 300, qPrintable(QString::number(win.cardId)));
        }
        // A claim from a card not sold, however good its numbers.
        const Verdict verdict = session->verify(450, Prize::Tombola);
        QCOMPARE(verdict.text, QStringLiteral("Non valida: cartella non venduta (annullata alla chiusura delle vendite)"));
        played.append(session->game().awards());
        // Each session is concluded before the next starts, so the evening then counts two games.
        session->conclude();
    }
    QCOMPARE(Evening::open(path)->gameCount(), 2);
    // Each game is kept with its own plan and draw, and reads back as played.
    for (int number = 1; number <= 2; ++number) {
        // Rereads each game by its number; the awards must equal those recorded while it was
        // played.
        const std::unique_ptr<Session> read = Session::read(path, number);
        QCOMPARE(read->game().setup().number, number);
        QCOMPARE(read->game().awards(), played.at(number - 1));
        const VerbaleData data = verbaleData(*read);
        QCOMPARE(data.eveningTitle, QStringLiteral("Tombola di San Rocco"));
        QCOMPARE(data.officer, QStringLiteral("Mario Rossi"));
        QCOMPARE(data.gameNumber, number);
        QCOMPARE(data.cardsSold, QStringLiteral("1-300 (300 cartelle)"));
        QCOMPARE(data.cardsVoid, QStringLiteral("301-600 (300 cartelle)"));
    }
    // Only games 1 and 2 exist, so asking for game 3 throws.
    QVERIFY_THROWS_EXCEPTION(Failure, Session::read(path, 3));
}

void TestEvening::eveningFileNeverTheStore()
{
    EveningSetup setup;
    setup.storePath = m_store;
    setup.cardPriceCents = 100;
    setup.printed = CardSet::fromText(QStringLiteral("1-600"));
    // The store itself can't be used as the evening's file, and printed cards beyond the store's
    // 600 are refused before any file is written.
    QVERIFY_THROWS_EXCEPTION(Failure, Evening::create(m_store, setup));
    setup.printed = CardSet::fromText(QStringLiteral("1-700"));
    QVERIFY_THROWS_EXCEPTION(Failure, Evening::create(m_folder->filePath(QStringLiteral("troppe.tombola")), setup));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("troppe.tombola"))));
}

void TestEvening::survivesKillDuringSales()
{
    // A child sells one card after another and says each sale once sell()
    // returned; it is killed at once. Every sale it reported is in the file.
    const QString path = m_folder->filePath(QStringLiteral("vendite.tombola"));
    // Creates the file and drops the returned evening at once, so the child opens a file no one
    // else holds.
    newEvening(QStringLiteral("vendite.tombola"));
    QList<qint64> reported;
    // Three children in turn; each continues from the cards already sold, so sales pile up across
    // rounds.
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NUMERELLA_SALES_CHILD_FILE"), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QList<qint64> said;
        // Reads until at least six sales are reported or no output comes for 20 seconds.
        while (said.size() < 6 && child.waitForReadyRead(20000)) {
            while (child.canReadLine())
                said.append(child.readLine().trimmed().toLongLong());
        }
        QVERIFY2(said.size() >= 6, child.readAllStandardError().constData());
        // QProcess::kill sends SIGKILL on Unix, so the child gets no chance to finish a write.
        child.kill();
        QVERIFY(child.waitForFinished());
        reported += said;
        QList<qint64> inFile;
        for (const SaleEntry &sale : Evening::open(path)->sales())
            inFile.append(sale.range.first);
        // The file may hold sales beyond those reported, written before the kill but not yet
        // printed; what was reported must be its exact prefix.
        QVERIFY(inFile.size() >= reported.size());
        QCOMPARE(inFile.mid(0, reported.size()), reported);
        // The next round expects the file's sales, including any that were never reported.
        reported = inFile;
    }
}

// A main of its own instead of QTEST_MAIN, so the test binary can also run as the selling child.
int main(int argc, char *argv[])
{
    // The child of survivesKillDuringSales.
    const QByteArray childFile = qgetenv("NUMERELLA_SALES_CHILD_FILE");
    if (!childFile.isEmpty()) {
        QGuiApplication application(argc, argv);
        std::unique_ptr<Evening> evening = Evening::open(QString::fromLocal8Bit(childFile));
        // Cards are sold one at a time from 1, so the count of cards sold plus one is the next
        // unsold card, and a new child resumes where the killed one stopped.
        for (CardId card = evening->sold().count() + 1; card <= 600; ++card) {
            evening->sell(QStringLiteral("Anna"), {card, card});
            // Printed only after sell returned and flushed at once, so each number the parent
            // reads is a sale already made.
            std::printf("%lld\n", static_cast<long long>(card));
            std::fflush(stdout);
        }
        // Waits forever, so the child ends only by the parent's kill.
        for (;;)
            ::pause();
    }
    QGuiApplication application(argc, argv);
    TestEvening test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_evening.moc"
