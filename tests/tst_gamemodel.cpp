/*
 * Drives GameModel with no window and checks two things: the exact order of signals it emits,
 * which listen() records as short strings, and the HallState it exposes. Before each test, init()
 * makes a fresh temporary folder and fixture card store. Each test builds a GameSetup on that
 * store and sets a game file path, then draws, undoes, closes or resumes. Tie-breaks go through
 * the callback given to setTieBreakSource: the numbers it returns pick the winner, and a Failure
 * it throws aborts the draw. takeEvents() drains the log, so each comparison covers only the calls
 * made since the previous drain.
 */
#include "game/evening.h"
#include "game/gamemodel.h"
#include "gamefixtures.h"
#include "base/failure.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace game;

// The one game every view follows, driven with no window: what it says,
// in what order, and what the hall sees.
class TestGameModel : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before every test function, so each test starts with its own store and an
    // empty log.
    void init();
    void wholeGameEventByEvent();
    void refusalsSayNothing_data();
    void refusalsSayNothing();
    void eveningGameOnTheHall();
    void tieBreaksAskedBeforeTheNumber_data();
    void tieBreaksAskedBeforeTheNumber();
    void prizeBeforeTheFirstNumber_data();
    void prizeBeforeTheFirstNumber();

private:
    void listen(GameModel &model);
    // std::exchange hands back the log and leaves it empty, so the next comparison sees only later
    // events.
    QStringList takeEvents() { return std::exchange(m_events, {}); }

    // Held by pointer so init() can replace it, and the previous folder is removed when its
    // QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Path of the fixture card store inside the current folder; every GameSetup and EveningSetup
    // points here.
    QString m_store;
    // Signals in the order they were emitted, one string each, written by the lambdas that
    // listen() connects.
    QStringList m_events;
};

void TestGameModel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    QVERIFY(writeFixtureStore(m_store, fixtureCards()));
    // The test object outlives each test function, so events left over from the previous test are
    // dropped here.
    m_events.clear();
}

void TestGameModel::listen(GameModel &model)
{
    // Joins the winning card ids with commas: wins for cards 8 and 9 give "8,9".
    const auto cards = [](const QList<CardWin> &wins) {
        QStringList ids;
        for (const CardWin &win : wins)
            ids.append(QString::number(win.cardId));
        return ids.join(u',');
    };
    connect(&model, &GameModel::setupChanged, this, [this] { m_events << QStringLiteral("setup"); });
    connect(&model, &GameModel::gameStarted, this, [this] { m_events << QStringLiteral("start"); });
    connect(&model, &GameModel::gameResumed, this, [this] { m_events << QStringLiteral("resume"); });
    connect(&model, &GameModel::numberDrawn, this, [this](int number, int extraction) {
        m_events << QStringLiteral("number %1@%2").arg(number).arg(extraction);
    });
    // Written as tied cards, then the first winner: a tie between 8 and 9 won by 9 reads "tie
    // 8,9>9".
    connect(&model, &GameModel::tieBroken, this, [this](const TieBreak &tie) {
        QStringList tied;
        for (CardId card : tie.cards)
            tied.append(QString::number(card));
        m_events << QStringLiteral("tie %1>%2").arg(tied.join(u','), QString::number(tie.winners.first()));
    });
    // The title comes from the model's current plan, so with two terno awards the first reads
    // "Primo terno" and the second "Secondo terno".
    connect(&model, &GameModel::awardMade, this, [this, &model, cards](const Award &award) {
        m_events << QStringLiteral("award %1:%2").arg(awardTitle(award, model.setup().plan), cards(award.winners));
    });
    connect(&model, &GameModel::gameEnded, this, [this] { m_events << QStringLiteral("end"); });
    // One undo line lists every award withdrawn by that number, in award order, after the minus
    // sign.
    connect(&model, &GameModel::numberTakenBack, this,
            [this, &model](int number, int extraction, const QList<Award> &withdrawn) {
                QStringList titles;
                for (const Award &award : withdrawn)
                    titles.append(awardTitle(award, model.setup().plan));
                m_events << QStringLiteral("undo %1@%2 -%3").arg(QString::number(number), QString::number(extraction),
                                                                titles.join(u','));
            });
    connect(&model, &GameModel::verificationMade, this, [this](const Verdict &verdict) {
        m_events << QStringLiteral("check %1 %2").arg(QString::number(verdict.cardId),
                                                      verdict.isValid() ? QStringLiteral("valid") : QStringLiteral("not"));
    });
    connect(&model, &GameModel::gameClosed, this, [this] { m_events << QStringLiteral("closed"); });
    connect(&model, &GameModel::stateChanged, this, [this] { m_events << QStringLiteral("state"); });
}

