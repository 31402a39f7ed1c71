#include "game/draw.h"
#include "game/game.h"
#include "game/gamefile.h"
#include "game/session.h"
#include "game/storecards.h"
#include "game/verbaledata.h"
#include "gamefixtures.h"
#include "base/failure.h"
#include "base/fonts.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "sheets/verbalesheet.h"
#include "store/cardgenerator.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>

#include <unistd.h>

using namespace game;

namespace {

// The numbers drawn in order, every time at midnight plus the extraction in seconds.
Draw drawOf(const QList<int> &numbers)
{
    Draw draw;
    for (int number : numbers)
        draw.add(number, QDateTime(QDate(2026, 12, 12), QTime(21, 0)).addSecs(draw.count()));
    return draw;
}

CardTable fixtureTable()
{
    CardTable table;
    for (const FixtureCard &card : fixtureCards()) {
        CardRows rows;
        for (int row = 0; row < 3; ++row) {
            for (int number : card.rows[size_t(row)])
                rows[size_t(row)].add(number);
        }
        table.append(card.id, rows);
    }
    return table;
}

GameSetup setupWith(const QList<Prize> &prizes)
{
    GameSetup setup;
    setup.prizes = prizes;
    setup.storeSha256 = QStringLiteral("sha");
    return setup;
}

QString awardsText(const QList<Award> &awards)
{
    QStringList lines;
    for (const Award &award : awards) {
        QStringList cards;
        for (const CardWin &win : award.winners)
            cards.append(QStringLiteral("%1/r%2/%3").arg(win.cardId).arg(win.completion.row + 1).arg(win.completion.number));
        lines.append(QStringLiteral("%1@%2(%3):%4").arg(prizeKey(award.prize)).arg(award.extraction)
                         .arg(award.number).arg(cards.join(u',')));
    }
    return lines.join(u' ');
}

// The first extraction at which a card meets a prize, counted the slow way:
// replay the draw and count each row's numbers with plain sets.
int bruteCompletion(const store::Card &card, Prize prize, const QList<int> &draw)
{
    std::set<int> drawn;
    for (int i = 0; i < draw.size(); ++i) {
        drawn.insert(draw.at(i));
        int total = 0;
        int cardNumbers = 0;
        bool rowMet = false;
        for (int row = 0; row < 3; ++row) {
            int inRow = 0;
            for (int column = 0; column < 9; ++column) {
                const int number = card.cells[size_t(row * 9 + column)];
                if (number == 0)
                    continue;
                ++cardNumbers;
                if (drawn.count(number)) {
                    ++inRow;
                    ++total;
                }
            }
            rowMet = rowMet || (prizeRowNumbers(prize) > 0 && inRow >= prizeRowNumbers(prize));
        }
        if (prizeRowNumbers(prize) > 0 ? rowMet : total == cardNumbers)
            return i + 1;
    }
    return 0;
}

} // namespace

class TestGame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void numberMask();
    void drawRefusesAndUndoes();
    void randomPicksAmongRemaining();
    void systemRandomIsBounded();
    void cardRanges_data();
    void cardRanges();
    void prizeOrder_data();
    void prizeOrder();

    void verdictTexts_data();
    void verdictTexts();
    void prizesInOrderAndShared();
    void tombolaSharedTombolinoLater();
    void undoTakesBackItsPrizes();
    void winnersMatchBruteForce_data();
    void winnersMatchBruteForce();

    void gameFileRefusesStore();
    void sessionResumesAndRecords();
    void refusals_data();
    void refusals();
    void changedStoreRefused();
    void survivesKillBetweenNumbers();
    void verbalePdfReadsBack();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_store;
};

void TestGame::initTestCase()
{
    base::fonts::loadApplicationFonts();
}

void TestGame::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    QVERIFY(writeFixtureStore(m_store, fixtureCards()));
}

