/*
 * Exercises the tombola engine as a Qt Test suite: the bag of numbers 1 to 90, card ranges and
 * sets, prize plans, awards with shared wins and tie-breaks, verdicts on claimed cards, the
 * Italian wording, the SQLite card store, the game file a session keeps, and the PDF verbale.
 * Helpers in the anonymous namespace build a card table from the fixture's three cards, 7, 8 and
 * 9. They also stamp and play numbers and render awards as compact strings that the tests compare
 * against literal expectations. init() gives every test function a fresh temporary folder holding
 * the fixture store, so no test sees another's files. Two tests replay seeded draws over 600
 * generated cards and check the engine against slow brute-force counts. main() also serves as the
 * child process of the crash test when an environment variable names a game file.
 */
#include "game/draw.h"
#include "game/game.h"
#include "game/gamefile.h"
#include "game/session.h"
#include "game/storecards.h"
#include "game/verbaledata.h"
#include "game/wording.h"
#include "bruteforcegame.h"
#include "gamefixtures.h"
#include "base/failure.h"
#include "base/fonts.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "sheets/verbalesheet.h"
#include "store/cardgenerator.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace game;

namespace {

// The numbers drawn in order, every time at midnight plus the extraction in seconds.
Draw drawOf(const QList<int> &numbers)
{
    Draw draw;
    // Each number is stamped 21:00 plus as many seconds as numbers were drawn before it, because
    // count() is read before add(): the first gets 21:00:00 and the second 21:00:01, so the stamps
    // always rise.
    for (int number : numbers)
        draw.add(number, QDateTime(QDate(2026, 12, 12), QTime(21, 0)).addSecs(draw.count()));
    return draw;
}

// Builds an in-memory CardTable from fixtureCards() by adding each of a card's three rows to the
// matching CardRows slot, so engine tests run without opening the SQLite store.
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

// One award per listed prize, in the order listed, through Plan::ofPrizes. The store hash is the
// fixed string "sha", and the verify() calls below pass the same string back so the store check
// agrees.
GameSetup setupWith(const QList<Prize> &prizes)
{
    GameSetup setup;
    setup.plan = Plan::ofPrizes(prizes);
    setup.storeSha256 = QStringLiteral("sha");
    return setup;
}

// Renders each award as prizeKey@extraction(number):card/rRow/number, winners joined by commas and
// awards by spaces. The row printed is completion.row + 1, so "8/r2/26" means card 8 met the prize
// on its middle row with the 26. Tombola wins print r0 in the expected strings, so their
// completion carries row -1.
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
    // drawn grows by one number per step, so the first i at which the check passes is the earliest
    // extraction. Returning i + 1 makes it 1-based, and 0 means the prize was never met within the
    // draw given.
    std::set<int> drawn;
    for (int i = 0; i < draw.size(); ++i) {
        drawn.insert(draw.at(i));
        int total = 0;
        int cardNumbers = 0;
        bool rowMet = false;
        for (int row = 0; row < 3; ++row) {
            int inRow = 0;
            for (int column = 0; column < 9; ++column) {
                // cells is row-major with nine columns per row; a 0 cell is a blank and does not
                // count toward the card's numbers.
                const int number = card.cells[size_t(row * 9 + column)];
                if (number == 0)
                    continue;
                ++cardNumbers;
                if (drawn.count(number)) {
                    ++inRow;
                    ++total;
                }
            }
            // A positive prizeRowNumbers is how many drawn numbers a single row must hold, and any
            // one row reaching it is enough. Zero marks a whole-card prize, handled on the next
            // check by total == cardNumbers.
            rowMet = rowMet || (prizeRowNumbers(prize) > 0 && inRow >= prizeRowNumbers(prize));
        }
        if (prizeRowNumbers(prize) > 0 ? rowMet : total == cardNumbers)
            return i + 1;
    }
    return 0;
}

// The awards as "title@extraction:cards", a tie-break marked with "*".
QString planAwardsText(const Game &game)
{
    QStringList lines;
    for (const Award &award : game.awards()) {
        QStringList cards;
        for (const CardWin &win : award.winners)
            cards.append(QString::number(win.cardId));
        // awardTitle gives titles such as "Primo ambo" when a line holds several awards, as the
        // expected strings show. Winners appear in the order the award lists them, not re-sorted,
        // so expectations depend on that order.
        lines.append(QStringLiteral("%1@%2:%3%4").arg(awardTitle(award, game.setup().plan), QString::number(award.extraction),
                                                      cards.join(u','), award.byTieBreak ? QStringLiteral("*") : QString()));
    }
    return lines.join(u' ');
}

// Tie-break numbers from a table of card -> number.
TieBreakSource tieNumbers(const QMap<qint64, int> &numbers)
{
    // The lambda captures the map by value, so the source stays usable after the temporary map at
    // the call site is gone. Answers follow request.cards order, which is how the engine pairs
    // numbers with cards. A card missing from the map gets QMap's default, 0.
    return [numbers](const TieBreakRequest &request) {
        QList<int> drawn;
        for (CardId card : request.cards)
            drawn.append(numbers.value(card));
        return drawn;
    };
}

// Builds a Game over the fixture table from plan text, with repeatWins and the sold set put on the
// setup before the Game is made from it. An empty sold text leaves setup.sold unset, which the
// tests treat as every card sold.
Game fixtureGame(const QString &plan, const QString &sold = {}, bool repeat = false)
{
    GameSetup setup;
    setup.plan = Plan::fromText(plan);
    setup.plan.repeatWins = repeat;
    setup.storeSha256 = QStringLiteral("sha");
    if (!sold.isEmpty())
        setup.sold = CardSet::fromText(sold);
    return Game(setup, fixtureTable());
}

void playNumbers(Game &game, const QList<int> &numbers, const TieBreakSource &ties = {})
{
    // Stamps each number like drawOf, at 21:00 plus the draw count in seconds, and forwards the
    // tie-break source. Callers that expect no tie leave it as the empty default.
    for (int number : numbers)
        game.add(number, QDateTime(QDate(2026, 12, 12), QTime(21, 0)).addSecs(game.draw().count()), ties);
}