void TestGameModel::wholeGameEventByEvent()
{
    GameModel model;
    listen(model);
    int tieBreaks = 0;
    // Card 9 always gets 45 and every other card 20, so 9 wins any tie it is in. The counter shows
    // when the model asks.
    model.setTieBreakSource([&tieBreaks](const TieBreakRequest &request) {
        ++tieBreaks;
        QList<int> numbers;
        for (CardId card : request.cards)
            numbers.append(card == 9 ? 45 : 20);
        return numbers;
    });
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(QStringLiteral("cinquina, 2 terno spareggio, tombola"));
    setup.sixBlocks = true;
    const QString path = m_folder->filePath(QStringLiteral("partita.tombola"));
    model.setGameFilePath(path);
    model.setSetup(setup);
    // Only setSetup spoke: setGameFilePath adds no recorded event.
    QCOMPARE(takeEvents(), (QStringList{"setup", "state"}));
    QCOMPARE(model.hallState().prize, QStringLiteral("Cinquina"));
    QVERIFY(model.hallState().sixBlocks);
    QCOMPARE(model.claimablePrize(), std::optional(Prize::Cinquina));

    // The first draw opens the game, so "start" comes before the number, and extractions count
    // from 1.
    model.draw(9);
    QCOMPARE(takeEvents(), (QStringList{"start", "number 9@1", "state"}));
    for (int number : {26, 41, 65})
        model.draw(number);
    takeEvents();

    // One number, two lines: the cinquina shared, then the terno already
    // met by two cards with two awards left: one each.
    model.draw(80);
    // A single "state" closes the batch, after the number and all its awards in plan order.
    QCOMPARE(takeEvents(), (QStringList{"number 80@5", "award Cinquina:8,9", "award Primo terno:8",
                                        "award Secondo terno:9", "state"}));
    HallState state = model.hallState();
    QCOMPARE(state.numbers, (QList<int>{9, 26, 41, 65, 80}));
    QCOMPARE(state.last, 80);
    QVERIFY(state.drawn.contains(65) && !state.drawn.contains(2));
    QCOMPARE(state.prize, QStringLiteral("Tombola"));
    QCOMPARE(state.awards.size(), 3);
    QCOMPARE(state.awards.first().title, QStringLiteral("Cinquina"));
    QCOMPARE(state.awards.first().cards, (QList<CardId>{8, 9}));
    QVERIFY(state.awards.first().shared);
    QCOMPARE(model.claimablePrize(), std::optional(Prize::Terno));
    QVERIFY(model.verify(9).isValid());
    QCOMPARE(takeEvents(), QStringList{"check 9 valid"});

    // Undo of the number that settled three awards withdraws them all.
    model.undo();
    // The hall falls back to the Cinquina and to 65 as the last number, because all three awards
    // went with the 80.
    QCOMPARE(takeEvents(), (QStringList{"undo 80@5 -Cinquina,Primo terno,Secondo terno", "state"}));
    QCOMPARE(model.hallState().prize, QStringLiteral("Cinquina"));
    QVERIFY(model.hallState().awards.isEmpty());
    QCOMPARE(model.hallState().last, 65);

    // The tombola: cards 8 and 9 fill on the same number; one award, shared.
    for (int number : {80, 1, 14, 33, 50, 77, 17, 29, 44, 58, 2, 12, 36, 54, 85})
        model.draw(number);
    takeEvents();
    model.draw(90);
    // The tombola is the last prize, so "end" follows its award and comes before the final
    // "state".
    QCOMPARE(takeEvents(), (QStringList{"number 90@20", "award Tombola:8,9", "end", "state"}));
    QVERIFY(model.hallState().over);
    QVERIFY(model.hallState().prize.isEmpty());
    // Neither the cinquina nor the tombola is "spareggio", and the two ternos went one per card,
    // so no tie was ever asked.
    QCOMPARE(tieBreaks, 0);
    const HallState finished = model.hallState();

    // Another model, as after a restart, resumes to the very same state.
    {
        GameModel resumed;
        listen(resumed);
        // Resuming from the file emits "resume" rather than "start", and no "setup".
        resumed.resume(path);
        QCOMPARE(takeEvents(), (QStringList{"resume", "state"}));
        QCOMPARE(resumed.hallState(), finished);
    }

    model.close();
    // After closing, the model goes back to its setup: the hall is empty and the Cinquina is
    // announced again.
    QCOMPARE(takeEvents(), (QStringList{"closed", "setup", "state"}));
    QVERIFY(!model.hasGame());
    QVERIFY(model.hallState().numbers.isEmpty());
    QCOMPARE(model.hallState().prize, QStringLiteral("Cinquina"));
    QVERIFY(GameFile::open(path).isConcluded());

    // A broken tie: the source is asked, and its draw is announced before the award.
    setup.plan = Plan::fromText(QStringLiteral("ambo spareggio"));
    // A new setup is accepted once the previous game is closed.
    model.setSetup(setup);
    model.setGameFilePath(m_folder->filePath(QStringLiteral("seconda.tombola")));
    takeEvents();
    model.draw(9);
    model.draw(26);
    // The tie is announced between the number and the award. The ambo is the only prize, so the
    // game ends at once.
    QCOMPARE(takeEvents(), (QStringList{"start", "number 9@1", "state", "number 26@2", "tie 8,9>9", "award Ambo:9",
                                        "end", "state"}));
    QCOMPARE(tieBreaks, 1);
    QVERIFY(model.hallState().awards.first().byTieBreak);
}