void TestGame::numberMask()
{
    NumberMask mask;
    for (int number : {1, 64, 65, 90})
        mask.add(number);
    QCOMPARE(mask.count(), 4);
    QVERIFY(mask.contains(64) && mask.contains(65) && !mask.contains(63) && !mask.contains(66));
    QCOMPARE(mask.numbers(), (QList<int>{1, 64, 65, 90}));
    mask.remove(65);
    QCOMPARE(mask.numbers(), (QList<int>{1, 64, 90}));
}

void TestGame::drawRefusesAndUndoes()
{
    Draw draw = drawOf({47, 5});
    QVERIFY_THROWS_EXCEPTION(Failure, draw.add(47, {}));
    QVERIFY_THROWS_EXCEPTION(Failure, draw.add(0, {}));
    QVERIFY_THROWS_EXCEPTION(Failure, draw.add(91, {}));
    QCOMPARE(draw.count(), 2);
    QCOMPARE(draw.positionOf(5), 2);
    QCOMPARE(draw.undo(), 5);
    QCOMPARE(draw.undo(), 47);
    QVERIFY(!draw.contains(47));
    QVERIFY_THROWS_EXCEPTION(Failure, draw.undo());
    draw.add(47, {});
    QCOMPARE(draw.positionOf(47), 1);
}

void TestGame::randomPicksAmongRemaining()
{
    QList<int> all;
    for (int number = 1; number <= 90; ++number)
        all.append(number);
    Draw draw = drawOf(all.mid(0, 88));   // 89 and 90 left
    QList<quint32> bounds;
    auto pick = [&bounds](quint32 wanted) {
        return [&bounds, wanted](quint32 bound) {
            bounds.append(bound);
            return wanted;
        };
    };
    QCOMPARE(draw.randomRemaining(pick(0)), 89);
    QCOMPARE(draw.randomRemaining(pick(1)), 90);
    QCOMPARE(bounds, (QList<quint32>{2, 2}));
    draw.add(89, {});
    draw.add(90, {});
    QVERIFY_THROWS_EXCEPTION(Failure, draw.randomRemaining());
}

void TestGame::systemRandomIsBounded()
{
    // Every value of a small bound comes up, and nothing outside it.
    std::array<int, 7> seen{};
    for (int i = 0; i < 7000; ++i) {
        const quint32 value = Draw::systemUniformBelow(7);
        QVERIFY(value < 7);
        ++seen[value];
    }
    for (int count : seen)
        QVERIFY2(count > 700 && count < 1300, qPrintable(QString::number(count)));
    Draw draw = drawOf({1, 2, 3});
    for (int i = 0; i < 200; ++i) {
        const int number = draw.randomRemaining();
        QVERIFY(number >= 4 && number <= 90);
    }
}

void TestGame::cardRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<QList<int>>("inside");
    QTest::addColumn<QList<int>>("outside");

    QTest::newRow("all") << "tutte" << true << "tutte" << QList<int>{1, 6000, 999999} << QList<int>{};
    QTest::newRow("empty") << "  " << true << "tutte" << QList<int>{1} << QList<int>{};
    QTest::newRow("ranges") << "1-600, 701 - 720;999" << true << "1-600, 701-720, 999"
                            << QList<int>{1, 600, 701, 720, 999} << QList<int>{601, 700, 721, 998, 1000};
    QTest::newRow("backwards") << "600-1" << false << "" << QList<int>{} << QList<int>{};
    QTest::newRow("zero") << "0-5" << false << "" << QList<int>{} << QList<int>{};
    QTest::newRow("words") << "uno-due" << false << "" << QList<int>{} << QList<int>{};
    QTest::newRow("three ends") << "1-2-3" << false << "" << QList<int>{} << QList<int>{};
}

void TestGame::cardRanges()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(Failure, CardRanges::fromText(text));
        return;
    }
    const CardRanges ranges = CardRanges::fromText(text);
    QTEST(ranges.text(), "normalised");
    QFETCH(QList<int>, inside);
    QFETCH(QList<int>, outside);
    for (int card : inside)
        QVERIFY2(ranges.contains(card), qPrintable(QString::number(card)));
    for (int card : outside)
        QVERIFY2(!ranges.contains(card), qPrintable(QString::number(card)));
}