// A store of the fixture's shape with one card's rows given as cell values,
// for the values a hand-made store may hold.
bool writeRawStore(const QString &path, const QList<QVariantList> &rows, const QString &idType = QStringLiteral("INTEGER"))
{
    // The counter gives every call its own connection name. QSqlDatabase keeps named connections
    // globally, and adding a name already in use replaces the old connection.
    static int stores = 0;
    const QString name = QStringLiteral("raw-store-%1").arg(++stores);
    bool ok = true;
    {
        // The connection lives in an inner scope so that every QSqlDatabase and QSqlQuery copy is
        // destroyed before removeDatabase. Qt needs that to drop the connection without warning
        // about queries still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        // The table is Cartelle, with an ID column of the chosen SQL type and columns Campo1 to
        // Campo27 declared without types. SQLite then keeps each bound value as given, whether
        // integer, text, real or blob, which is what lets the tests plant odd cells.
        QStringList columns{QStringLiteral("ID %1").arg(idType)};
        QStringList marks{QStringLiteral("?")};
        for (int campo = 1; campo <= 27; ++campo) {
            columns.append(QStringLiteral("Campo%1").arg(campo));
            marks.append(QStringLiteral("?"));
        }
        QSqlQuery query(db);
        // ok is chained with &&, so after the first failure no later statement runs and the
        // function returns false.
        ok = ok && query.exec(QStringLiteral("CREATE TABLE Cartelle (%1)").arg(columns.join(u',')));
        for (const QVariantList &row : rows) {
            ok = ok && query.prepare(QStringLiteral("INSERT INTO Cartelle VALUES (%1)").arg(marks.join(u',')));
            // Every row binds 28 values, the ID then 27 cells. A short row is padded with an
            // Int-typed null QVariant, which SQLite stores as NULL.
            for (int i = 0; i < 28; ++i)
                query.addBindValue(i < row.size() ? row.at(i) : QVariant(QMetaType(QMetaType::Int)));
            ok = ok && query.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Card 7 of the fixture as a row of cell values: ID then Campo1 to Campo27.
QVariantList fixtureRow(qint64 id)
{
    // Starts from 28 typed nulls, so the cells not set below are NULL rather than 0.
    QVariantList row(28, QVariant(QMetaType(QMetaType::Int)));
    row[0] = id;
    const FixtureCard card = fixtureCards().first();
    for (int r = 0; r < 3; ++r) {
        for (int number : card.rows[size_t(r)])
            row[1 + r * 9 + fixtureColumn(number)] = number;
    }
    return row;
}

} // namespace

// Each private slot is one Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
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

    void numbersInWords_data();
    void numbersInWords();
    void countsInWords_data();
    void countsInWords();
    void countsWithArticle_data();
    void countsWithArticle();
    void ordinalsWithArticle_data();
    void ordinalsWithArticle();
    void timeSpans_data();
    void timeSpans();
    void cardIds_data();
    void cardIds();
    void cardSets_data();
    void cardSets();
    void planText_data();
    void planText();
    void planWarnings_data();
    void planWarnings();
    void publicCap_data();
    void publicCap();
    void potSplit_data();
    void potSplit();
    void sharesToTheCent_data();
    void sharesToTheCent();

    void awardsOfAPlan_data();
    void awardsOfAPlan();
    void tieBreakAnswersChecked_data();
    void tieBreakAnswersChecked();
    void systemTieBreakDrawsEachNumberOnce();
    void verdictsAgainstTheGame_data();
    void verdictsAgainstTheGame();
    void claimablePrize_data();
    void claimablePrize();
    void whatACardWon_data();
    void whatACardWon();
    void prizeInPlay_data();
    void prizeInPlay();
    void winnersOfPlansMatchBruteForce_data();
    void winnersOfPlansMatchBruteForce();

    void storeDamagedForTheNight_data();
    void storeDamagedForTheNight();
    void cellsThatAreNoNumber_data();
    void cellsThatAreNoNumber();
    void hashingRefusesWhatIsNoFile_data();
    void hashingRefusesWhatIsNoFile();
    void undoOfANumberThatSettledTwoAwards();
    void verificationWithTheStoreMovedAway();
    void sharedTieTakesTheAwardsLeft();
    void verbaleKeepsUndoneNumbersAndVoidsTheirVerdicts();

private:
    // Replaced in init() before every test function. QTemporaryDir removes its folder when
    // destroyed, so each test's files vanish with it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Path of the fixture card store Data.prm inside m_folder. Sessions started with it as
    // storePath put their game file beside it, as sessionResumesAndRecords checks.
    QString m_store;
};

void TestGame::initTestCase()
{
    // Runs once for the whole run, unlike init(), so the fonts are already in place when
    // verbalePdfReadsBack lays out its PDF.
    base::fonts::loadApplicationFonts();
}

void TestGame::init()
{
    // Replacing the unique_ptr destroys the previous test's folder before the new one is made.
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    // A QVERIFY failing here fails the test function about to run, so no test proceeds without a
    // store.
    QVERIFY(writeFixtureStore(m_store, fixtureCards()));
}

void TestGame::numberMask()
{
    NumberMask mask;
    // The numbers include both ends of the bag and the neighbours 64 and 65. The checks that
    // follow look at 63 and 66 on either side of them.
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
    // Drawing 47 again, 0 or 91 throws Failure and leaves the count at 2. positionOf is 1-based,
    // so the 5 is at position 2. undo() removes the last number first and returns it, and throws
    // once the draw is empty; afterwards 47 can be drawn again and is first.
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
    // After 1 to 88, only 89 and 90 are left in the bag.
    Draw draw = drawOf(all.mid(0, 88));   // 89 and 90 left
    QList<quint32> bounds;
    // pick(w) builds a uniform source that records the bound it is asked for and returns w. The
    // test expects the bound to equal the count of remaining numbers, 2, with index 0 giving 89
    // and index 1 giving 90, the remaining numbers in ascending order.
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
    // With all 90 numbers drawn, randomRemaining() with its default source throws Failure.
    QVERIFY_THROWS_EXCEPTION(Failure, draw.randomRemaining());
}

void TestGame::systemRandomIsBounded()
{
    // Every value of a small bound comes up, and nothing outside it.
    std::array<int, 7> seen{};
    // 7000 draws below 7 expect 1000 per value, with a standard deviation of sqrt(7000 × 1/7 ×
    // 6/7) ≈ 29.3. The 700 to 1300 window is about ten deviations wide on each side, so a fair
    // source practically never fails it.
    for (int i = 0; i < 7000; ++i) {
        const quint32 value = Draw::systemUniformBelow(7);
        QVERIFY(value < 7);
        ++seen[value];
    }
    for (int count : seen)
        QVERIFY2(count > 700 && count < 1300, qPrintable(QString::number(count)));
    // With 1, 2 and 3 drawn, each pick must come from 4 to 90; 200 picks also exercise the default
    // system source.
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

    // "tutte" means every card, and blank text normalises to it too. Separators may be commas or
    // semicolons, with spaces allowed around the dash. text() rewrites them as ", " and "a-b", so
    // "701 - 720;999" comes back as "701-720, 999".
    QTest::newRow("all") << "tutte" << true << "tutte" << QList<int>{1, 6000, 999999} << QList<int>{};
    QTest::newRow("empty") << "  " << true << "tutte" << QList<int>{1} << QList<int>{};
    QTest::newRow("ranges") << "1-600, 701 - 720;999" << true << "1-600, 701-720, 999"
                            << QList<int>{1, 600, 701, 720, 999} << QList<int>{601, 700, 721, 998, 1000};
    // A range running backwards, one starting at 0, words in place of digits, or a range with
    // three ends all throw Failure.
    QTest::newRow("backwards") << "600-1" << false << "" << QList<int>{} << QList<int>{};
    QTest::newRow("zero") << "0-5" << false << "" << QList<int>{} << QList<int>{};
    QTest::newRow("words") << "uno-due" << false << "" << QList<int>{} << QList<int>{};
    QTest::newRow("three ends") << "1-2-3" << false << "" << QList<int>{} << QList<int>{};
}

void TestGame::cardRanges()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // For refused text only the throw is checked; the other columns of the row are left unread.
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
    // Any order of known prizes is accepted. The tombolino is refused before the tombola or
    // without it, as are a prize named twice and an unknown name.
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
    // Parsing ignores case: the mixed-case list and its lower-case copy must give the same
    // normalised text.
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
    // The first nine numbers leave every row short, and the 21 filler numbers are not on card 7.
    // That pushes the 47, which completes the middle row 7 25 47 63 71, to extraction 9 + 21 + 1 =
    // 31.
    QTest::newRow("cinquina on the 31st number")
        << Prize::Cinquina << (QList<int>{7, 25, 63, 71, 2, 36, 54, 19, 38} + filler + QList<int>{47})
        << true << "Cinquina valida sulla seconda riga, completata con il 47 (estrazione n. 31)";
    // After 2 36 54 7 25 19, the top row lacks 12 and 85, the middle row three numbers and the
    // bottom row four. The verdict names the row closest to completion.
    QTest::newRow("cinquina missing two")
        << Prize::Cinquina << QList<int>{2, 36, 54, 7, 25, 19} << false << "Non valida: mancano 12 e 85";
    QTest::newRow("ambo")
        << Prize::Ambo << QList<int>{3, 2, 36, 47} << true
        << "Ambo valido sulla prima riga, completato con il 36 (estrazione n. 3)";
    // Numbers read with a leading vowel sound take the elided article, so "l'88" where "il 36"
    // stands above.
    QTest::newRow("ambo with l'")
        << Prize::Ambo << QList<int>{19, 88} << true
        << "Ambo valido sulla terza riga, completato con l'88 (estrazione n. 2)";
    // The bottom row reaches two numbers at extraction 3 with the 38, the middle row only at 4
    // with the 25, so the earliest row is the one reported.
    QTest::newRow("ambo counts the earliest row")
        << Prize::Ambo << QList<int>{7, 19, 38, 25} << true
        << "Ambo valido sulla terza riga, completato con il 38 (estrazione n. 3)";
    // The top row has only the 2 and 36, one short of a terno, and the missing number may be any
    // of the rest.
    QTest::newRow("terno one short")
        << Prize::Terno << QList<int>{2, 36, 7} << false
        << "Non valida: alla prima riga manca ancora un numero tra 12, 54 e 85";
    // The 40 is not on card 7, so the top row holds only the 2 and needs three of its other four
    // numbers.
    QTest::newRow("quaterna three short")
        << Prize::Quaterna << QList<int>{2, 40} << false
        << "Non valida: alla prima riga mancano ancora 3 numeri tra 12, 36, 54 e 85";
    QTest::newRow("quaterna")
        << Prize::Quaterna << QList<int>{59, 68, 88, 1, 19} << true
        << "Quaterna valida sulla terza riga, completata con il 19 (estrazione n. 5)";
    // All 15 numbers of card 7 drawn, the 47 last, give the tombola at extraction 15.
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
    // cardVerdict judges card 7 alone against a bare Draw, with no plan and no other cards.
    // rowSize reports the five numbers in each of its rows.
    const Verdict verdict = cardVerdict(7, table.rows(table.indexOf(7)), prize, drawOf(numbers));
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
    // Each of 9 26 41 65 80 adds one to the middle row shared by cards 8 and 9. From the second
    // number on, each one settles the next prize, from ambo at 2 to cinquina at 5.
    for (int number : {9, 26, 41, 65, 80})
        awards += game.add(number, {}).awards;
    QCOMPARE(awardsText(awards),
             QStringLiteral("ambo@2(26):8/r2/26,9/r2/26 terno@3(41):8/r2/41,9/r2/41 "
                            "quaterna@4(65):8/r2/65,9/r2/65 cinquina@5(80):8/r2/80,9/r2/80"));
    // With the four row prizes gone, the tombola is in play.
    QCOMPARE(game.currentPrize(), std::optional(Prize::Tombola));
    // A repeat of the 80 is refused and the draw stays at five numbers.
    QVERIFY_THROWS_EXCEPTION(Failure, game.add(80, {}));
    QCOMPARE(game.draw().count(), 5);

    awards.clear();
    // These ten fill card 9's bottom row 17 29 44 58 90 and top row 2 12 36 54 85. With its middle
    // row already drawn, all 15 numbers are out at extraction 15, and card 9 alone makes the
    // tombola.
    for (int number : {17, 29, 44, 58, 90, 2, 12, 36, 54, 85})
        awards += game.add(number, {}).awards;
    QCOMPARE(awardsText(awards), QStringLiteral("tombola@15(85):9/r0/85"));
    // A card that already made the tombola cannot claim the tombolino, and the text names where it
    // made it.
    QCOMPARE(game.verify(9, Prize::Tombolino, QStringLiteral("sha")).text,
             QStringLiteral("Non valida per il tombolino: questa cartella ha fatto tombola con l'85 (estrazione n. 15)"));

    awards.clear();
    // Card 8's top row 1 14 33 50 77 is the last it lacks. It fills at extraction 20, which takes
    // the tombolino and ends the game.
    for (int number : {1, 14, 33, 50, 77})
        awards += game.add(number, {}).awards;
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
        awards += game.add(number, {}).awards;
    // The tombola goes on the 90 at extraction 20, shared by cards 8 and 9.
    QCOMPARE(awardsText(awards), QStringLiteral("tombola@20(90):8/r0/90,9/r0/90"));
    for (int number : {7, 25, 47, 63, 71, 19, 38, 59, 68, 88})
        awards += game.add(number, {}).awards;
    // awards.mid(1) skips the tombola already checked. Card 7's top row is already drawn, and its
    // other two rows complete on the 88, the 30th number.
    QCOMPARE(awardsText(awards.mid(1)), QStringLiteral("tombolino@30(88):7/r0/88"));
}

void TestGame::undoTakesBackItsPrizes()
{
    Game game(setupWith({Prize::Ambo, Prize::Terno}), fixtureTable());
    // The 9 and then the 26 give cards 8 and 9 the ambo on their middle row.
    game.add(9, {});
    QCOMPARE(game.add(26, {}).awards.size(), 1);
    QCOMPARE(game.currentPrize(), std::optional(Prize::Terno));
    // undo() returns the withdrawn number and takes back the ambo it settled, so the ambo is in
    // play again.
    QCOMPARE(game.undo().number, 26);
    QVERIFY(game.awards().isEmpty());
    QCOMPARE(game.currentPrize(), std::optional(Prize::Ambo));
    // The 2 settles nothing: with the 26 withdrawn only the 9 is on the middle rows, and the 2 is
    // alone on the top rows.
    QCOMPARE(awardsText(game.add(2, {}).awards), QString());
    // The 12 puts 2 and 12 on the top row of cards 7 and 9, row index 0 printed as r1. That
    // happens at extraction 3, since the withdrawn 26 no longer counts.
    QCOMPARE(awardsText(game.add(12, {}).awards), QStringLiteral("ambo@3(12):7/r1/12,9/r1/12"));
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
    // 600 cards generated from the seed are written as a store. The default CardRanges reads them
    // all, as the size check below confirms.
    const QList<store::Card> cards = store::generateCards(600, seed);
    QVERIFY(store::writeCardStore(path, cards, false));

    QList<int> order;
    for (int number = 1; number <= 90; ++number)
        order.append(number);
    // The draw order is a shuffle of 1 to 90 seeded from the row's seed, so every data row replays
    // the same draw each run.
    std::mt19937 random{quint32(seed)};
    std::shuffle(order.begin(), order.end(), random);

    // One award for each prize, in allPrizes order, with every prize shared by the cards that meet
    // it together.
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
            // A tombolino counts only for a card filled after the tombola's extraction; a card
            // complete by then is ruled out with at = 0.
            if (prize == Prize::Tombolino && at <= tombola)
                at = 0;
            completions.append(at);
            if (at && (!first || at < first))
                first = at;
        }
        // No award comes earlier than the one before it. If the first card meets the terno at 12
        // but the ambo was awarded at 20, the terno is awarded at 20 to every card that had met it
        // by 20.
        const int extraction = std::max(previous, first);
        QList<int> expected;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // Card ids are the generated position plus one, so index i stands for card i + 1.
            if (completions.at(i) && completions.at(i) <= extraction)
                expected.append(int(i) + 1);
        }
        const Award &award = game.awards().at(p);
        QCOMPARE(award.prize, prize);
        QCOMPARE(award.extraction, extraction);
        QList<int> found;
        for (const CardWin &win : award.winners) {
            found.append(win.cardId);
            // A winner's completion must match the slow count. The completion's number must be the
            // one drawn at that extraction, hence the - 1 between the 1-based extraction and the
            // 0-based order list.
            QCOMPARE(win.completion.extraction, completions.at(win.cardId - 1));
            QCOMPARE(win.completion.number, order.at(win.completion.extraction - 1));
        }
        std::sort(found.begin(), found.end());
        QCOMPARE(found, expected);
        previous = extraction;
        // Remembered for the tombolino rule above, since the tombola always precedes it in
        // allPrizes order.
        if (prize == Prize::Tombola)
            tombola = extraction;
    }
}