void TestGameModel::refusalsSayNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("number 91") << "91";
    QTest::newRow("number twice") << "twice";
    // Each row names one call the model must refuse with a Failure and no signal.
    QTest::newRow("setup changed mid-game") << "setup";
    QTest::newRow("tie-break given up") << "tie";
    QTest::newRow("resume mid-game") << "resume";
}

void TestGameModel::refusalsSayNothing()
{
    QFETCH(QString, what);
    GameModel model;
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(QStringLiteral("ambo spareggio"));
    model.setSetup(setup);
    model.setGameFilePath(m_folder->filePath(QStringLiteral("partita.tombola")));
    // This source gives up on every tie, so the 26, which completes an ambo for cards 8 and 9, is
    // refused.
    model.setTieBreakSource([](const TieBreakRequest &) -> QList<int> {
        throw Failure(QStringLiteral("Spareggio annullato"));
    });
    // One number is drawn before listening, so the log starts empty and the game file holds
    // exactly one number.
    model.draw(9);
    listen(model);
    const HallState before = model.hallState();
    if (what == u"91")
        QVERIFY_THROWS_EXCEPTION(Failure, model.draw(91));
    else if (what == u"twice")
        QVERIFY_THROWS_EXCEPTION(Failure, model.draw(9));
    else if (what == u"setup")
        QVERIFY_THROWS_EXCEPTION(Failure, model.setSetup(setup));
    else if (what == u"resume")
        QVERIFY_THROWS_EXCEPTION(Failure, model.resume(model.session()->file().path()));
    else
        QVERIFY_THROWS_EXCEPTION(Failure, model.draw(26));
    // On failure, the message shows the events that leaked out.
    QVERIFY2(m_events.isEmpty(), qPrintable(m_events.join(u' ')));
    QCOMPARE(model.hallState(), before);
    // The refused call wrote nothing: the file on disk still holds only the first number.
    QCOMPARE(GameFile::open(model.session()->file().path()).numbers().size(), 1);
}

void TestGameModel::eveningGameOnTheHall()
{
    EveningSetup evening;
    evening.title = QStringLiteral("Tombola di San Rocco");
    evening.storePath = m_store;
    evening.cardPriceCents = 200;
    evening.printed = CardSet::fromText(QStringLiteral("7-9"));
    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    {
        std::unique_ptr<Evening> created = Evening::create(path, evening);
        created->sell(QStringLiteral("Anna"), {8, 9});
        created->closeSales();
    }
    GameModel model;
    listen(model);
    // Starting inside an evening emits "start" and "state" straight away, with no "setup" event
    // and no number drawn.
    model.startInEvening(path, Plan::fromText(QStringLiteral("2 ambo, tombola")));
    QCOMPARE(takeEvents(), (QStringList{"start", "state"}));
    const HallState state = model.hallState();
    // The game number is appended to the evening's title.
    QCOMPARE(state.title, QStringLiteral("Tombola di San Rocco, partita 1"));
    QCOMPARE(state.gameNumber, 1);
    QCOMPARE(state.prize, QStringLiteral("Ambo, il primo di 2"));
    // Card 7 is void: it shares its top row with card 9, which takes the
    // first ambo alone; the second waits.
    model.draw(2);
    model.draw(12);
    QCOMPARE(model.hallState().awards.size(), 1);
    QCOMPARE(model.hallState().awards.first().cards, QList<CardId>{9});
    QCOMPARE(model.hallState().prize, QStringLiteral("Ambo, il secondo di 2"));
    // The verdict's text gives the reason card 7 is refused.
    QCOMPARE(model.verify(7, Prize::Ambo).text,
             QStringLiteral("Non valida: cartella non venduta (annullata alla chiusura delle vendite)"));
}

