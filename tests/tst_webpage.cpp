/*
 * Builds a game whose cards in play include 7 but not 9, with four numbers already drawn, serves
 * it through a phone service on a free local port, and launches headless Chromium, whose page
 * target is driven over the DevTools web socket. initTestCase must run first: it fills m_game,
 * m_service and m_devTools, which the single test then uses. add keeps the game and the published
 * snapshot in step, because the page learns of draws only through published snapshots. The test
 * then follows the page through card refusal and marking, the ambo notice, a reload, and a restart
 * of the service on the same port, and ends by checking the screenshot's size; cleanupTestCase
 * stops Chromium and kills it if it lingers.
 */
#include "game/game.h"
#include "game/storecards.h"
#include "gamefixtures.h"
#include "web/gameadapter.h"
#include "web/phoneservice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>

// The phones' page in a real browser: headless Chromium, driven through its
// DevTools protocol, opens the page a service serves for a game played
// here, as a phone 390 by 844 pixels wide, and the player adds a card.
// With NUMERELLA_SCREENSHOT set to a PNG path, the page is saved there as
// the player sees it.
namespace {

// Chromium's debugging connection: commands by number, answers awaited.
class DevTools : public QObject
{
public:
    // Chromium takes debugging connections only from the origins it is told.
    explicit DevTools(QObject *parent = nullptr)
        : QObject(parent), m_socket(new QWebSocket(QStringLiteral("http://127.0.0.1"), QWebSocketProtocol::VersionLatest, this))
    {
        // Only replies to commands carry an id; events that Chromium pushes on its own have none
        // and are dropped. Replies are kept by id, so call can pick out its own answer whatever
        // order they arrive in.
        connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QStringLiteral("id")))
                m_answers.insert(message.value(QStringLiteral("id")).toInt(), message);
        });
    }

    // Waits up to ten seconds for the handshake; false means the socket never connected, and
    // initTestCase reports the endpoint it tried.
    bool open(const QString &url)
    {
        QSignalSpy connected(m_socket, &QWebSocket::connected);
        m_socket->open(QUrl(url));
        return connected.wait(10000);
    }

    // Sends one command with a fresh id, counting up from 1, and runs the event loop in 10 ms
    // steps until the reply with that id arrives or 20 s pass. On timeout take returns an empty
    // object, so callers get no result rather than an error. take also removes the answer, so
    // replies do not pile up in m_answers.
    QJsonObject call(const QString &method, const QJsonObject &params = {})
    {
        const int id = ++m_lastId;
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}}).toJson(QJsonDocument::Compact)));
        QElapsedTimer timer;
        timer.start();
        while (!m_answers.contains(id) && timer.elapsed() < 20000)
            QTest::qWait(10);
        return m_answers.take(id);
    }

    // The value of a JavaScript expression in the page.
    QJsonValue evaluate(const QString &expression)
    {
        // returnByValue makes Chromium send the value itself as JSON rather than a handle to a
        // remote object; awaitPromise lets an expression that yields a promise resolve first.
        const QJsonObject answer = call(QStringLiteral("Runtime.evaluate"),
                                        {{QStringLiteral("expression"), expression},
                                         {QStringLiteral("returnByValue"), true},
                                         {QStringLiteral("awaitPromise"), true}});
        // The reply nests as result.result.value: the outer result is the protocol's and the inner
        // one is the evaluation's. A missing level at any depth gives an undefined value.
        return answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
    }

    // Any value that is not a string comes out empty, which is why the test wraps a boolean in
    // String(...) before comparing it as text.
    QString text(const QString &expression) { return evaluate(expression).toString(); }

private:
    QWebSocket *m_socket;
    int m_lastId = 0;
    // Replies waiting to be taken by call, keyed by command id.
    QHash<int, QJsonObject> m_answers;
};

// Returns the first of the two names found on PATH, or an empty string, which initTestCase turns
// into a failure.
QString chromiumPath()
{
    for (const char *name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// The id is pasted into the expression unescaped, so it must not contain a quote.
QString textOf(const char *id)
{
    return QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id));
}

} // namespace

class TestWebPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageFollowsTheGameAndMarksACard();

private:
    bool waitFor(const QString &expression, const QString &expected, int milliseconds, qint64 *elapsed = nullptr);
    void add(int number);

    // Holds the store file and Chromium's profile folder, both removed when the test object goes.
    QTemporaryDir m_folder;
    QProcess m_chromium;
    DevTools *m_devTools = nullptr;
    std::unique_ptr<game::Game> m_game;
    std::unique_ptr<web::PhoneService> m_service;
};

void TestWebPage::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString store = m_folder.filePath(QStringLiteral("Data.prm"));
    // The store must be written before the game and the card lookup read it.
    QVERIFY(writeFixtureStore(store, fixtureCards()));
    game::GameSetup setup;
    setup.storePath = store;
    setup.cards = game::CardRanges({{7, 8}});
    setup.series = QStringLiteral("A");
    setup.plan = game::Plan::ofPrizes({game::Prize::Ambo, game::Prize::Terno, game::Prize::Cinquina, game::Prize::Tombola});
    setup.started = QDateTime(QDate(2026, 12, 12), QTime(21, 0));
    setup.sixBlocks = true;
    m_game = std::make_unique<game::Game>(setup, game::storecards::readCards(store, setup.cards));
    m_service = std::make_unique<web::PhoneService>(web::storeCardLookup(*m_game));
    // Port 0 lets the system pick a free port; the service's port and joinUrl are read back from
    // it later.
    m_service->start({QHostAddress::LocalHost, 0});
    // All four numbers are drawn at the start time, before any page is open; the page must show 60
    // as the last one and four marked cells on its board.
    for (int number : {33, 71, 5, 60})
        m_game->add(number, setup.started);
    // Publishing after the draws gives the service the snapshot the page first loads.
    m_service->publish(web::hallSnapshot(*m_game));

    const QString chromium = chromiumPath();
    QVERIFY2(!chromium.isEmpty(), "Chromium is missing: run scripts/install-deps.sh");
    const QString profile = m_folder.filePath(QStringLiteral("profilo"));
    // With the debugging port set to 0, Chromium picks a free port and records it in
    // DevToolsActivePort inside the profile folder, which is why a fresh profile under the
    // temporary folder is used.
    m_chromium.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                                QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                                QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                                QStringLiteral("--disable-sync"), QStringLiteral("--hide-scrollbars"),
                                QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--remote-debugging-address=127.0.0.1"),
                                QStringLiteral("--remote-debugging-port=0"),
                                QStringLiteral("--remote-allow-origins=http://127.0.0.1"), QStringLiteral("about:blank")});
    QVERIFY(m_chromium.waitForStarted(10000));
    // Chromium writes the port it took, and its browser endpoint, here.
    const QString activePort = profile + QStringLiteral("/DevToolsActivePort");
    // The file can exist before anything is written to it, so the wait is for content, not just
    // presence.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(activePort).size() > 0, 30000);
    QFile portFile(activePort);
    QVERIFY(portFile.open(QIODevice::ReadOnly));
    // Only the first line, the port, is used; the browser endpoint on the next line is not needed.
    const quint16 port = quint16(portFile.readLine().trimmed().toUInt());
    QVERIFY(port > 0);

    // The page target's own endpoint, from Chromium's list of targets.
    QString pageEndpoint;
    // Retried for up to 30 s, since the HTTP endpoint may not answer yet or the page may not be
    // listed yet.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(2000))
            return false;
        // Chromium writes the endpoints with the host it was asked by.
        socket.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                     + "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        // Connection: close makes Chromium end the stream, so reading until two seconds pass
        // without data collects the whole reply.
        while (socket.waitForReadyRead(2000))
            answer += socket.readAll();
        // The JSON body begins after the blank line that ends the headers; a partial or headerless
        // reply parses to no array, so the attempt returns false and is retried.
        const QJsonArray targets = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).array();
        for (const QJsonValue &target : targets) {
            const QJsonObject object = target.toObject();
            // Only the about:blank page opened at launch is taken; its debugger URL opens a socket
            // to that page rather than to the whole browser.
            if (object.value(QStringLiteral("type")).toString() == u"page"
                && object.value(QStringLiteral("url")).toString() == u"about:blank")
                pageEndpoint = object.value(QStringLiteral("webSocketDebuggerUrl")).toString();
        }
        return !pageEndpoint.isEmpty();
    }()), 30000);
    m_devTools = new DevTools(this);
    QVERIFY2(m_devTools->open(pageEndpoint), qPrintable(pageEndpoint));
    // Lays the page out as a 390 by 844 mobile screen at scale 1, which is also the screenshot
    // size checked at the end.
    m_devTools->call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                     {{QStringLiteral("width"), 390}, {QStringLiteral("height"), 844},
                      {QStringLiteral("deviceScaleFactor"), 1}, {QStringLiteral("mobile"), true}});
}