void TestGame::gameFileRefusesStore()
{
    GameSetup setup = setupWith({Prize::Ambo});
    setup.storePath = m_store;
    // Using the card store itself as the game file is refused, as is a hard link made with ::link
    // to the same inode, and a symbolic link to it.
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
    // A different file holding a valid card store is refused too, and the fixture store's hash is
    // unchanged afterwards.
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
        // finish() and the end of the scope release every handle before removeDatabase drops the
        // connection.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wal"));
    // The hashes before and after show that the refused resume left every byte of the file as it
    // was.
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
        // With no path given, start() creates the game file in the store's folder, which the next
        // lines compare.
        std::unique_ptr<Session> session = Session::start(setup);
        path = session->file().path();
        QCOMPARE(QFileInfo(path).dir(), QFileInfo(m_store).dir());
        for (int number : {9, 26, 41, 5})
            session->add(number);
        // The 41 is already drawn, so a second add throws.
        QVERIFY_THROWS_EXCEPTION(Failure, session->add(41));
        QCOMPARE(session->undo().number, 5);
        // Unnamed, the prize checked is the terno the last number gave, not
        // the cinquina now in play.
        QVERIFY(session->verify(8).isValid());
        QVERIFY(!session->verify(8, Prize::Cinquina).isValid());
        // Leaving the scope destroys the session without conclude(), so its file is reported as an
        // unfinished game in the folder.
        session->setPlaceAndNotes(QStringLiteral("Oratorio"), QStringLiteral("Serata"));
    }
    QCOMPARE(GameFile::unfinishedGames(m_folder->path()), QStringList{path});
    std::unique_ptr<Session> resumed = Session::resume(path);
    // After the undo, only 9, 26 and 41 are in the resumed draw.
    QCOMPARE(resumed->game().draw().mask().numbers(), (QList<int>{9, 26, 41}));
    QCOMPARE(awardsText(resumed->game().awards()),
             QStringLiteral("ambo@2(26):8/r2/26,9/r2/26 terno@3(41):8/r2/41,9/r2/41"));
    // Both earlier verifications were written to the file, the invalid one included, together with
    // the place set before closing.
    QCOMPARE(resumed->file().verifications().size(), 2);
    QCOMPARE(resumed->file().place(), QStringLiteral("Oratorio"));
    resumed->add(65);
    // conclude() marks the game finished: the file leaves the unfinished list, yet can still be
    // resumed and read, holding its four numbers.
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
    // The session's cards come from the row's ranges; verify() below names no prize.
    std::unique_ptr<Session> session = Session::start(setup);
    session->add(9);
    const Verdict verdict = session->verify(card);
    // A card outside the ranges in play, or absent from the store, is refused outright rather than
    // judged invalid. The refusal is still written to the file as its latest verification.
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
    // Card 7's 2 becomes a 3, so the rewritten store no longer hashes to the value the session
    // started with.
    changed[0].rows[0][0] = 3;
    QVERIFY(QFile::remove(m_store));
    QVERIFY(writeFixtureStore(m_store, changed));
    const Verdict verdict = session->verify(7);
    QCOMPARE(verdict.kind, Verdict::Kind::Refused);
    QVERIFY2(verdict.text.contains(QStringLiteral("archivio delle cartelle è cambiato")), qPrintable(verdict.text));
    // Resetting the session closes it; resuming against the changed store must then throw.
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
        // The child finds the store and game file paths in environment variables; main() runs the
        // drawing loop whenever the file variable is set.
        environment.insert(QStringLiteral("NUMERELLA_GAME_CHILD_STORE"), m_store);
        environment.insert(QStringLiteral("NUMERELLA_GAME_CHILD_FILE"), path);
        child.setProcessEnvironment(environment);
        // The child is this same test binary started with no arguments.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QList<int> said;
        // Reads lines until eight numbers are reported, or until 20 seconds pass with no output.
        while (said.size() < 8 && child.waitForReadyRead(20000)) {
            while (child.canReadLine())
                said.append(child.readLine().trimmed().toInt());
        }
        QVERIFY2(said.size() >= 8, child.readAllStandardError().constData());
        // On Unix kill() sends SIGKILL, so the child gets no chance to flush or close the game
        // file, and the exit status must be CrashExit.
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        reported += said;

        std::unique_ptr<Session> resumed = Session::resume(path);
        QList<int> inFile;
        for (const DrawnNumber &drawn : resumed->game().draw().numbers())
            inFile.append(drawn.number);
        // The file may hold numbers the child wrote but died before reporting, so it may be
        // longer. Its start must equal everything reported so far, in order.
        QVERIFY2(inFile.size() >= reported.size(), qPrintable(QStringLiteral("%1 < %2").arg(inFile.size()).arg(reported.size())));
        QCOMPARE(inFile.mid(0, reported.size()), reported);
        // The file's numbers become the baseline, so the next round's reports are compared after
        // everything already stored.
        reported = inFile;
    }
    // Three rounds of at least eight reported numbers give at least 24.
    QVERIFY(reported.size() >= 24);
}

void TestGame::verbalePdfReadsBack()
{
    // Skipped where the pdftotext tool is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF back");
    GameSetup setup = setupWith({Prize::Ambo, Prize::Cinquina, Prize::Tombola});
    setup.storePath = m_store;
    setup.series = QStringLiteral("B");
    setup.started = QDateTime(QDate(2026, 12, 12), QTime(21, 0));
    std::unique_ptr<Session> session = Session::start(setup);
    const QList<int> numbers = {9, 26, 41, 65, 80, 17, 29, 44, 58, 90, 2, 12, 36, 54, 85};
    // Each number is stamped one minute after the start, the 1st at 21:01:00 and the 15th at
    // 21:15:00, as the expected lines read.
    for (qsizetype i = 0; i < numbers.size(); ++i)
        session->add(numbers.at(i), setup.started.addSecs(60 * (i + 1)));
    // A recorded verification of card 9's tombola, which the verbale lists among its checks.
    session->verify(9, Prize::Tombola, setup.started.addSecs(1000));
    session->setPlaceAndNotes(QStringLiteral("Sala parrocchiale di San Rocco"),
                              QStringLiteral("Tombola di beneficenza.\nEstrazione a cura del comitato."));

    // verbaleData gathers the session's record and VerbaleRows shapes it into the rows the sheet
    // lays out.
    const auto rows = std::make_shared<const sheets::VerbaleRows>(verbaleData(*session));
    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    // verbaleSheetRuns returns a factory; calling it makes one run, which is laid out in full
    // before all of its pages are written.
    const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(rows)();
    run->layoutAll();
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    report::writePdf(*run, report::allPages(*run), file);
    file.close();

    QProcess text;
    // -layout keeps each table row on one line and "-" sends the text to standard output.
    // simplified() then folds whitespace, so the expected lines match whatever spacing the layout
    // used.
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

void TestGame::numbersInWords_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("withArticle");
    QTest::addColumn<QString>("alreadyDrawn");

    // Italian elides the article before a vowel sound: 1 (uno), 8 (otto), 11 (undici) and 80 to 89
    // (ottanta...) take l', the others il.
    QTest::newRow("1") << 1 << "l'1" << "L'1 è già stato estratto (estrazione n. 1)";
    QTest::newRow("2") << 2 << "il 2" << "Il 2 è già stato estratto (estrazione n. 1)";
    QTest::newRow("8") << 8 << "l'8" << "L'8 è già stato estratto (estrazione n. 1)";
    QTest::newRow("11") << 11 << "l'11" << "L'11 è già stato estratto (estrazione n. 1)";
    QTest::newRow("18") << 18 << "il 18" << "Il 18 è già stato estratto (estrazione n. 1)";
    QTest::newRow("79") << 79 << "il 79" << "Il 79 è già stato estratto (estrazione n. 1)";
    for (int number = 80; number <= 89; ++number) {
        const QString text = QStringLiteral("l'%1").arg(number);
        // addRow names each generated row after its number.
        QTest::addRow("%d", number) << number << text
                                    << QStringLiteral("L'%1 è già stato estratto (estrazione n. 1)").arg(number);
    }
    QTest::newRow("90") << 90 << "il 90" << "Il 90 è già stato estratto (estrazione n. 1)";
}

void TestGame::numbersInWords()
{
    QFETCH(int, number);
    QTEST(numberWithArticle(number), "withArticle");
    // Drawing the same number twice must throw, and the message opens with the capitalised article
    // form, such as "L'8".
    Draw draw = drawOf({number});
    try {
        draw.add(number, {});
        QFAIL("a number drawn twice was taken");
    } catch (const Failure &failure) {
        QTEST(failure.message(), "alreadyDrawn");
    }
}

void TestGame::countsInWords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("cards");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("verbaleSummary");

    // Zero has its own wording, one takes the singular and more the plural. The verbale summary
    // also gives the time, or the span of times.
    QTest::newRow("0") << 0 << "nessuna cartella" << "nessun numero estratto" << "nessun numero";
    QTest::newRow("1") << 1 << "1 cartella" << "1 numero estratto" << "1 numero, alle 21:00:00";
    QTest::newRow("2") << 2 << "2 cartelle" << "2 numeri estratti" << "2 numeri, dalle 21:00:00 alle 21:01:00";
}

void TestGame::countsInWords()
{
    QFETCH(int, count);
    QTEST(countText(count, QStringLiteral("cartella"), QStringLiteral("cartelle"), QStringLiteral("nessuna cartella")), "cards");
    QTEST(countText(count, QStringLiteral("numero estratto"), QStringLiteral("numeri estratti"),
                    QStringLiteral("nessun numero estratto")),
          "numbers");
    // The verbale says how many numbers were drawn in the same words.
    VerbaleData data;
    // Numbers stamped a minute apart from 21:00, so two of them span 21:00:00 to 21:01:00.
    for (int i = 0; i < count; ++i)
        data.numbers.append({i + 1, QDateTime(QDate(2026, 12, 12), QTime(21, i))});
    const sheets::VerbaleRows rows(data);
    QString summary;
    // Finds the row whose Voce is "Numeri estratti" and keeps its Testo; an empty draw that
    // produced no such row would leave the summary empty.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.text(row, rows.fieldIndex(QStringLiteral("Voce"))) == u"Numeri estratti")
            summary = rows.text(row, rows.fieldIndex(QStringLiteral("Testo")));
    }
    QFETCH(QString, verbaleSummary);
    QCOMPARE(summary, verbaleSummary);
}

void TestGame::countsWithArticle_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Prize>("prize");
    QTest::addColumn<QString>("text");

    // Masculine counts take i, or gli before a vowel sound (8, 11, 80, 800); feminine counts take
    // le.
    QTest::newRow("2 ambi") << 2 << Prize::Ambo << "i 2 ambi";
    QTest::newRow("3 terni") << 3 << Prize::Terno << "i 3 terni";
    QTest::newRow("8 terni") << 8 << Prize::Terno << "gli 8 terni";
    QTest::newRow("11 terni") << 11 << Prize::Terno << "gli 11 terni";
    QTest::newRow("18 tombolini") << 18 << Prize::Tombolino << "i 18 tombolini";
    QTest::newRow("80 ambi") << 80 << Prize::Ambo << "gli 80 ambi";
    QTest::newRow("800 ambi") << 800 << Prize::Ambo << "gli 800 ambi";
    QTest::newRow("3 cinquine") << 3 << Prize::Cinquina << "le 3 cinquine";
    QTest::newRow("8 quaterne") << 8 << Prize::Quaterna << "le 8 quaterne";
}