void TestGame::prizeOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("usual") << "ambo, terno, quaterna, cinquina, tombola, tombolino" << true;
    QTest::newRow("chosen order") << "Cinquina,Ambo,Tombola" << true;
    QTest::newRow("tombolino first") << "tombolino, tombola" << false;
    QTest::newRow("tombolino alone") << "ambo, tombolino" << false;
    QTest::newRow("twice") << "ambo, ambo" << false;
    QTest::newRow("unknown") << "ambo, bingo" << false;
}

void TestGame::prizeOrder()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    if (valid)
        QCOMPARE(prizeListText(prizeListFromText(text)), prizeListText(prizeListFromText(text.toLower())));
    else
        QVERIFY_THROWS_EXCEPTION(Failure, prizeListFromText(text));
}

void TestGame::verdictTexts_data()
{
    QTest::addColumn<Prize>("prize");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    // Card 7:  2 12 36 54 85 / 7 25 47 63 71 / 19 38 59 68 88
    const QList<int> filler = {3, 4, 5, 6, 10, 11, 13, 15, 16, 18, 20, 21, 22, 23, 24, 27, 30,
                               31, 32, 34, 35};
    QTest::newRow("cinquina on the 31st number")
        << Prize::Cinquina << (QList<int>{7, 25, 63, 71, 2, 36, 54, 19, 38} + filler + QList<int>{47})
        << true << "Cinquina valida sulla seconda riga, completata con il 47 (estrazione n. 31)";
    QTest::newRow("cinquina missing two")
        << Prize::Cinquina << QList<int>{2, 36, 54, 7, 25, 19} << false << "Non valida: mancano 12 e 85";
    QTest::newRow("ambo")
        << Prize::Ambo << QList<int>{3, 2, 36, 47} << true
        << "Ambo valido sulla prima riga, completato con il 36 (estrazione n. 3)";
    QTest::newRow("ambo with l'")
        << Prize::Ambo << QList<int>{19, 88} << true
        << "Ambo valido sulla terza riga, completato con l'88 (estrazione n. 2)";
    QTest::newRow("ambo counts the earliest row")
        << Prize::Ambo << QList<int>{7, 19, 38, 25} << true
        << "Ambo valido sulla terza riga, completato con il 38 (estrazione n. 3)";
    QTest::newRow("terno one short")
        << Prize::Terno << QList<int>{2, 36, 7} << false
        << "Non valida: alla prima riga manca ancora un numero tra 12, 54 e 85";
    QTest::newRow("quaterna three short")
        << Prize::Quaterna << QList<int>{2, 40} << false
        << "Non valida: alla prima riga mancano ancora 3 numeri tra 12, 36, 54 e 85";
    QTest::newRow("quaterna")
        << Prize::Quaterna << QList<int>{59, 68, 88, 1, 19} << true
        << "Quaterna valida sulla terza riga, completata con il 19 (estrazione n. 5)";
    QTest::newRow("tombola")
        << Prize::Tombola << QList<int>{2, 12, 36, 54, 85, 7, 25, 63, 71, 19, 38, 59, 68, 88, 47} << true
        << "Tombola valida, completata con il 47 (estrazione n. 15)";
    QTest::newRow("tombola missing two")
        << Prize::Tombola << QList<int>{2, 36, 54, 7, 25, 63, 71, 47, 19, 38, 59, 68, 88} << false
        << "Non valida: mancano 12 e 85";
    QTest::newRow("tombola missing one")
        << Prize::Tombola << QList<int>{2, 12, 36, 54, 7, 25, 63, 71, 47, 19, 38, 59, 68, 88} << false
        << "Non valida: manca 85";
}

void TestGame::verdictTexts()
{
    QFETCH(Prize, prize);
    QFETCH(QList<int>, numbers);
    QFETCH(bool, valid);
    const CardTable table = fixtureTable();
    const Verdict verdict = verdictFor(7, table.rows(table.indexOf(7)), prize, drawOf(numbers), 0);
    QTEST(verdict.text, "text");
    QCOMPARE(verdict.isValid(), valid);
    QCOMPARE(verdict.rowSize, (std::array<int, 3>{5, 5, 5}));
}