void TestGameModel::tieBreaksAskedBeforeTheNumber_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("givesUpAt");       // the request the source gives up on; -1 for none
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("events");

    // Cards 8 and 9 share the middle row 9 26 41 65 80; the 80 completes it.
    const QStringList cinquina{"Spareggio per la cinquina tra le cartelle 8 e 9"};
    // Both ties, in the order the source is asked: cinquina first, then terno.
    const QStringList both = cinquina + QStringList{"Spareggio per il terno tra le cartelle 8 e 9"};
    QTest::newRow("one tie")
        << "cinquina spareggio, tombola" << -1 << cinquina
        << QStringList{"number 80@5", "tie 8,9>9", "award Cinquina:9", "state"};
    QTest::newRow("two lines tied on one number")
        << "cinquina spareggio, terno spareggio" << -1 << both
        << QStringList{"number 80@5", "tie 8,9>9", "tie 8,9>9", "award Cinquina:9", "award Terno:9", "end", "state"};
    // Giving up on the first tie asks nothing more and says nothing at all.
    QTest::newRow("first tie given up") << "cinquina spareggio, terno spareggio" << 0 << cinquina << QStringList{};
    // The second tie is asked before anything is said, so giving up there still leaves no event.
    QTest::newRow("second tie given up") << "cinquina spareggio, terno spareggio" << 1 << both << QStringList{};
}

void TestGameModel::tieBreaksAskedBeforeTheNumber()
{
    QFETCH(QString, plan);
    QFETCH(int, givesUpAt);
    GameModel model;
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(plan);
    model.setSetup(setup);
    model.setGameFilePath(m_folder->filePath(QStringLiteral("partita.tombola")));
    // Four numbers go in before listening, so the log and the requests cover only the fifth
    // number, the 80.
    for (int number : {9, 26, 41, 65})
        model.draw(number);
    listen(model);

    QStringList asked;
    QList<int> drawnWhenAsked;
    QList<qsizetype> eventsWhenAsked;
    // Each request records the draw count and the log size at the moment it is asked, to prove it
    // came before the 80 was counted or announced.
    model.setTieBreakSource([&](const TieBreakRequest &request) {
        drawnWhenAsked.append(model.game()->draw().count());
        eventsWhenAsked.append(m_events.size());
        asked.append(request.title());
        // asked.size() - 1 is the index of the current request, so givesUpAt 0 throws on the first
        // one.
        if (asked.size() - 1 == givesUpAt)
            throw Failure(QStringLiteral("Spareggio annullato"));
        QList<int> numbers;
        for (CardId card : request.cards)
            numbers.append(card == 9 ? 45 : 20);
        return numbers;
    });
    const HallState before = model.hallState();
    if (givesUpAt >= 0) {
        QVERIFY_THROWS_EXCEPTION(Failure, model.draw(80));
        // A refused draw leaves both the hall and the file at four numbers.
        QCOMPARE(model.hallState(), before);
        QCOMPARE(GameFile::open(model.session()->file().path()).numbers().size(), 4);
    } else {
        model.draw(80);
    }
    QTEST(asked, "asked");
    // Every tie asked with the game still at its fourth number and nothing said of the fifth.
    QCOMPARE(drawnWhenAsked, QList<int>(asked.size(), 4));
    QCOMPARE(eventsWhenAsked, QList<qsizetype>(asked.size(), 0));
    QTEST(takeEvents(), "events");
}

void TestGameModel::prizeBeforeTheFirstNumber_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("prize");

    QTest::newRow("a line of one") << "cinquina, tombola" << "Cinquina";
    QTest::newRow("a line of three") << "3 terno, tombola" << "Terno, il primo di 3";
    // For a feminine prize the ordinal agrees: "la prima".
    QTest::newRow("a feminine line of two") << "2 quaterna" << "Quaterna, la prima di 2";
}

void TestGameModel::prizeBeforeTheFirstNumber()
{
    QFETCH(QString, plan);
    GameModel model;
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(plan);
    model.setSetup(setup);
    model.setGameFilePath(m_folder->filePath(QStringLiteral("partita.tombola")));
    QTEST(model.hallState().prize, "prize");
    // The first number, making no award, leaves the hall reading the same.
    model.draw(5);
    QTEST(model.hallState().prize, "prize");
}

int main(int argc, char *argv[])
{
    // This custom main builds a QGuiApplication itself, then qExec runs every private slot with
    // its data rows.
    QGuiApplication application(argc, argv);
    TestGameModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gamemodel.moc"