void TestGame::countsWithArticle()
{
    QFETCH(int, count);
    QFETCH(Prize, prize);
    QTEST(prizeCountWithArticle(prize, count), "text");
}

void TestGame::ordinalsWithArticle_data()
{
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<bool>("feminine");
    QTest::addColumn<QString>("text");

    // Ordinals up to 10 are spelled out and from 11 on take digits with º or ª. Elision follows
    // the same vowel rule as for numbers: l'ottavo, l'11º, l'81ª.
    QTest::newRow("primo") << 1 << false << "il primo";
    QTest::newRow("prima") << 1 << true << "la prima";
    QTest::newRow("secondo") << 2 << false << "il secondo";
    QTest::newRow("ottavo") << 8 << false << "l'ottavo";
    QTest::newRow("ottava") << 8 << true << "l'ottava";
    QTest::newRow("decima") << 10 << true << "la decima";
    QTest::newRow("11º") << 11 << false << "l'11º";
    QTest::newRow("11ª") << 11 << true << "l'11ª";
    QTest::newRow("12º") << 12 << false << "il 12º";
    QTest::newRow("81ª") << 81 << true << "l'81ª";
    QTest::newRow("90º") << 90 << false << "il 90º";
}

void TestGame::ordinalsWithArticle()
{
    QFETCH(int, ordinal);
    QFETCH(bool, feminine);
    QTEST(ordinalWithArticle(ordinal, feminine), "text");
}

void TestGame::timeSpans_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("text");

    // A single moment reads "alle"; two different times read "dalle ... alle".
    QTest::newRow("one moment") << "08:54:25" << "08:54:25" << "alle 08:54:25";
    QTest::newRow("two moments") << "08:54:25" << "10:02:11" << "dalle 08:54:25 alle 10:02:11";
}

void TestGame::timeSpans()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QTEST(timeSpanText(first, last), "text");
}

void TestGame::cardIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("id");   // 0: refused

    // Ids up to 18 digits parse as 64-bit values. Nineteen digits, zero, a sign, a leading blank,
    // an exponent and empty text are all refused.
    QTest::newRow("small") << "12" << qint64(12);
    QTest::newRow("past 32 bits") << "4294967301" << qint64(4294967301);
    QTest::newRow("past 31 bits") << "2147483653" << qint64(2147483653);
    QTest::newRow("18 digits") << "999999999999999999" << qint64(999999999999999999);
    QTest::newRow("19 digits") << "1000000000000000000" << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("sign") << "+12" << qint64(0);
    QTest::newRow("minus") << "-12" << qint64(0);
    QTest::newRow("blank before") << " 12" << qint64(0);
    QTest::newRow("exponent") << "1e1" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestGame::cardIds()
{
    QFETCH(QString, text);
    QFETCH(qint64, id);
    // value_or(0) maps a refused id to the 0 the data rows use for refusal.
    QCOMPARE(cardIdFromText(text).value_or(0), id);
    if (id == 0)
        return;
    // A range of big numbers never takes in the small one they would fold onto.
    const CardRanges ranges = CardRanges::fromText(text);
    QVERIFY(ranges.contains(id));
    // folded keeps the low 32 bits as a signed value. 4294967301 = 2^32 + 5 folds to 5, and
    // 2147483653 = 2^31 + 5 folds to -2147483643; neither may fall inside the range parsed from
    // the big id.
    const CardId folded = qint32(quint32(quint64(id)));
    QVERIFY(folded == id || !ranges.contains(folded));
}

void TestGame::cardSets_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("united");
    QTest::addColumn<QString>("without");
    QTest::addColumn<QString>("common");
    QTest::addColumn<qint64>("count");   // of a

    // "nessuna" is the text of the empty set. Adjacent ranges merge, so 1-10 united with 11-20
    // reads 1-20.
    QTest::newRow("apart") << "1-10" << "21-30" << "1-10, 21-30" << "1-10" << "nessuna" << qint64(10);
    QTest::newRow("touching merge") << "1-10" << "11-20" << "1-20" << "1-10" << "nessuna" << qint64(10);
    QTest::newRow("hole") << "1-600" << "101-200" << "1-600" << "1-100, 201-600" << "101-200" << qint64(600);
    // Ranges may arrive unordered: 1-10 and 50-80 count 10 + 31 = 41 cards. Removing 5-60 leaves
    // 1-4 and 61-80, and the common part is 5-10 and 50-60.
    QTest::newRow("overlap, unordered") << "50-80, 1-10" << "5-60" << "1-80" << "1-4, 61-80" << "5-10, 50-60" << qint64(41);
    QTest::newRow("single cards") << "3, 5, 4" << "4" << "3-5" << "3, 5" << "4" << qint64(3);
    QTest::newRow("empty") << "nessuna" << "1-5" << "1-5" << "nessuna" << "nessuna" << qint64(0);
}

void TestGame::cardSets()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    const CardSet first = CardSet::fromText(a);
    const CardSet second = CardSet::fromText(b);
    QTEST(first.united(second).text(), "united");
    QTEST(first.without(second).text(), "without");
    QTEST(first.intersected(second).text(), "common");
    QTEST(first.count(), "count");
    const CardSet left = first.without(second);
    // Every range left by without() lies wholly inside the first set and touches nothing of the
    // second.
    for (const CardRange &range : left.ranges()) {
        QVERIFY(first.contains(range.first) && !second.contains(range.first));
        QVERIFY(first.containsAll(range) && !second.intersects(range));
    }
}

void TestGame::planText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");   // empty: refused

    // A plan lists prizes with an optional count before the name and an optional tie rule after
    // it. Plurals and any case are accepted. "divisa" is dropped from the normalised text while
    // "spareggio" is kept.
    QTest::newRow("counts") << "ambo, 2 terno, 3 cinquina, tombola, tombolino"
                            << "ambo, 2 terno, 3 cinquina, tombola, tombolino";
    QTest::newRow("plurals and case") << "Ambo, 2 Terni, 3 CINQUINE" << "ambo, 2 terno, 3 cinquina";
    QTest::newRow("tie rules") << "2 terni spareggio, cinquina divisa" << "2 terno spareggio, cinquina";
    QTest::newRow("old list") << "ambo,terno,cinquina" << "ambo, terno, cinquina";
    // Empty items, counts of 0 or 1000, a count after the name, a repeated prize, the tombolino
    // before the tombola, and unknown prizes or rules all throw.
    QTest::newRow("empty item") << "ambo,, terno" << "";
    QTest::newRow("trailing comma") << "ambo, terno," << "";
    QTest::newRow("empty") << "  " << "";
    QTest::newRow("zero awards") << "0 ambo" << "";
    QTest::newRow("too many awards") << "1000 ambo" << "";
    QTest::newRow("count after") << "ambo 2" << "";
    QTest::newRow("same prize twice") << "ambo, terno, ambo" << "";
    QTest::newRow("tombolino first") << "tombolino, tombola" << "";
    QTest::newRow("unknown prize") << "2 bingo" << "";
    QTest::newRow("unknown rule") << "ambo a sorte" << "";
}

void TestGame::planText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    if (normalised.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(Failure, Plan::fromText(text));
        return;
    }
    const Plan plan = Plan::fromText(text);
    QCOMPARE(plan.text(), normalised);
    // The normalised text must parse back to an equal plan.
    QCOMPARE(Plan::fromText(plan.text()), plan);
}

void TestGame::planWarnings_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("usual order") << "ambo, 2 terno, 3 cinquina, tombola, tombolino" << QStringList{};
    // A row prize placed after a higher one gets a warning that it enters play already met and
    // goes to the cards that met it first. There is one warning per such prize, in plan order.
    QTest::newRow("cinquina before ambo")
        << "cinquina, ambo, tombola"
        << QStringList{"L'ambo viene dopo la cinquina: entrerà in gioco già raggiunto e andrà alle cartelle "
                       "che l'hanno raggiunto per prime."};
    QTest::newRow("tombola before quaterna")
        << "ambo, tombola, quaterna"
        << QStringList{"La quaterna viene dopo la tombola: entrerà in gioco già raggiunta e andrà alle cartelle "
                       "che l'hanno raggiunta per prime."};
    QTest::newRow("two lower ones") << "tombola, terno, ambo" << QStringList{
        "Il terno viene dopo la tombola: entrerà in gioco già raggiunto e andrà alle cartelle che l'hanno raggiunto per prime.",
        "L'ambo viene dopo la tombola: entrerà in gioco già raggiunto e andrà alle cartelle che l'hanno raggiunto per prime."};
}

void TestGame::planWarnings()
{
    QFETCH(QString, plan);
    QTEST(Plan::fromText(plan).warnings(), "warnings");
}

void TestGame::publicCap_data()
{
    QTest::addColumn<qint64>("valueCents");   // of each of 3 cinquine and a tombola
    QTest::addColumn<QString>("warning");

    QTest::newRow("below") << qint64(300000) << "";
    // 1291142 / 4 is 322785 in integer division, so the four awards total 1291140 cents, within
    // the 12,911.42 euro limit.
    QTest::newRow("exactly the cap") << qint64(1291142 / 4 + 0) << "";
    // 4 × 325000 = 1300000 cents, 13,000.00 euro, which exceeds the 1291142-cent limit by 8858
    // cents, the 88.58 euro in the warning.
    QTest::newRow("above") << qint64(325000)
                           << "Il valore dei premi, 13.000,00 euro, supera di 88,58 euro il limite di 12.911,42 euro "
                              "di una tombola pubblica";
}

void TestGame::publicCap()
{
    QFETCH(qint64, valueCents);
    QFETCH(QString, warning);
    Plan plan = Plan::fromText(QStringLiteral("3 cinquina, tombola"));
    // valueCents is per award: the "3 cinquina" line counts three times and the tombola once, so
    // the total is four times the value.
    for (PlanLine &line : plan.lines)
        line.valueCents = valueCents;
    QCOMPARE(plan.totalValueCents(), valueCents * 4);
    QCOMPARE(plan.publicCapWarning().value_or(QString()), warning);
}

void TestGame::potSplit_data()
{
    QTest::addColumn<qint64>("potCents");
    QTest::addColumn<QList<int>>("shares");
    QTest::addColumn<QList<qint64>>("amounts");   // empty: refused

    // Shares are in hundredths of a percent and must add to 10000.
    QTest::newRow("even") << qint64(10000) << QList<int>{5000, 5000} << QList<qint64>{5000, 5000};
    // 6000 × 1000 / 10000 = 600 and so on up to 6000 × 3000 / 10000 = 1800, all exact.
    QTest::newRow("usual family split")
        << qint64(6000) << QList<int>{1000, 1500, 2000, 2500, 3000} << QList<qint64>{600, 900, 1200, 1500, 1800};
    // 100 cents in thirds: the cent left over goes to the later line.
    QTest::newRow("thirds") << qint64(100) << QList<int>{3333, 3333, 3334} << QList<qint64>{33, 33, 34};
    // A single cent between two halves goes to the later line.
    QTest::newRow("a cent each way") << qint64(1) << QList<int>{5000, 5000} << QList<qint64>{0, 1};
    // 999 × 1250 / 10000 = 124.875 twice and 999 × 7500 / 10000 = 749.25. The floors 124, 124 and
    // 749 add to 997, so the two cents left go to the largest remainders, the .875s, giving 125,
    // 125 and 749.
    QTest::newRow("largest remainder")
        << qint64(999) << QList<int>{1250, 1250, 7500} << QList<qint64>{125, 125, 749};
    QTest::newRow("no pot") << qint64(0) << QList<int>{5000, 5000} << QList<qint64>{0, 0};
    // Shares that do not add to 10000, or that include a negative share even when the sum is
    // 10000, throw Failure.
    QTest::newRow("not 100%") << qint64(1000) << QList<int>{5000, 4000} << QList<qint64>{};
    QTest::newRow("negative share") << qint64(1000) << QList<int>{11000, -1000} << QList<qint64>{};
}