void TestWebPage::cleanupTestCase()
{
    // Asks Chromium to exit, gives it ten seconds, then kills it and waits again, so no browser
    // outlives the run.
    if (m_chromium.state() != QProcess::NotRunning) {
        m_chromium.terminate();
        if (!m_chromium.waitForFinished(10000))
            m_chromium.kill();
        m_chromium.waitForFinished(5000);
    }
}

// Polls every 20 ms until the expression's text equals expected or the time is up. On success,
// elapsed, if given, receives the milliseconds taken; on failure the last value is logged, because
// QVERIFY alone prints only that the call returned false.
bool TestWebPage::waitFor(const QString &expression, const QString &expected, int milliseconds, qint64 *elapsed)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (m_devTools->text(expression) == expected) {
            if (elapsed)
                *elapsed = timer.elapsed();
            return true;
        }
        QTest::qWait(20);
    }
    qWarning("waited for %s == \"%s\", have \"%s\"", qPrintable(expression), qPrintable(expected),
             qPrintable(m_devTools->text(expression)));
    return false;
}

void TestWebPage::add(int number)
{
    // Each number is stamped one second per number already drawn after the start, so the draw
    // times stay in order; with the four opening draws, 2 is stamped at start plus 4 s.
    m_game->add(number, m_game->setup().started.addSecs(m_game->draw().count()));
    m_service->publish(web::hallSnapshot(*m_game));
}