void TestGame::prizesInOrderAndShared()
{
    Game game(setupWith({Prize::Ambo, Prize::Terno, Prize::Quaterna, Prize::Cinquina, Prize::Tombola,
                         Prize::Tombolino}),
              fixtureTable());
    // Cards 8 and 9 share their middle row: they share every row prize.
    QList<Award> awards;
    for (int number : {9, 26, 41, 65, 80})
        awards += game.add(number, {});
    QCOMPARE(awardsText(awards),
             QStringLiteral("ambo@2(26):8/r2/26,9/r2/26 terno@3(41):8/r2/41,9/r2/41 "
                            "quaterna@4(65):8/r2/65,9/r2/65 cinquina@5(80):8/r2/80,9/r2/80"));
    QCOMPARE(game.currentPrize(), std::optional(Prize::Tombola));
    QVERIFY_THROWS_EXCEPTION(Failure, game.add(80, {}));
    QCOMPARE(game.draw().count(), 5);

    awards.clear();
    for (int number : {17, 29, 44, 58, 90, 2, 12, 36, 54, 85})
        awards += game.add(number, {});
    QCOMPARE(awardsText(awards), QStringLiteral("tombola@15(85):9/r0/85"));
    QCOMPARE(game.tombolaExtraction(), 15);
    QCOMPARE(game.verify(9, Prize::Tombolino, QStringLiteral("sha")).text,
             QStringLiteral("Non valida per il tombolino: questa cartella ha fatto tombola con l'85 (estrazione n. 15)"));

    awards.clear();
    for (int number : {1, 14, 33, 50, 77})
        awards += game.add(number, {});
    QCOMPARE(awardsText(awards), QStringLiteral("tombolino@20(77):8/r0/77"));
    QVERIFY(game.isOver());
    const Verdict tombolino = game.verify(8, Prize::Tombolino, QStringLiteral("sha"));
    QVERIFY(tombolino.isValid());
    QCOMPARE(tombolino.text, QStringLiteral("Tombolino valido, completato con il 77 (estrazione n. 20)"));
}

void TestGame::tombolaSharedTombolinoLater()
{
    Game game(setupWith({Prize::Tombola, Prize::Tombolino}), fixtureTable());
    QList<Award> awards;
    // Cards 8 and 9 both wait only for the 90: they share the tombola, and
    // the tombolino waits for the next card to fill, card 7.
    for (int number : {1, 14, 33, 50, 77, 2, 12, 36, 54, 85, 9, 26, 41, 65, 80, 17, 29, 44, 58, 90})
        awards += game.add(number, {});
    QCOMPARE(awardsText(awards), QStringLiteral("tombola@20(90):8/r0/90,9/r0/90"));
    for (int number : {7, 25, 47, 63, 71, 19, 38, 59, 68, 88})
        awards += game.add(number, {});
    QCOMPARE(awardsText(awards.mid(1)), QStringLiteral("tombolino@30(88):7/r0/88"));
}

void TestGame::undoTakesBackItsPrizes()
{
    Game game(setupWith({Prize::Ambo, Prize::Terno}), fixtureTable());
    game.add(9, {});
    QCOMPARE(game.add(26, {}).size(), 1);
    QCOMPARE(game.currentPrize(), std::optional(Prize::Terno));
    QCOMPARE(game.undo(), 26);
    QVERIFY(game.awards().isEmpty());
    QCOMPARE(game.currentPrize(), std::optional(Prize::Ambo));
    QCOMPARE(awardsText(game.add(2, {})), QString());
    QCOMPARE(awardsText(game.add(12, {})), QStringLiteral("ambo@3(12):7/r1/12,9/r1/12"));
}

void TestGame::winnersMatchBruteForce_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::newRow("seed 1") << quint64(1);
    QTest::newRow("seed 77") << quint64(77);
    QTest::newRow("seed 2026") << quint64(2026);
}