void TestGame::potSplit()
{
    QFETCH(qint64, potCents);
    QFETCH(QList<int>, shares);
    QFETCH(QList<qint64>, amounts);
    if (amounts.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(Failure, splitPot(potCents, shares));
        return;
    }
    const QList<qint64> split = splitPot(potCents, shares);
    QCOMPARE(split, amounts);
    // Whatever the rounding, the amounts add back to exactly the pot.
    QCOMPARE(std::accumulate(split.cbegin(), split.cend(), qint64(0)), potCents);
}

void TestGame::sharesToTheCent_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("parts");
    QTest::addColumn<qint64>("each");
    QTest::addColumn<qint64>("remainder");

    // splitAmong gives the equal share and the cents left over: 1000 in 3 is 333 each with 1 left
    // over, and 2 in 3 is 0 each with 2 left over.
    QTest::newRow("even") << qint64(3000) << 3 << qint64(1000) << qint64(0);
    QTest::newRow("a cent over") << qint64(1000) << 3 << qint64(333) << qint64(1);
    QTest::newRow("more parts than cents") << qint64(2) << 3 << qint64(0) << qint64(2);
    QTest::newRow("one") << qint64(1999) << 1 << qint64(1999) << qint64(0);
}

void TestGame::sharesToTheCent()
{
    QFETCH(qint64, cents);
    QFETCH(int, parts);
    const Share share = splitAmong(cents, parts);
    QTEST(share.eachCents, "each");
    QTEST(share.remainderCents, "remainder");
    // eachCents × parts + remainderCents must always give back the amount split.
    QCOMPARE(share.eachCents * parts + share.remainderCents, cents);
}

void TestGame::awardsOfAPlan_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("sold");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("awards");

    // Cards 8 and 9 share their middle row 9 26 41 65 80; card 9's top row
    // is card 7's, 2 12 36 54 85.
    QTest::newRow("as many cards as awards")
        << "2 ambo" << false << "" << QList<int>{9, 26} << "Primo ambo@2:8 Secondo ambo@2:9";
    // A single ambo met by two cards at once is shared between them.
    QTest::newRow("shared") << "ambo" << false << "" << QList<int>{9, 26} << "Ambo@2:8,9";
    // With "spareggio" the tie goes to the higher tie number, card 9's 45 against card 8's 20, and
    // "*" marks the award.
    QTest::newRow("broken by the tie-break") << "ambo spareggio" << false << "" << QList<int>{9, 26} << "Ambo@2:9*";
    // After 8 and 9 take two ambi, card 7 makes the third with 2 and 12 at extraction 4. Card 9
    // has those numbers too, on its top row, but without repeatWins it cannot win the line again.
    QTest::newRow("next award to another card")
        << "3 ambo" << false << "" << QList<int>{9, 26, 2, 12} << "Primo ambo@2:8 Secondo ambo@2:9 Terzo ambo@4:7";
    // With repeatWins, card 9's top row counts as a new row, so it shares the third ambo with card
    // 7.
    QTest::newRow("repeated with a new row")
        << "3 ambo" << true << "" << QList<int>{9, 26, 2, 12}
        << "Primo ambo@2:8 Secondo ambo@2:9 Terzo ambo@4:7,9";
    // Cards 7 and 9 meet the ambo on 2 and 12 and take both awards. Card 8's ambo at 4 finds none
    // left, and no row reaches a terno.
    QTest::newRow("two cards, two awards, then the next line")
        << "2 ambo, terno" << false << "" << QList<int>{2, 12, 9, 26} << "Primo ambo@2:7 Secondo ambo@2:9";
    // The ambo is met at extraction 2 but enters play only when the cinquina is settled at 5. It
    // is then awarded at 5 to the cards that met it.
    QTest::newRow("category in play already met")
        << "cinquina, ambo" << false << "" << QList<int>{9, 26, 41, 65, 80} << "Cinquina@5:8,9 Ambo@5:8,9";
    // Cards 8 and 9 met the ambo at 2, card 7 only at 4, so the ambo settled at 7 goes to the
    // first to meet it, 8 and 9.
    QTest::newRow("already met, first met wins")
        << "cinquina, ambo" << false << "" << QList<int>{9, 26, 2, 12, 41, 65, 80}
        << "Cinquina@7:8,9 Ambo@7:8,9";
    // Cards 8 and 9 met the terno together at 3, so when it enters play at 5 the tie rule applies
    // and card 9 wins it.
    QTest::newRow("one number, two categories")
        << "cinquina, terno spareggio" << false << "" << QList<int>{9, 26, 41, 65, 80} << "Cinquina@5:8,9 Terno@5:9*";
    // Only cards 7 and 8 are sold, so card 9 is void and card 8 takes the ambo alone.
    QTest::newRow("void cards win nothing") << "ambo" << false << "7-8" << QList<int>{9, 26} << "Ambo@2:8";
    // Cards 8 and 9 fill together on the 90 and take one tombola each; the tombolino waits for
    // card 7 at extraction 30.
    QTest::newRow("two tombole on one number")
        << "2 tombola, tombolino" << false << ""
        << QList<int>{1, 14, 33, 50, 77, 2, 12, 36, 54, 85, 9, 26, 41, 65, 80, 17, 29, 44, 58, 90, 7, 25, 47, 63, 71, 19, 38, 59, 68, 88}
        << "Prima tombola@20:8 Seconda tombola@20:9 Tombolino@30:7";
}

void TestGame::awardsOfAPlan()
{
    QFETCH(QString, plan);
    QFETCH(bool, repeat);
    QFETCH(QString, sold);
    QFETCH(QList<int>, numbers);
    Game game = fixtureGame(plan, sold, repeat);
    // The higher number wins a tie-break: card 9 here.
    playNumbers(game, numbers, tieNumbers({{7, 10}, {8, 20}, {9, 45}}));
    QTEST(planAwardsText(game), "awards");
    // Taking every number back withdraws every award and tie-break.
    while (game.draw().count() > 0)
        game.undo();
    QVERIFY(game.awards().isEmpty() && game.tieBreaks().isEmpty());
    // With every number withdrawn, play returns to the plan's first line.
    QCOMPARE(game.lineInPlay(), 0);
}

void TestGame::tieBreakAnswersChecked_data()
{
    QTest::addColumn<QList<int>>("answer");   // for cards 8 and 9

    // Every answer is wrong for the two tied cards: too few or too many numbers, a repeat, or a
    // number outside 1 to 90.
    QTest::newRow("too few") << QList<int>{45};
    QTest::newRow("too many") << QList<int>{45, 12, 3};
    QTest::newRow("the same number twice") << QList<int>{45, 45};
    QTest::newRow("zero") << QList<int>{0, 45};
    QTest::newRow("past the bag") << QList<int>{91, 45};
}

void TestGame::tieBreakAnswersChecked()
{
    QFETCH(QList<int>, answer);
    Game game = fixtureGame(QStringLiteral("ambo spareggio"));
    playNumbers(game, {9});
    QList<TieBreakRequest> asked;
    const TieBreakSource source = [&](const TieBreakRequest &request) {
        asked.append(request);
        return answer;
    };
    // The bad answer makes add(26) throw after the source was asked.
    QVERIFY_THROWS_EXCEPTION(Failure, game.add(26, {}, source));
    // Nothing of the number stays: it can be drawn again, with an answer that holds.
    QCOMPARE(game.draw().count(), 1);
    QVERIFY(game.awards().isEmpty() && game.tieBreaks().isEmpty());
    QCOMPARE(asked.size(), 1);
    // The request lists the tied cards in ascending id, and its title names the prize and the
    // cards.
    QCOMPARE(asked.first().cards, (QList<CardId>{8, 9}));
    QCOMPARE(asked.first().title(), QStringLiteral("Spareggio per l'ambo tra le cartelle 8 e 9"));
    // With 70 for card 8 and 12 for card 9, card 8 wins. The numbers are stored in request order
    // with the winner's id.
    game.add(26, {}, tieNumbers({{8, 70}, {9, 12}}));
    QCOMPARE(planAwardsText(game), QStringLiteral("Ambo@2:8*"));
    QCOMPARE(game.tieBreaks().first().numbers, (QList<int>{70, 12}));
    QCOMPARE(game.tieBreaks().first().winners, (QList<CardId>{8}));
}

void TestGame::systemTieBreakDrawsEachNumberOnce()
{
    TieBreakRequest request;
    // With 90 cards, the tie numbers must be a permutation of 1 to 90.
    for (CardId card = 1; card <= 90; ++card)
        request.cards.append(card);
    const QList<int> numbers = systemTieBreak(request);
    QList<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QList<int> all(90);
    std::iota(all.begin(), all.end(), 1);
    QCOMPARE(sorted, all);
    // More cards than numbers in the bag: the numbers go on past 90, still once each.
    request.cards.append(91);
    // With 91 cards and highest raised to 91, the numbers run from 1 to 91, all 91 different.
    request.highest = 91;
    const QList<int> past = systemTieBreak(request);
    QCOMPARE(QSet<int>(past.cbegin(), past.cend()).size(), 91);
    QVERIFY(std::all_of(past.cbegin(), past.cend(), [](int number) { return number >= 1 && number <= 91; }));
}