void TestWebPage::pageFollowsTheGameAndMarksACard()
{
    // joinUrl is the address the phones open; the page was about:blank until now.
    m_devTools->call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), m_service->joinUrl()}});
    QVERIFY(waitFor(textOf("collegamento"), QStringLiteral("in diretta"), 10000));
    QVERIFY(waitFor(textOf("ultimo"), QStringLiteral("60"), 5000));
    // The four numbers drawn in initTestCase mark four cells on the board.
    QCOMPARE(m_devTools->evaluate(QStringLiteral("document.querySelectorAll('#tabellone div.estratto').length")).toInt(), 4);
    // Laid out as six blocks: 15 in the first band's left half, 16 in its right.
    QCOMPARE(m_devTools->text(QStringLiteral("getComputedStyle(document.querySelector('#tabellone [data-numero=\"16\"]')).gridColumnStart")),
             QStringLiteral("7"));

    // A card outside the cards in play is refused on the page.
    const QString typeCard = QStringLiteral(
        "(() => { document.getElementById('numero-cartella').value = '%1';"
        " document.getElementById('aggiungi').requestSubmit(); return 'ok'; })()");
    // Card 9 is not among the cards in play, so the page shows its error and lists no card.
    m_devTools->evaluate(typeCard.arg(9));
    QVERIFY(waitFor(textOf("errore"), QStringLiteral("La cartella 9 non è tra le cartelle in gioco."), 5000));
    QCOMPARE(m_devTools->evaluate(QStringLiteral("document.querySelectorAll('.cartella').length")).toInt(), 0);

    // Card 7 as printed: its first row holds 2, 12, 36, 54, 85 in their tens.
    m_devTools->evaluate(typeCard.arg(7));
    const QString firstRow = QStringLiteral(
        "Array.from(document.querySelectorAll('[data-cartella=\"7\"] .griglia div')).slice(0, 9).map(d => d.textContent).join(',')");
    // Each empty cell yields an empty entry between commas, so the nine columns of the first row
    // read as this list.
    QVERIFY(waitFor(firstRow, QStringLiteral("2,12,,36,,54,,,85"), 5000));
    const QString marked = QStringLiteral(
        "Array.from(document.querySelectorAll('[data-cartella=\"7\"] .griglia div.estratto')).map(d => d.textContent).join(',')");
    // Of the four numbers drawn so far, only 71 is on card 7.
    QCOMPARE(m_devTools->text(marked), QStringLiteral("71"));

    // A number drawn at the console reaches the page within a second.
    add(2);
    qint64 elapsed = 0;
    // elapsed records how long the new number took to show, within the one-second limit; it is
    // logged as the page's latency.
    QVERIFY(waitFor(textOf("ultimo"), QStringLiteral("2"), 1000, &elapsed));
    qInfo("the number reached the page in %lld ms", elapsed);
    // The card's marked cells are listed in page order, so 2 comes before 71.
    QVERIFY(waitFor(marked, QStringLiteral("2,71"), 1000));

    // Card 7 meets the ambo with 12: the page tells its player to shout.
    add(12);
    // 2 and 12 both sit in card 7's first row, as the row checked above shows.
    QVERIFY(waitFor(textOf("avviso"), QStringLiteral("La cartella 7 ha fatto ambo: gridate!"), 5000));
    // 47 is drawn before the reload, so the reloaded page has to show it marked without having
    // seen it arrive.
    add(47);

    // The page remembers its cards when opened again.
    m_devTools->call(QStringLiteral("Page.reload"));
    QVERIFY(waitFor(textOf("collegamento"), QStringLiteral("in diretta"), 10000));
    // Nothing here adds card 7 again, so the card must come back from what the page itself kept;
    // 12 and 47 are marked along with 2 and 71.
    QVERIFY(waitFor(marked, QStringLiteral("2,12,47,71"), 5000));

    // The tabellone closing its page and opening it again: the page finds it by itself.
    const quint16 port = m_service->port();
    // The port is read before stopping so that the service can restart on the very port the page
    // was using.
    m_service->stop();
    // The boolean is wrapped in String(...) because waitFor compares only string values.
    QVERIFY(waitFor(QStringLiteral("String(document.getElementById('collegamento').textContent.startsWith('collegamento perso'))"),
                    QStringLiteral("true"), 5000));
    // 85 is drawn and published only after the restart, so the page can show it only once it has
    // reconnected.
    m_service->start({QHostAddress::LocalHost, port});
    add(85);
    // The long wait leaves the page time to retry its connection on its own.
    QVERIFY(waitFor(textOf("ultimo"), QStringLiteral("85"), 15000));
    QVERIFY(waitFor(textOf("collegamento"), QStringLiteral("in diretta"), 5000));

    const QJsonObject shot = m_devTools->call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), QStringLiteral("png")}});
    // The screenshot arrives as base64-encoded PNG in result.data.
    const QByteArray png = QByteArray::fromBase64(shot.value(QStringLiteral("result")).toObject().value(QStringLiteral("data")).toString().toLatin1());
    const QImage image = QImage::fromData(png, "PNG");
    // Any other size means the device metrics set in initTestCase did not hold through the
    // navigation and reload.
    QCOMPARE(image.size(), QSize(390, 844));
    const QString screenshot = qEnvironmentVariable("NUMERELLA_SCREENSHOT");
    if (!screenshot.isEmpty())
        QVERIFY(image.save(screenshot));
}

QTEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