void TestGame::winnersMatchBruteForce()
{
    QFETCH(quint64, seed);
    const QString path = m_folder->filePath(QStringLiteral("grande.prm"));
    const QList<store::Card> cards = store::generateCards(600, seed);
    QVERIFY(store::writeCardStore(path, cards, false));

    QList<int> order;
    for (int number = 1; number <= 90; ++number)
        order.append(number);
    std::mt19937 random{quint32(seed)};
    std::shuffle(order.begin(), order.end(), random);

    const QList<Prize> prizes(std::begin(allPrizes), std::end(allPrizes));
    GameSetup setup = setupWith(prizes);
    Game game(setup, storecards::readCards(path, CardRanges()));
    QCOMPARE(game.cards().size(), 600);
    for (int number : order)
        game.add(number, {});

    // The same rule from completions counted the slow way: each prize goes,
    // no earlier than the one before, to the cards that met it first.
    int previous = 0;
    int tombola = 0;
    QCOMPARE(game.awards().size(), prizes.size());
    for (qsizetype p = 0; p < prizes.size(); ++p) {
        const Prize prize = prizes.at(p);
        QList<int> completions;
        int first = 0;
        for (const store::Card &card : cards) {
            int at = bruteCompletion(card, prize, order);
            if (prize == Prize::Tombolino && at <= tombola)
                at = 0;
            completions.append(at);
            if (at && (!first || at < first))
                first = at;
        }
        const int extraction = std::max(previous, first);
        QList<int> expected;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (completions.at(i) && completions.at(i) <= extraction)
                expected.append(int(i) + 1);
        }
        const Award &award = game.awards().at(p);
        QCOMPARE(award.prize, prize);
        QCOMPARE(award.extraction, extraction);
        QList<int> found;
        for (const CardWin &win : award.winners) {
            found.append(win.cardId);
            QCOMPARE(win.completion.extraction, completions.at(win.cardId - 1));
            QCOMPARE(win.completion.number, order.at(win.completion.extraction - 1));
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
        previous = extraction;
        if (prize == Prize::Tombola)
            tombola = extraction;
    }
}