void TestGame::verdictsAgainstTheGame_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("sold");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<qint64>("card");
    QTest::addColumn<Prize>("prize");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    const QList<int> middleRows = {9, 26, 41, 65, 80};
    const QList<int> card7Middle = {7, 25, 47, 63, 71};
    // Card 7's middle row completes at extraction 10, long after cards 8 and 9 took the single
    // cinquina at 5, so the claim is late.
    QTest::newRow("late claim")
        << "ambo, terno, quaterna, cinquina" << "" << middleRows + card7Middle << qint64(7) << Prize::Cinquina
        << false << "Non valida: la cinquina è già stata vinta dalle cartelle 8 e 9 all'estrazione n. 5";
    QTest::newRow("shared and valid")
        << "ambo, terno, quaterna, cinquina" << "" << middleRows + card7Middle << qint64(8) << Prize::Cinquina << true
        << "Cinquina valida sulla seconda riga, completata con l'80 (estrazione n. 5), divisa con la cartella 9";
    // With both cinquine gone to cards 8 and 9, the refusal lists each award with its ordinal.
    QTest::newRow("every award gone")
        << "2 cinquina" << "" << middleRows + card7Middle << qint64(7) << Prize::Cinquina << false
        << "Non valida: le 2 cinquine sono già state vinte: la prima dalla cartella 8 all'estrazione n. 5; "
           "la seconda dalla cartella 9 all'estrazione n. 5";
    QTest::newRow("second award named")
        << "2 cinquina" << "" << middleRows << qint64(9) << Prize::Cinquina << true
        << "Seconda cinquina valida sulla seconda riga, completata con l'80 (estrazione n. 5)";
    // Tie numbers come from the call in verdictsAgainstTheGame: 10 for card 7, 20 for card 8 and
    // 45 for card 9.
    QTest::newRow("tie-break won")
        << "cinquina spareggio" << "" << middleRows << qint64(9) << Prize::Cinquina << true
        << "Cinquina valida sulla seconda riga, completata con l'80 (estrazione n. 5), vinta allo spareggio con il 45";
    QTest::newRow("tie-break lost")
        << "cinquina spareggio" << "" << middleRows << qint64(8) << Prize::Cinquina << false
        << "Non valida: spareggio perso all'estrazione n. 5, questa cartella ha avuto il 20 (il 45 alla cartella 9)";
    // The ambo at 2 is a tie between 8 and 9 won by 9. Cards 7 and 9 then share the terno on 2 12
    // 36 at extraction 5, before card 8's 9 26 41 at 6.
    QTest::newRow("tie-break lost on another line")
        << "ambo spareggio, terno" << "" << QList<int>{9, 26, 2, 12, 36, 41} << qint64(8) << Prize::Terno << false
        << "Non valida: il terno è già stato vinto dalle cartelle 7 e 9 all'estrazione n. 5";
    QTest::newRow("every award gone, masculine")
        << "2 ambo" << "" << QList<int>{9, 26, 2, 12} << qint64(7) << Prize::Ambo << false
        << "Non valida: i 2 ambi sono già stati vinti: il primo dalla cartella 8 all'estrazione n. 2; "
           "il secondo dalla cartella 9 all'estrazione n. 2";
    // Only two of the three ambi are made by 8 and 9, so the terno is not in play even though card
    // 8 has met it with 9 26 41.
    QTest::newRow("met, not yet in play")
        << "3 ambo, terno" << "" << QList<int>{9, 26, 41} << qint64(8) << Prize::Terno << false
        << "Non valida: il terno non è ancora in gioco: si gioca l'ambo";
    QTest::newRow("not met, not yet in play")
        << "3 ambo, terno" << "" << QList<int>{9, 26} << qint64(8) << Prize::Terno << false
        << "Non valida: alla seconda riga manca ancora un numero tra 41, 65 e 80 (il terno non è ancora in gioco: "
           "si gioca l'ambo)";
    // Only 7 and 8 are sold, so card 9's claim is void.
    QTest::newRow("void card") << "ambo" << "7-8" << QList<int>{9, 26} << qint64(9) << Prize::Ambo << false
                               << "Non valida: cartella non venduta (annullata alla chiusura delle vendite)";
    QTest::newRow("prize not in the plan") << "ambo" << "" << QList<int>{9, 26} << qint64(8) << Prize::Tombola << false
                                           << "Non valida: la tombola non è tra i premi di questa partita";
}

void TestGame::verdictsAgainstTheGame()
{
    QFETCH(QString, plan);
    QFETCH(QString, sold);
    QFETCH(QList<int>, numbers);
    QFETCH(qint64, card);
    QFETCH(Prize, prize);
    Game game = fixtureGame(plan, sold);
    playNumbers(game, numbers, tieNumbers({{7, 10}, {8, 20}, {9, 45}}));
    const Verdict verdict = game.verify(card, prize, QStringLiteral("sha"));
    QTEST(verdict.text, "text");
    QTEST(verdict.isValid(), "valid");
    // Every verdict here judges the claim, whether valid or not; none is refused outright.
    QCOMPARE(verdict.kind == Verdict::Kind::Refused, false);
}

void TestGame::claimablePrize_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<Prize>("claimable");

    // Before any number the first line is claimable, and it stays so while in play.
    QTest::newRow("before any number") << "ambo, terno, cinquina" << QList<int>{} << Prize::Ambo;
    QTest::newRow("in play") << "ambo, terno, cinquina" << QList<int>{9} << Prize::Ambo;
    // Right after the ambo is awarded it stays claimable; the next number moves the claim on to
    // the terno.
    QTest::newRow("just awarded") << "ambo, terno, cinquina" << QList<int>{9, 26} << Prize::Ambo;
    QTest::newRow("next number moves on") << "ambo, terno, cinquina" << QList<int>{9, 26, 2} << Prize::Terno;
    // Cinquina and ambo both settle on the 80, and the one settled last, the ambo, is claimable.
    QTest::newRow("last of two settled") << "cinquina, ambo" << QList<int>{9, 26, 41, 65, 80} << Prize::Ambo;
    // Once every award is made, the last line stays claimable even after further numbers.
    QTest::newRow("all awarded, then a number") << "ambo" << QList<int>{9, 26, 2} << Prize::Ambo;
    QTest::newRow("all awarded, then a number: the last line")
        << "ambo, terno" << QList<int>{9, 26, 41, 2} << Prize::Terno;
}

void TestGame::claimablePrize()
{
    QFETCH(QString, plan);
    QFETCH(QList<int>, numbers);
    Game game = fixtureGame(plan);
    playNumbers(game, numbers);
    // value() would throw if nothing were claimable; every row expects a prize.
    QTEST(game.claimablePrize().value(), "claimable");
}

void TestGame::whatACardWon_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<qint64>("card");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("prizes");   // won, in the order made
    QTest::addColumn<QString>("text");

    const QList<int> middleRows = {9, 26, 41, 65, 80};
    const QList<int> cards8And9 = {2, 12, 36, 54, 85, 1, 14, 33, 50, 77, 9, 26, 41, 65, 80, 17, 29, 44, 58, 90};
    // Cards 7 and 9 make the ambo on the 12; card 8 the cinquina on the 77,
    // and the ambo then goes to those that made it first.
    QTest::newRow("cinquina won, ambo to others")
        << "cinquina, ambo, tombola" << QList<int>{2, 12, 1, 14, 33, 50, 77} << qint64(8) << true << "cinquina"
        << "Cinquina valida sulla prima riga, completata con il 77 (estrazione n. 7)";
    QTest::newRow("ambo won with the cinquina's number")
        << "cinquina, ambo, tombola" << QList<int>{2, 12, 1, 14, 33, 50, 77} << qint64(9) << true << "ambo"
        << "Ambo valido sulla prima riga, completato con il 12 (estrazione n. 2), diviso con la cartella 7";
    // Everything settles on the 80. The cinquina is shared at 5 and card 8 loses the ambo tie, 20
    // against 45. The terno and quaterna are shared, and the prizes appear in the order the awards
    // were made, not by completion.
    QTest::newRow("one number, several prizes, a tie lost")
        << "cinquina, ambo spareggio, terno, quaterna" << middleRows << qint64(8) << true << "cinquina, terno, quaterna"
        << "Cinquina valida sulla seconda riga, completata con l'80 (estrazione n. 5), divisa con la cartella 9; "
           "Terno valido sulla seconda riga, completato con il 41 (estrazione n. 3), diviso con la cartella 9; "
           "Quaterna valida sulla seconda riga, completata con il 65 (estrazione n. 4), divisa con la cartella 9";
    // cards8And9 fills cards 8 and 9 together on the 90; card 9 wins the tombola tie with 45.
    QTest::newRow("tombola tie won")
        << "tombola spareggio, tombolino" << cards8And9 << qint64(9) << true << "tombola"
        << "Tombola valida, completata con il 90 (estrazione n. 20), vinta allo spareggio con il 45";
    // Card 8 lost the tombola tie, and its completion on that same 90 takes the tombolino.
    QTest::newRow("tombola tie lost, tombolino won")
        << "tombola spareggio, tombolino" << cards8And9 << qint64(8) << true << "tombolino"
        << "Tombolino valido, completato con il 90 (estrazione n. 20)";
    // With 9, 26 and 2 drawn, card 7 has only the 2 on its top row, two short of a terno. The text
    // also names the last award made.
    QTest::newRow("nothing won, a prize in play")
        << "ambo, terno" << QList<int>{9, 26, 2} << qint64(7) << false << ""
        << "Non valida per il terno: alla prima riga mancano ancora 2 numeri tra 12, 36, 54 e 85; "
           "l'ultimo premio, l'ambo, è stato vinto dalle cartelle 8 e 9 all'estrazione n. 2";
    // Card 7 has none of its numbers, so it needs two from its top row. The last award made was
    // the second ambo, with the third still in play.
    QTest::newRow("nothing won, an award of a longer line last")
        << "3 ambo" << QList<int>{9, 26} << qint64(7) << false << ""
        << "Non valida per l'ambo: alla prima riga mancano ancora 2 numeri tra 2, 12, 36, 54 e 85; "
           "l'ultimo premio, il secondo ambo, è stato vinto dalla cartella 9 all'estrazione n. 2";
    QTest::newRow("nothing won, every award made")
        << "ambo" << QList<int>{9, 26} << qint64(7) << false << ""
        << "Non valida: l'ultimo premio, l'ambo, è stato vinto dalle cartelle 8 e 9 all'estrazione n. 2";
    QTest::newRow("nothing won, nothing made yet")
        << "ambo" << QList<int>{9} << qint64(8) << false << ""
        << "Non valida per l'ambo: alla seconda riga manca ancora un numero tra 26, 41, 65 e 80";
}

void TestGame::whatACardWon()
{
    QFETCH(QString, plan);
    QFETCH(QList<int>, numbers);
    QFETCH(qint64, card);
    QFETCH(bool, valid);
    Game game = fixtureGame(plan);
    playNumbers(game, numbers, tieNumbers({{7, 10}, {8, 20}, {9, 45}}));
    // std::nullopt asks what the card won rather than checking one named prize.
    const Verdict verdict = game.verify(card, std::nullopt, QStringLiteral("sha"));
    QTEST(verdict.text, "text");
    QCOMPARE(verdict.isValid(), valid);
    QTEST(prizeListText(verdict.prizes), "prizes");
    // The verdict's prize is the first won, or the one in play.
    const Prize first = verdict.prizes.isEmpty() ? game.currentPrize().value_or(game.claimablePrize().value())
                                                 : verdict.prizes.first();
    QCOMPARE(verdict.prize, first);
    // Each award named is one the card won.
    for (int index : verdict.awards) {
        const QList<CardWin> &winners = game.awards().at(index).winners;
        QVERIFY(std::any_of(winners.cbegin(), winners.cend(), [card](const CardWin &win) { return win.cardId == card; }));
    }
    // A valid verdict names at least one award the card won; an invalid one names none.
    QCOMPARE(verdict.awards.isEmpty(), !valid);
}

void TestGame::prizeInPlay_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("text");

    // A line of one award shows only the prize. A line of several shows which one is in play: the
    // first of 3 before any terno, the third after two have gone.
    QTest::newRow("single award") << "ambo, 3 terno" << QList<int>{} << "Ambo";
    QTest::newRow("first of three") << "ambo, 3 terno" << QList<int>{9, 26} << "Terno, il primo di 3";
    QTest::newRow("third of three") << "ambo, 3 terno" << QList<int>{9, 26, 41} << "Terno, il terzo di 3";
    QTest::newRow("feminine") << "2 cinquina" << QList<int>{} << "Cinquina, la prima di 2";
    // When the game is over, nothing is in play and the text is empty.
    QTest::newRow("over") << "ambo" << QList<int>{9, 26} << "";
}

void TestGame::prizeInPlay()
{
    QFETCH(QString, plan);
    QFETCH(QList<int>, numbers);
    Game game = fixtureGame(plan);
    playNumbers(game, numbers);
    QTEST(game.prizeInPlayText(), "text");
}

void TestGame::winnersOfPlansMatchBruteForce_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("sold");
    QTest::addColumn<bool>("ties");   // the row must see a tie broken by a draw
    QTest::addColumn<QString>("inPlay");
    QTest::addColumn<bool>("manyTaken");   // the row must see a shared tie take several awards

    // Seeds differ per row, so each row gets its own cards and its own draw.
    QTest::newRow("public plan, shared")
        << quint64(5) << "ambo, 2 terno, 3 quaterna, 3 cinquina, 3 tombola, tombolino" << false << "" << false << "tutte"
        << false;
    QTest::newRow("public plan, ties broken")
        << quint64(6) << "2 ambo spareggio, 2 terno spareggio, 3 cinquina spareggio, 2 tombola spareggio, tombolino spareggio"
        << false << "" << true << "tutte" << false;
    // repeatWins with only cards 1 to 20 in play, so some card should win the same line twice.
    QTest::newRow("repeated awards")
        << quint64(7) << "10 ambo spareggio, 10 terno, 5 cinquina, 2 tombola" << true << "" << true << "1-20" << false;
    QTest::newRow("surprising order")
        << quint64(8) << "cinquina, 3 ambo spareggio, 2 terno, tombola" << false << "" << true << "tutte" << false;
    // Cards 101 to 600 are in play, and those among them not sold, 151 to 300 and 334 to 499, must
    // win nothing.
    QTest::newRow("cards sold")
        << quint64(9) << "ambo, 2 terno, 3 cinquina spareggio, 2 tombola, tombolino" << false << "1-150, 301-333, 500-600"
        << false << "101-600" << false;
    QTest::newRow("shared ties taking several awards")
        << quint64(10) << "3 ambo, 4 terno, 5 quaterna, 2 cinquina, 2 tombola, tombolino" << false << "" << false
        << "tutte" << true;
}

void TestGame::winnersOfPlansMatchBruteForce()
{
    QFETCH(quint64, seed);
    QFETCH(QString, plan);
    QFETCH(bool, repeat);
    QFETCH(QString, sold);
    QFETCH(bool, ties);
    QFETCH(QString, inPlay);
    QFETCH(bool, manyTaken);
    const QList<store::Card> generated = store::generateCards(600, seed);
    const QString path = m_folder->filePath(QStringLiteral("grande.prm"));
    QVERIFY(store::writeCardStore(path, generated, false));

    QList<int> order(90);
    std::iota(order.begin(), order.end(), 1);
    std::mt19937 random{quint32(seed)};
    std::shuffle(order.begin(), order.end(), random);

    // Tie-break numbers as a function of the tie alone: each card's rank in
    // an order drawn from the seed, the extraction and the line.
    const auto numbersFor = [seed](int extraction, int line, const QList<qint64> &cards) {
        QList<std::pair<quint32, int>> keyed;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // Each card's key comes from a fresh generator seeded by seed, extraction, line and
            // card id. A card's rank thus depends only on the tie, so the engine and brute::play
            // get the same numbers whatever order they ask in.
            std::mt19937 mix{quint32(seed * 1000003 + quint64(extraction) * 7919 + quint64(line) * 104729 + quint64(cards.at(i)))};
            keyed.append({mix(), int(i)});
        }
        std::sort(keyed.begin(), keyed.end());
        QList<int> numbers(cards.size());
        // The top rank gets max(90, card count) and each later rank one less: three cards get 90,
        // 89 and 88, and 120 cards get 120 down to 1.
        const int highest = std::max(90, int(cards.size()));
        for (qsizetype rank = 0; rank < keyed.size(); ++rank)
            numbers[keyed.at(rank).second] = highest - int(rank);
        return numbers;
    };

    GameSetup setup;
    setup.plan = Plan::fromText(plan);
    setup.plan.repeatWins = repeat;
    if (!sold.isEmpty())
        setup.sold = CardSet::fromText(sold);
    setup.cards = CardRanges::fromText(inPlay);
    // Only the cards in play are read from the store, which is how the engine sees the same cards
    // as the brute force below.
    Game game(setup, storecards::readCards(path, setup.cards));
    int requests = 0;
    const TieBreakSource source = [&](const TieBreakRequest &request) {
        ++requests;
        return numbersFor(request.extraction, request.line, request.cards);
    };
    for (int number : order)
        game.add(number, {}, source);

    QList<brute::Card> cards;
    for (qsizetype i = 0; i < generated.size(); ++i) {
        // The brute force gets the cards in play with a sold flag; an unset sold set means every
        // card is sold.
        if (setup.cards.contains(i + 1))
            cards.append({qint64(i + 1), generated.at(i), !setup.sold || setup.sold->contains(i + 1)});
    }
    const brute::Result expected = brute::play(cards, setup.plan, order, numbersFor);

    QCOMPARE(game.awards().size(), expected.awards.size());
    for (qsizetype i = 0; i < expected.awards.size(); ++i) {
        const Award &award = game.awards().at(i);
        const brute::Award &want = expected.awards.at(i);
        const QByteArray where = QByteArray::number(i);
        // The assertion message is the award's index, so a failure points to the award that
        // differs.
        QVERIFY2(award.line == want.line && award.ordinal == want.ordinal && award.count == want.count
                     && award.extraction == want.extraction && award.byTieBreak == want.byTieBreak,
                 where.constData());
        QCOMPARE(award.winners.size(), want.cards.size());
        for (qsizetype w = 0; w < want.cards.size(); ++w) {
            QCOMPARE(award.winners.at(w).cardId, want.cards.at(w));
            QCOMPARE(award.winners.at(w).completion.extraction, want.completions.at(w));
            QCOMPARE(award.winners.at(w).completion.row, want.rows.at(w));
            QCOMPARE(award.winners.at(w).completion.number, order.at(want.completions.at(w) - 1));
        }
    }
    // Each line's awards made, a shared tie counting every award it took.
    QCOMPARE(expected.made.size(), setup.plan.lines.size());
    for (qsizetype line = 0; line < setup.plan.lines.size(); ++line)
        QCOMPARE(game.awardsMade(int(line)), expected.made.at(line));
    QCOMPARE(game.tieBreaks().size(), expected.ties.size());
    // The engine asked exactly once per tie it recorded.
    QCOMPARE(requests, expected.ties.size());
    for (qsizetype i = 0; i < expected.ties.size(); ++i) {
        QCOMPARE(game.tieBreaks().at(i).cards, expected.ties.at(i).cards);
        QCOMPARE(game.tieBreaks().at(i).winners, expected.ties.at(i).winners);
    }
    // Each row tests what it names only if the draw brings it about.
    if (ties)
        QVERIFY(!game.tieBreaks().isEmpty());
    if (manyTaken) {
        QVERIFY(std::any_of(game.awards().cbegin(), game.awards().cend(),
                            [](const Award &award) { return award.count > 1; }));
    }
    if (repeat) {
        // A (line, card) pair seen twice means a card won the same line more than once.
        QSet<QPair<int, CardId>> seen;
        bool repeated = false;
        for (const Award &award : game.awards()) {
            for (const CardWin &win : award.winners) {
                repeated = repeated || seen.contains({award.line, win.cardId});
                seen.insert({award.line, win.cardId});
            }
        }
        QVERIFY(repeated);
    }
    if (setup.sold) {
        // No winner may be a card outside the sold set.
        const auto voidWinner = std::any_of(game.awards().cbegin(), game.awards().cend(), [&setup](const Award &award) {
            return std::any_of(award.winners.cbegin(), award.winners.cend(),
                               [&setup](const CardWin &win) { return !setup.sold->contains(win.cardId); });
        });
        QVERIFY(!voidWinner);
    }
}

void TestGame::sharedTieTakesTheAwardsLeft()
{
    // Card 4 takes the first ambo; cards 1, 2 and 3 then meet it together
    // on the 6 with two awards left: shared, the one award takes both.
    CardTable table;
    // Card 4 has 1 2 30 40 70. Cards 1 to 3 share 5 and 6 and differ in 20 + id and 80 + id, so
    // the 5 and 6 give all three an ambo at the fourth extraction.
    for (CardId id : {1, 2, 3, 4}) {
        CardRows rows;
        for (int number : id == 4 ? QList<int>{1, 2, 30, 40, 70} : QList<int>{5, 6, 20 + int(id), 50, 80 + int(id)})
            rows[0].add(number);
        table.append(id, rows);
    }
    GameSetup setup;
    setup.plan = Plan::fromText(QStringLiteral("3 ambo"));
    setup.storeSha256 = QStringLiteral("sha");
    Game game(setup, table);
    playNumbers(game, {1, 2, 5, 6});
    QCOMPARE(planAwardsText(game), QStringLiteral("Primo ambo@2:4 Secondo e terzo ambo@4:1,2,3"));
    // The shared award counts two awards, the second and the third ambo.
    QCOMPARE(game.awards().last().count, 2);
    // The game is over once the last two ambi are taken together.
    QVERIFY(game.isOver());
    QCOMPARE(game.verify(2, Prize::Ambo, QStringLiteral("sha")).text,
             QStringLiteral("Ambo valido sulla prima riga, completato con il 6 (estrazione n. 4): il secondo e il terzo "
                            "ambo sono divisi tra le cartelle 1, 2 e 3"));
}

void TestGame::storeDamagedForTheNight_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("idType");
    QTest::addColumn<QString>("inPlay");
    QTest::addColumn<QString>("refusal");   // empty: read

    QTest::newRow("repeated card number")
        << QList<QVariantList>{fixtureRow(5), fixtureRow(5)} << "INTEGER" << "tutte" << "la cartella 5 compare più di una volta";
    // A duplicate among cards not in play still refuses the whole store.
    QTest::newRow("repeated outside the cards in play")
        << QList<QVariantList>{fixtureRow(5), fixtureRow(6), fixtureRow(6)} << "INTEGER" << "5"
        << "la cartella 6 compare più di una volta";
    // A TEXT id column lets the word "abc" stand where a card number should be.
    QVariantList text = fixtureRow(1);
    text[0] = QStringLiteral("abc");
    QTest::newRow("card number as a word") << QList<QVariantList>{text} << "TEXT" << "tutte"
                                           << "la riga 1 non ha un numero di cartella valido";
    // Card number 0 in the second row is refused like a negative one.
    QVariantList zero = fixtureRow(0);
    QTest::newRow("card number 0") << QList<QVariantList>{fixtureRow(1), zero} << "INTEGER" << "tutte"
                                   << "la riga 2 non ha un numero di cartella valido";
    QTest::newRow("negative card number") << QList<QVariantList>{fixtureRow(-3)} << "INTEGER" << "tutte"
                                          << "la riga 1 non ha un numero di cartella valido";
    // 4294967301 folds to 5 in 32 bits and 2147483653 to a negative number. Stored beside card 5,
    // all three must still load as distinct cards.
    QTest::newRow("64-bit numbers kept apart")
        << QList<QVariantList>{fixtureRow(4294967301), fixtureRow(5), fixtureRow(2147483653)} << "INTEGER" << "tutte" << "";
    QVariantList digits = fixtureRow(1);
    digits[0] = QStringLiteral("12");
    // The text "12" in a TEXT id column is read as card 12.
    QTest::newRow("digits as text") << QList<QVariantList>{digits} << "TEXT" << "12" << "";
}

void TestGame::storeDamagedForTheNight()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, idType);
    QFETCH(QString, inPlay);
    QFETCH(QString, refusal);
    const QString path = m_folder->filePath(QStringLiteral("grezzo.prm"));
    QVERIFY(writeRawStore(path, rows, idType));
    if (!refusal.isEmpty()) {
        try {
            storecards::readCards(path, CardRanges::fromText(inPlay));
            QFAIL("a store damaged for the night was read");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(refusal), qPrintable(failure.message()));
        }
        return;
    }
    const CardTable table = storecards::readCards(path, CardRanges::fromText(inPlay));
    QCOMPARE(table.size(), rows.size());
    for (const QVariantList &row : rows) {
        // toString().toLongLong() reads the id whether it was bound as an integer or as text.
        const CardId id = row.first().toString().toLongLong();
        QVERIFY2(table.indexOf(id) >= 0, qPrintable(QString::number(id)));
        QCOMPARE(table.id(table.indexOf(id)), id);
    }
}