void TestGame::gameFileRefusesStore()
{
    GameSetup setup = setupWith({Prize::Ambo});
    setup.storePath = m_store;
    QVERIFY_THROWS_EXCEPTION(Failure, Session::start(setup, m_store));
    const QString link = m_folder->filePath(QStringLiteral("collegamento.tombola"));
    QVERIFY(::link(QFile::encodeName(m_store).constData(), QFile::encodeName(link).constData()) == 0);
    QVERIFY_THROWS_EXCEPTION(Failure, Session::start(setup, link));
    const QString symbolic = m_folder->filePath(QStringLiteral("simbolico.tombola"));
    QVERIFY(QFile::link(m_store, symbolic));
    QVERIFY_THROWS_EXCEPTION(Failure, Session::start(setup, symbolic));
    const QString other = m_folder->filePath(QStringLiteral("altro.tombola"));
    QVERIFY(writeFixtureStore(other, {}));
    const QString before = storecards::fileSha256(m_store);
    QVERIFY_THROWS_EXCEPTION(Failure, Session::start(setup, other));
    QCOMPARE(storecards::fileSha256(m_store), before);

    // A card store in WAL mode picked as the game to resume is refused as it
    // is: not even its journal mode is rewritten.
    const QString wal = m_folder->filePath(QStringLiteral("wal.prm"));
    QVERIFY(writeFixtureStore(wal, {}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
        db.setDatabaseName(wal);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wal"));
    const QString walBefore = storecards::fileSha256(wal);
    QVERIFY_THROWS_EXCEPTION(Failure, Session::resume(wal));
    QCOMPARE(storecards::fileSha256(wal), walBefore);
}

void TestGame::sessionResumesAndRecords()
{
    GameSetup setup = setupWith({Prize::Ambo, Prize::Terno, Prize::Cinquina});
    setup.storePath = m_store;
    QString path;
    {
        std::unique_ptr<Session> session = Session::start(setup);
        path = session->file().path();
        QCOMPARE(QFileInfo(path).dir(), QFileInfo(m_store).dir());
        for (int number : {9, 26, 41, 5})
            session->add(number);
        QVERIFY_THROWS_EXCEPTION(Failure, session->add(41));
        QCOMPARE(session->undo(), 5);
        QVERIFY(session->verify(8).isValid() == false);   // cinquina is being played
        QVERIFY(session->verify(8, Prize::Terno).isValid());
        session->setPlaceAndNotes(QStringLiteral("Oratorio"), QStringLiteral("Serata"));
    }
    QCOMPARE(GameFile::unfinishedGames(m_folder->path()), QStringList{path});
    std::unique_ptr<Session> resumed = Session::resume(path);
    QCOMPARE(resumed->game().draw().mask().numbers(), (QList<int>{9, 26, 41}));
    QCOMPARE(awardsText(resumed->game().awards()),
             QStringLiteral("ambo@2(26):8/r2/26,9/r2/26 terno@3(41):8/r2/41,9/r2/41"));
    QCOMPARE(resumed->file().verifications().size(), 2);
    QCOMPARE(resumed->file().place(), QStringLiteral("Oratorio"));
    resumed->add(65);
    resumed->conclude();
    QVERIFY(GameFile::unfinishedGames(m_folder->path()).isEmpty());
    QCOMPARE(Session::resume(path)->game().draw().count(), 4);
}

void TestGame::refusals_data()
{
    QTest::addColumn<QString>("cards");
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("text");
    QTest::newRow("outside the cards in play")
        << "7-8" << 9 << "La cartella 9 non è in gioco (in gioco: 7-8)";
    QTest::newRow("not in the store")
        << "tutte" << 100 << "La cartella 100 non è nell'archivio delle cartelle";
}

void TestGame::refusals()
{
    QFETCH(QString, cards);
    QFETCH(int, card);
    GameSetup setup = setupWith({Prize::Tombola});
    setup.storePath = m_store;
    setup.cards = CardRanges::fromText(cards);
    std::unique_ptr<Session> session = Session::start(setup);
    session->add(9);
    const Verdict verdict = session->verify(card);
    QCOMPARE(verdict.kind, Verdict::Kind::Refused);
    QTEST(verdict.text, "text");
    QCOMPARE(session->file().verifications().last().text, verdict.text);
}

void TestGame::changedStoreRefused()
{
    GameSetup setup = setupWith({Prize::Ambo});
    setup.storePath = m_store;
    std::unique_ptr<Session> session = Session::start(setup);
    const QString path = session->file().path();
    session->add(2);
    QList<FixtureCard> changed = fixtureCards();
    changed[0].rows[0][0] = 3;
    QVERIFY(QFile::remove(m_store));
    QVERIFY(writeFixtureStore(m_store, changed));
    const Verdict verdict = session->verify(7);
    QCOMPARE(verdict.kind, Verdict::Kind::Refused);
    QVERIFY2(verdict.text.contains(QStringLiteral("archivio delle cartelle è cambiato")), qPrintable(verdict.text));
    session.reset();
    QVERIFY_THROWS_EXCEPTION(Failure, Session::resume(path));
}

void TestGame::survivesKillBetweenNumbers()
{
    // A child draws numbers into a game file as fast as it can and says
    // each one once add() returned; it is killed at once, then again after
    // resuming. Every number it reported must be in the file, in order.
    const QString path = m_folder->filePath(QStringLiteral("partita.tombola"));
    QList<int> reported;
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NUMERELLA_GAME_CHILD_STORE"), m_store);
        environment.insert(QStringLiteral("NUMERELLA_GAME_CHILD_FILE"), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QList<int> said;
        while (said.size() < 8 && child.waitForReadyRead(20000)) {
            while (child.canReadLine())
                said.append(child.readLine().trimmed().toInt());
        }
        QVERIFY2(said.size() >= 8, child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        reported += said;

        std::unique_ptr<Session> resumed = Session::resume(path);
        QList<int> inFile;
        for (const DrawnNumber &drawn : resumed->game().draw().numbers())
            inFile.append(drawn.number);
        QVERIFY2(inFile.size() >= reported.size(), qPrintable(QStringLiteral("%1 < %2").arg(inFile.size()).arg(reported.size())));
        QCOMPARE(inFile.mid(0, reported.size()), reported);
        reported = inFile;
    }
    QVERIFY(reported.size() >= 24);
}

void TestGame::verbalePdfReadsBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    GameSetup setup = setupWith({Prize::Ambo, Prize::Cinquina, Prize::Tombola});
    setup.storePath = m_store;
    setup.series = QStringLiteral("B");
    setup.started = QDateTime(QDate(2026, 12, 12), QTime(21, 0));
    std::unique_ptr<Session> session = Session::start(setup);
    const QList<int> numbers = {9, 26, 41, 65, 80, 17, 29, 44, 58, 90, 2, 12, 36, 54, 85};
    for (qsizetype i = 0; i < numbers.size(); ++i)
        session->add(numbers.at(i), setup.started.addSecs(60 * (i + 1)));
    session->verify(9, Prize::Tombola, setup.started.addSecs(1000));
    session->setPlaceAndNotes(QStringLiteral("Sala parrocchiale di San Rocco"),
                              QStringLiteral("Tombola di beneficenza.\nEstrazione a cura del comitato."));

    const auto rows = std::make_shared<const sheets::VerbaleRows>(verbaleData(*session));
    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(rows)();
    run->layoutAll();
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    report::writePdf(*run, report::allPages(*run), file);
    file.close();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    const QStringList expected = {
        QStringLiteral("VERBALE DI ESTRAZIONE"),
        QStringLiteral("Luogo Sala parrocchiale di San Rocco"),
        QStringLiteral("Tombola di beneficenza."),
        QStringLiteral("Estrazione a cura del comitato."),
        QStringLiteral("Archivio delle cartelle Data.prm"),
        storecards::fileSha256(m_store),
        QStringLiteral("tutte, serie B (3 cartelle)"),
        QStringLiteral("15 numeri, dalle 21:01:00 alle 21:15:00"),
        QStringLiteral("1. 9 21:01:00"),
        QStringLiteral("15. 85 21:15:00"),
        QStringLiteral("Ambo con il numero 26 (estrazione n. 2): cartelle 8 (seconda riga), 9 (seconda riga) (premio diviso)"),
        QStringLiteral("Cinquina con il numero 80 (estrazione n. 5)"),
        QStringLiteral("Tombola con il numero 85 (estrazione n. 15): cartella 9"),
        QStringLiteral("cartella 9, tombola: Tombola valida, completata con l'85 (estrazione n. 15)"),
        QStringLiteral("Pagina 1 di 1"),
    };
    for (const QString &line : expected)
        QVERIFY2(read.contains(line), qPrintable(line + QStringLiteral("\n---\n") + read));
    // Numbers in the order drawn.
    QVERIFY(read.indexOf(QStringLiteral("2. 26")) < read.indexOf(QStringLiteral("3. 41")));
}

int main(int argc, char *argv[])
{
    // The child of survivesKillBetweenNumbers: draws numbers into a game
    // file, starting it or resuming it, and reports each once it is written.
    const QByteArray childFile = qgetenv("NUMERELLA_GAME_CHILD_FILE");
    if (!childFile.isEmpty()) {
        QGuiApplication application(argc, argv);
        const QString path = QString::fromLocal8Bit(childFile);
        std::unique_ptr<Session> session;
        if (QFileInfo::exists(path)) {
            session = Session::resume(path);
        } else {
            GameSetup setup;
            setup.storePath = QString::fromLocal8Bit(qgetenv("NUMERELLA_GAME_CHILD_STORE"));
            setup.prizes = {Prize::Tombola};
            session = Session::start(setup, path);
        }
        while (!session->game().draw().isComplete()) {
            const int number = session->game().draw().randomRemaining();
            session->add(number);
            std::printf("%d\n", number);
            std::fflush(stdout);
        }
        // Wait to be killed rather than end with a whole draw.
        for (;;)
            ::pause();
    }
    QGuiApplication application(argc, argv);
    TestGame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_game.moc"