void TestGame::cellsThatAreNoNumber_data()
{
    QTest::addColumn<QVariant>("cell");      // in place of card 7's 2
    QTest::addColumn<QString>("shown");      // empty: a number

    // Text "2", text "02" and the real 2.0 count as the number 2. "1e1", numbers outside 1 to 90,
    // fractions, infinity, a leading blank, the text "2.0" and a blob do not.
    QTest::newRow("the text 2") << QVariant(QStringLiteral("2")) << "";
    QTest::newRow("the text 02") << QVariant(QStringLiteral("02")) << "";
    QTest::newRow("the real 2.0") << QVariant(2.0) << "";
    QTest::newRow("1e1 is not 10") << QVariant(QStringLiteral("1e1")) << "1e1";
    QTest::newRow("91") << QVariant(91) << "91";
    QTest::newRow("0") << QVariant(0) << "0";
    QTest::newRow("-1") << QVariant(-1) << "-1";
    QTest::newRow("3.5") << QVariant(3.5) << "3.5";
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << "inf";
    QTest::newRow("1e+308") << QVariant(1e308) << "1e+308";
    QTest::newRow("blank before") << QVariant(QStringLiteral(" 2")) << " 2";
    QTest::newRow("text 2.0") << QVariant(QStringLiteral("2.0")) << "2.0";
    // A blob is shown in the refusal as "dati binari", not as its bytes.
    QTest::newRow("blob") << QVariant(QByteArray("\x02", 1)) << "dati binari";
}

void TestGame::cellsThatAreNoNumber()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, shown);
    QVariantList seven = fixtureRow(7);
    // Index 1 is Campo1, the cell of card 7's 2, as the data column notes.
    seven[1] = cell;
    QList<QVariantList> rows{seven};
    // The other fixture cards are written cell by cell, the same way fixtureRow does.
    for (const FixtureCard &card : fixtureCards().mid(1)) {
        QVariantList row(28, QVariant(QMetaType(QMetaType::Int)));
        row[0] = card.id;
        for (int r = 0; r < 3; ++r) {
            for (int number : card.rows[size_t(r)])
                row[1 + r * 9 + fixtureColumn(number)] = number;
        }
        rows.append(row);
    }
    const QString path = m_folder->filePath(QStringLiteral("grezzo.prm"));
    QVERIFY(writeRawStore(path, rows));
    GameSetup setup;
    setup.plan = Plan::fromText(QStringLiteral("ambo"));
    setup.storeSha256 = QStringLiteral("sha");
    Game game(setup, storecards::readCards(path, CardRanges()));
    // The 2 and 12 give cards 7 and 9 the ambo on their shared top row, provided card 7's changed
    // cell still reads as a 2.
    playNumbers(game, {2, 12});
    const Verdict verdict = game.verify(7, Prize::Ambo, QStringLiteral("sha"));
    if (shown.isEmpty()) {
        QVERIFY2(verdict.isValid(), qPrintable(verdict.text));
        // unplayableCards lists the cards with a cell that did not read as a number; here there
        // are none.
        QVERIFY(game.unplayableCards().isEmpty());
        QCOMPARE(planAwardsText(game), QStringLiteral("Ambo@2:7,9"));
        return;
    }
    // Refused with the cell as printed, and the card wins nothing: card 9,
    // whose top row is card 7's, takes the ambo alone.
    QCOMPARE(verdict.kind, Verdict::Kind::Refused);
    QCOMPARE(verdict.text, QStringLiteral("Verifica impossibile: la cartella 7 ha sulla prima riga una casella con \"%1\", "
                                          "che non è un numero da 1 a 90").arg(shown));
    QCOMPARE(game.unplayableCards(), QList<CardId>{7});
    QCOMPARE(planAwardsText(game), QStringLiteral("Ambo@2:9"));
}

void TestGame::hashingRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing") << "missing";
}

void TestGame::hashingRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QString path = m_folder->filePath(kind);
    // mkfifo makes a named pipe, /dev/zero is a device, and mkdir makes a folder. For "missing"
    // the path is left absent.
    if (kind == u"pipe")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (kind == u"device")
        path = QStringLiteral("/dev/zero");
    else if (kind == u"folder")
        QVERIFY(QDir(m_folder->path()).mkdir(kind));
    // A pipe nobody writes to, or an endless device, would hold a plain
    // read for ever; the test's own time limit catches such a hang.
    QVERIFY_THROWS_EXCEPTION(Failure, storecards::fileSha256(path));
}

void TestGame::undoOfANumberThatSettledTwoAwards()
{
    GameSetup setup = setupWith({Prize::Cinquina, Prize::Ambo});
    setup.storePath = m_store;
    std::unique_ptr<Session> session = Session::start(setup);
    const QString path = session->file().path();
    Settlement settled;
    // The 80 settles the cinquina and, with it, the ambo met back at the 26, so the last
    // settlement holds two awards.
    for (int number : {9, 26, 41, 65, 80})
        settled = session->add(number);
    QCOMPARE(settled.awards.size(), 2);
    const Withdrawal withdrawn = session->undo();
    QCOMPARE(withdrawn.number, 80);
    // The withdrawal returns exactly the awards the 80 had settled.
    QCOMPARE(withdrawn.awards, settled.awards);
    QVERIFY(session->game().awards().isEmpty());
    QCOMPARE(session->game().currentPrize(), std::optional(Prize::Cinquina));
    // Resetting the session closes the game file before it is opened directly below.
    session.reset();

    // The file holds neither award any more, only the undo.
    const GameFile file = GameFile::open(path);
    QVERIFY(file.awards().isEmpty());
    QCOMPARE(file.numbers().size(), 4);
    QCOMPARE(file.undos().size(), 1);
    QCOMPARE(file.undos().first().number, 80);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(path);
        // The connection is read-only, so the check cannot alter the file it inspects.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The Premi table must have no rows left after the undo.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM Premi")) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    std::unique_ptr<Session> resumed = Session::resume(path);
    QVERIFY(resumed->game().awards().isEmpty());
    // Drawing the 80 again after resuming settles the same two awards as before.
    QCOMPARE(resumed->add(80).awards, settled.awards);
}

void TestGame::verificationWithTheStoreMovedAway()
{
    GameSetup setup = setupWith({Prize::Ambo});
    setup.storePath = m_store;
    std::unique_ptr<Session> session = Session::start(setup);
    session->add(9);
    session->add(26);
    // The store is moved rather than changed, so verification finds nothing left to read at its
    // path.
    QVERIFY(QFile::rename(m_store, m_folder->filePath(QStringLiteral("altrove.prm"))));
    const Verdict verdict = session->verify(8, Prize::Ambo);
    QCOMPARE(verdict.kind, Verdict::Kind::Refused);
    QVERIFY2(verdict.text.startsWith(QStringLiteral("Verifica impossibile: l'archivio delle cartelle non si legge più")),
             qPrintable(verdict.text));
    // The refusal is still recorded in the file as an invalid verification with the same text.
    QCOMPARE(session->file().verifications().last().valid, false);
    QCOMPARE(session->file().verifications().last().text, verdict.text);
}

void TestGame::verbaleKeepsUndoneNumbersAndVoidsTheirVerdicts()
{
    GameSetup setup = setupWith({Prize::Ambo, Prize::Terno});
    setup.storePath = m_store;
    const QDateTime nine(QDate(2026, 12, 12), QTime(21, 0));
    setup.started = nine;
    std::unique_ptr<Session> session = Session::start(setup);
    session->add(9, nine.addSecs(60));
    session->add(26, nine.addSecs(120));
    // The ambo made with the 26 is judged valid at start + 130 s; the undo at 180 s voids that
    // verdict.
    QVERIFY(session->verify(8, Prize::Ambo, nine.addSecs(130)).isValid());
    session->undo(nine.addSecs(180));
    // The 5 is not on card 8's middle row, so card 8 has no ambo, and the second check is invalid.
    session->add(5, nine.addSecs(240));
    QVERIFY(!session->verify(8, Prize::Ambo, nine.addSecs(250)).isValid());

    const VerbaleData data = verbaleData(*session);
    QCOMPARE(data.undone.size(), 1);
    QCOMPARE(data.undone.first().number, 26);
    QCOMPARE(data.undone.first().extraction, 2);
    QCOMPARE(data.undone.first().drawn, nine.addSecs(120));
    QCOMPARE(data.undone.first().undone, nine.addSecs(180));
    QCOMPARE(data.verifications.size(), 2);
    QVERIFY(data.verifications.at(0).voided);
    // voidedBy names the undone number and the time of the undo, start + 180 s, that is 21:03:00.
    QCOMPARE(data.verifications.at(0).voidedBy, QStringLiteral("il 26 (estrazione n. 2) annullato alle 21:03:00"));
    QVERIFY(!data.verifications.at(1).voided);
    // Neither prize was awarded by the end, so both are listed as not awarded.
    QCOMPARE(data.notAwarded, (QStringList{QStringLiteral("Ambo non assegnato"), QStringLiteral("Terno non assegnato")}));

    // On paper the void verdict is marked as such, never left as valid.
    const sheets::VerbaleRows rows(data);
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row)
        lines.append(rows.text(row, rows.fieldIndex(QStringLiteral("Voce"))) + u' ' + rows.text(row, rows.fieldIndex(QStringLiteral("Testo"))));
    const QString text = lines.join(u'\n');
    // The undone number appears with both its draw time and its undo time.
    QVERIFY2(text.contains(QStringLiteral("26 (estrazione n. 2), estratto alle 21:02:00, annullato alle 21:03:00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("21:02:10 - cartella 8, ambo: VERIFICA ANNULLATA, il 26 (estrazione n. 2)")), qPrintable(text));
}

int main(int argc, char *argv[])
{
    // The child of survivesKillBetweenNumbers: draws numbers into a game
    // file, starting it or resuming it, and reports each once it is written.
    const QByteArray childFile = qgetenv("NUMERELLA_GAME_CHILD_FILE");
    if (!childFile.isEmpty()) {
        // The child builds its own application object and never reaches the test runner below.
        QGuiApplication application(argc, argv);
        const QString path = QString::fromLocal8Bit(childFile);
        std::unique_ptr<Session> session;
        // On later rounds the file already exists, and resuming continues the same draw.
        if (QFileInfo::exists(path)) {
            session = Session::resume(path);
        } else {
            GameSetup setup;
            setup.storePath = QString::fromLocal8Bit(qgetenv("NUMERELLA_GAME_CHILD_STORE"));
            setup.plan = Plan::ofPrizes({Prize::Tombola});
            // A tombola-only plan, started at the path the parent chose.
            session = Session::start(setup, path);
        }
        while (!session->game().draw().isComplete()) {
            const int number = session->game().draw().randomRemaining();
            // Each number is printed only after add() returns, so every number the parent reads
            // had already been written to the file.
            session->add(number);
            std::printf("%d\n", number);
            // stdout into a pipe is fully buffered, so each line is flushed at once or the parent
            // might never see it before the kill.
            std::fflush(stdout);
        }
        // Wait to be killed rather than end with a whole draw.
        for (;;)
            ::pause();
    }
    // A normal run: QTest::qExec runs every test slot with the command-line arguments.
    QGuiApplication application(argc, argv);
    TestGame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_game.moc"
