#include "base/failure.h"
#include "game/boardgrid.h"
#include "game/game.h"
#include "game/storecards.h"
#include "gamefixtures.h"
#include "web/gameadapter.h"
#include "web/phoneservice.h"
#include "web/qrcode.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace web;

namespace {

// Runs the job and returns the message of the Failure it throws, or an empty string when it
// finishes normally; exceptions of any other type pass through to the test.
QString failureOf(const std::function<void()> &job)
{
    try {
        job();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return {};
}

// True once the answer holds its headers and the body they announce.
bool isWhole(const QByteArray &answer)
{
    // The blank line that ends the headers; without it the answer is incomplete whatever its size.
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Searched in a lowercased copy so any capitalisation of the header matches; a match past the
    // headers' end lies in the body and is ignored, so the answer counts as whole.
    const qsizetype field = answer.toLower().indexOf("content-length:");
    if (field < 0 || field > end)
        return true;
    const qsizetype line = answer.indexOf("\r\n", field);
    // Body bytes are everything after the four-byte separator, and 15 skips "content-length:". For
    // example, with the separator at index 100 and "Content-Length: 5", the answer is whole once
    // it holds at least 109 bytes.
    return answer.size() - end - 4 >= answer.mid(field + 15, line - field - 15).trimmed().toLongLong();
}

// One request written as a client writes it, and the whole answer.
QByteArray rawExchange(quint16 port, const QByteArray &request)
{
    // Blocking socket calls, so the exchange needs no event loop and runs inside a test slot.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // An empty answer stands for a connection that never opened within five seconds.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray answer;
    // Stops once the answer is whole or after five seconds with no new data, so a stalled server
    // yields a partial answer rather than a hang.
    while (!isWhole(answer) && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer;
}

QByteArray getRequest(const QByteArray &path, const QByteArray &method = "GET")
{
    // Connection: close makes the server end the exchange after one answer.
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// A page following the game: every state it receives, in order.
class Follower : public QObject
{
public:
    // The socket is a child of the follower and goes away with it.
    explicit Follower(QObject *parent = nullptr) : QObject(parent), socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    {
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            // Each text frame is parsed as one JSON object and kept in arrival order; text that is
            // not a JSON object ends up as an empty object.
            states.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
    }

    void open(quint16 port, const QString &path = QStringLiteral("/eventi"))
    {
        // The default path is the follower endpoint; other paths let tests check that only it
        // upgrades.
        socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
    }

    // Drawn numbers of the latest state received, or an empty list before any state.
    QList<int> lastDrawn() const
    {
        QList<int> numbers;
        if (!states.isEmpty()) {
            for (const QJsonValue &value : states.last().value(QStringLiteral("estratti")).toArray())
                numbers.append(value.toInt());
        }
        return numbers;
    }

    QWebSocket *socket;
    QList<QJsonObject> states;
};

HallSnapshot snapshotOf(const QList<int> &drawn)
{
    HallSnapshot snapshot;
    // A fixed game label and prize; only the drawn numbers change between calls.
    snapshot.game = QStringLiteral("12/12/2026 21:00:00");
    snapshot.drawn = drawn;
    snapshot.prize = QStringLiteral("Ambo");
    return snapshot;
}

// Cards 7, 8 and 9 of the fixtures, 7 and 8 in play.
CardLookup fixtureLookup()
{
    // Cards are taken from fixtureCards by id; any other id, such as 4000, gives no card.
    return [](int number) -> std::optional<CardView> {
        for (const FixtureCard &card : fixtureCards()) {
            if (card.id != number)
                continue;
            // 27 cells as three rows of nine; cells without a number stay empty strings.
            QStringList cells(27);
            for (int row = 0; row < 3; ++row) {
                for (int n : card.rows[size_t(row)])
                    cells[row * 9 + fixtureColumn(n)] = QString::number(n);
            }
            // Series "B" for every fixture card; only card 9 is reported as not in play.
            return CardView{number, QStringLiteral("B"), cells, number != 9};
        }
        return std::nullopt;
    };
}

} // namespace

// Each slot builds its own service and clients, so the tests do not share state.
class TestWeb : public QObject
{
    Q_OBJECT

private slots:
    void stateJsonCarriesWhatTheHallSees();
    void boardGeometryIsTheBoardsOwn();
    void cardSentences_data();
    void cardSentences();
    void listenAddresses_data();
    void listenAddresses();
    void qrCodeReadsBack();

    void pageHasNoOutsideResources();
    void requests_data();
    void requests();
    void takenPortIsRefusedInItalian();
    void followersGetEveryStateInOrder();
    void followersAreBounded();
    void connectionsAreBounded();
    void stalledFollowerIsDroppedOthersKeepUp();
    void stoppingClosesEveryone();
    void threeHundredFollowAWholeGame();

    void adapterFollowsAGame();

private:
    std::unique_ptr<PhoneService> startedService(const ServiceLimits &limits = loopbackLimits());
    // Every client here comes from 127.0.0.1: one address for the whole
    // hall (the bound per address has tests of its own in tst_webguard).
    static ServiceLimits loopbackLimits()
    {
        ServiceLimits limits;
        // Raised so that the 300 followers of a full hall are not refused for sharing one address.
        limits.maxPerAddress = 1000;
        return limits;
    }
};

std::unique_ptr<PhoneService> TestWeb::startedService(const ServiceLimits &limits)
{
    // Any Failure from start propagates out of the calling test.
    auto service = std::make_unique<PhoneService>(fixtureLookup());
    ListenAddress where;
    where.address = QHostAddress::LocalHost;
    service->start(where, limits);
    return service;
}

void TestWeb::stateJsonCarriesWhatTheHallSees()
{
    HallSnapshot snapshot = snapshotOf({5, 12, 47});
    snapshot.prize = QStringLiteral("Terno");
    snapshot.smorfia = QStringLiteral("il morto che parla");
    snapshot.awards = {{QStringLiteral("Ambo"), 3, 47, {7, 9}}};
    // The version is passed in beside the snapshot and comes back under "versione".
    const QJsonObject state = QJsonDocument::fromJson(snapshotJson(snapshot, 4)).object();
    QCOMPARE(state.value(QStringLiteral("versione")).toInt(), 4);
    QCOMPARE(state.value(QStringLiteral("partita")).toString(), snapshot.game);
    QCOMPARE(state.value(QStringLiteral("estratti")).toArray(), (QJsonArray{5, 12, 47}));
    // "ultimo" is the last of the drawn numbers, here 47.
    QCOMPARE(state.value(QStringLiteral("ultimo")).toInt(), 47);
    QCOMPARE(state.value(QStringLiteral("premio")).toString(), QStringLiteral("Terno"));
    QCOMPARE(state.value(QStringLiteral("smorfia")).toString(), QStringLiteral("il morto che parla"));
    const QJsonObject award = state.value(QStringLiteral("vincitori")).toArray().first().toObject();
    QCOMPARE(award.value(QStringLiteral("premio")).toString(), QStringLiteral("Ambo"));
    QCOMPARE(award.value(QStringLiteral("estrazione")).toInt(), 3);
    QCOMPARE(award.value(QStringLiteral("numero")).toInt(), 47);
    QCOMPARE(award.value(QStringLiteral("cartelle")).toArray(), (QJsonArray{7, 9}));

    // Before the first number and after the last prize: nulls, not zeros.
    HallSnapshot empty;
    // A default snapshot has no number drawn and no prize, and the JSON says so with nulls.
    const QJsonObject start = QJsonDocument::fromJson(snapshotJson(empty, 0)).object();
    QVERIFY(start.value(QStringLiteral("ultimo")).isNull());
    QVERIFY(start.value(QStringLiteral("premio")).isNull());
    QVERIFY(start.value(QStringLiteral("smorfia")).isNull());
    QCOMPARE(start.value(QStringLiteral("estratti")).toArray().size(), 0);
}

void TestWeb::boardGeometryIsTheBoardsOwn()
{
    HallSnapshot snapshot;
    // With six blocks the board is 9 rows of 10, split into blocks of 3 rows by 5 columns.
    snapshot.sixBlocks = true;
    const QJsonObject board = QJsonDocument::fromJson(snapshotJson(snapshot, 1)).object().value(QStringLiteral("tabellone")).toObject();
    QCOMPARE(board.value(QStringLiteral("righe")).toInt(), 9);
    QCOMPARE(board.value(QStringLiteral("colonne")).toInt(), 10);
    QCOMPARE(board.value(QStringLiteral("righeBlocco")).toInt(), 3);
    QCOMPARE(board.value(QStringLiteral("colonneBlocco")).toInt(), 5);
    QVERIFY(board.value(QStringLiteral("seiBlocchi")).toBool());
    const QJsonArray cells = board.value(QStringLiteral("celle")).toArray();
    QCOMPARE(cells.size(), 90);
    // Each cell is [row, column, blockRow, blockColumn] for the number at index number - 1,
    // exactly as game::boardCell gives it.
    for (int number = 1; number <= 90; ++number) {
        const game::BoardCell cell = game::boardCell(number);
        QCOMPARE(cells.at(number - 1).toArray(), (QJsonArray{cell.row, cell.column, cell.blockRow, cell.blockColumn}));
    }
    // The corners of the blocks, as the hall knows them.
    QCOMPARE(cells.at(15 - 1).toArray(), (QJsonArray{1, 4, 0, 0}));
    // 15 and 16 share a row but fall in neighbouring block columns.
    QCOMPARE(cells.at(16 - 1).toArray(), (QJsonArray{1, 5, 0, 1}));
    QCOMPARE(cells.at(31 - 1).toArray(), (QJsonArray{3, 0, 1, 0}));
    QCOMPARE(cells.at(90 - 1).toArray(), (QJsonArray{8, 9, 2, 1}));
}

void TestWeb::cardSentences_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("sentence");
    // Card 5 has won nothing, so the sentence is empty.
    QTest::newRow("no prize") << 5 << QString();
    QTest::newRow("one prize") << 12 << QStringLiteral("La cartella 12 ha fatto ambo: gridate!");
    // Card 7 won both Ambo and Cinquina; only the later prize is named.
    QTest::newRow("latest of two") << 7 << QStringLiteral("La cartella 7 ha fatto cinquina: gridate!");
    QTest::newRow("shared") << 1234 << QStringLiteral("La cartella 1234 ha fatto cinquina: gridate!");
}

void TestWeb::cardSentences()
{
    QFETCH(int, card);
    QFETCH(QString, sentence);
    HallSnapshot snapshot;
    // Each award holds a prize name, the draw it came on, the number drawn and the winning cards.
    snapshot.awards = {{QStringLiteral("Ambo"), 3, 47, {7, 12}}, {QStringLiteral("Cinquina"), 30, 8, {7, 1234}}};
    QCOMPARE(cardPrizeSentence(card, snapshot), sentence);
}

void TestWeb::listenAddresses_data()
{
    QTest::addColumn<QString>("text");
    // An empty address marks an input that parseListenAddress must reject.
    QTest::addColumn<QString>("address");   // empty: refused
    QTest::addColumn<int>("port");
    QTest::newRow("ipv4") << QStringLiteral("192.168.1.10:8080") << QStringLiteral("192.168.1.10") << 8080;
    // A bare port listens on every address.
    QTest::newRow("every address") << QStringLiteral(":8080") << QHostAddress(QHostAddress::Any).toString() << 8080;
    // IPv6 addresses are written in brackets before the port.
    QTest::newRow("ipv6") << QStringLiteral("[::1]:9000") << QStringLiteral("::1") << 9000;
    QTest::newRow("blanks") << QStringLiteral(" 127.0.0.1:80 ") << QStringLiteral("127.0.0.1") << 80;
    QTest::newRow("no port") << QStringLiteral("192.168.1.10") << QString() << 0;
    QTest::newRow("port zero") << QStringLiteral("192.168.1.10:0") << QString() << 0;
    QTest::newRow("port too big") << QStringLiteral("192.168.1.10:70000") << QString() << 0;
    // Host names are rejected; only literal addresses are accepted.
    QTest::newRow("a name") << QStringLiteral("tabellone.local:8080") << QString() << 0;
    QTest::newRow("empty") << QString() << QString() << 0;
}

void TestWeb::listenAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(int, port);
    if (address.isEmpty()) {
        // The refusal must be a Failure whose message shows the expected INDIRIZZO:PORTA form.
        QVERIFY(failureOf([&text] { parseListenAddress(text); }).contains(QStringLiteral("INDIRIZZO:PORTA")));
        return;
    }
    const ListenAddress where = parseListenAddress(text);
    QCOMPARE(where.address.toString(), address);
    QCOMPARE(int(where.port), port);
}

// A phone must read the address back: the image goes through a real QR
// reader (zbarimg).
void TestWeb::qrCodeReadsBack()
{
    const QString url = QStringLiteral("http://192.168.1.10:8080/");
    const QImage image = qrCodeImage(url);
    QCOMPARE(image.width(), image.height());
    // White margin of four modules all round, then a dark finder corner.
    QCOMPARE(qGray(image.pixel(3, 3)), 255);
    QCOMPARE(qGray(image.pixel(4, 4)), 0);
    QCOMPARE(qGray(image.pixel(image.width() - 5, 4)), 0);
    QCOMPARE(qGray(image.pixel(4, image.height() - 5)), 0);

    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QVERIFY2(!zbar.isEmpty(), "zbarimg is missing: run scripts/install-deps.sh");
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("qr.png"));
    // Scaled eight times with no smoothing so module edges stay sharp for the reader.
    QVERIFY(image.scaled(image.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(png));
    QProcess reader;
    // --raw prints only the decoded text, which must match the URL once its trailing newline is
    // trimmed.
    reader.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    QVERIFY(reader.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), url);
}

// A hall has no internet: the page must load nothing from anywhere.
void TestWeb::pageHasNoOutsideResources()
{
    const std::unique_ptr<PhoneService> service = startedService();
    const QByteArray page = rawExchange(service->port(), getRequest("/"));
    QVERIFY(page.contains("</html>"));
    // Any of these markers would mean the page fetches or links something; the failing marker is
    // named in the message.
    for (const char *outside : {"http:", "https:", "src=", "href=", "<link", "@import", "url(", "//cdn"})
        QVERIFY2(!page.contains(outside), outside);
}

void TestWeb::requests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("content");   // in the headers or the body
    QTest::newRow("page") << getRequest("/") << QByteArray("200") << QByteArray("<title>Tombola</title>");
    QTest::newRow("page is html") << getRequest("/") << QByteArray("200") << QByteArray("text/html; charset=utf-8");
    // The state published in requests() has 5, 12 and 47 drawn.
    QTest::newRow("state") << getRequest("/stato") << QByteArray("200") << QByteArray("\"estratti\":[5,12,47]");
    // The first row of fixture card 7, one string per column with empty strings for blanks.
    QTest::newRow("card in play") << getRequest("/cartella/7") << QByteArray("200")
                                  << QByteArray("\"celle\":[\"2\",\"12\",\"\",\"36\",\"\",\"54\",\"\",\"\",\"85\"");
    // Card 8 holds the Ambo published in requests(), so its answer carries the sentence.
    QTest::newRow("card with its prize") << getRequest("/cartella/8") << QByteArray("200")
                                         << QByteArray("La cartella 8 ha fatto ambo: gridate!");
    // Card 9 exists but is not in play, and gets the same refusal as a card that does not exist at
    // all.
    QTest::newRow("card not in play") << getRequest("/cartella/9") << QByteArray("404")
                                      << QByteArray("La cartella 9 non è tra le cartelle in gioco.");
    QTest::newRow("card not in the store") << getRequest("/cartella/4000") << QByteArray("404")
                                           << QByteArray("La cartella 4000 non è tra le cartelle in gioco.");
    // Non-digits, over-long numbers and an empty number are refused before any lookup.
    QTest::newRow("card not a number") << getRequest("/cartella/7x") << QByteArray("404")
                                       << QByteArray("solo di cifre");
    QTest::newRow("card too long") << getRequest("/cartella/12345678901") << QByteArray("404")
                                   << QByteArray("così lungo");
    QTest::newRow("card zero") << getRequest("/cartella/0") << QByteArray("404")
                               << QByteArray("La cartella 0 non è tra le cartelle in gioco.");
    // Leading zeros and a query string still resolve to card 7.
    QTest::newRow("card with zeros") << getRequest("/cartella/0007") << QByteArray("200") << QByteArray("\"numero\":7");
    QTest::newRow("card with a query") << getRequest("/cartella/7?x=1") << QByteArray("200") << QByteArray("\"numero\":7");
    QTest::newRow("no card") << getRequest("/cartella/") << QByteArray("404") << QByteArray("solo di cifre");
    // Path traversal, encoded or not, falls on the generic unknown-page answer.
    QTest::newRow("outside the page") << getRequest("/../../etc/passwd") << QByteArray("404")
                                      << QByteArray("Pagina inesistente");
    QTest::newRow("encoded") << getRequest("/%2e%2e/etc/passwd") << QByteArray("404") << QByteArray("Pagina inesistente");
    QTest::newRow("unknown") << getRequest("/index.html") << QByteArray("404") << QByteArray("Pagina inesistente");
    // Methods other than GET get 405 with an Allow header naming GET.
    QTest::newRow("post") << getRequest("/stato", "POST") << QByteArray("405") << QByteArray("Allow: GET");
    QTest::newRow("put") << getRequest("/", "PUT") << QByteArray("405") << QByteArray("solo leggere");
    QTest::newRow("delete") << getRequest("/cartella/7", "DELETE") << QByteArray("405") << QByteArray("Allow: GET");
}

void TestWeb::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, content);
    // Every row starts its own service, so no answer depends on an earlier row.
    const std::unique_ptr<PhoneService> service = startedService();
    HallSnapshot snapshot = snapshotOf({5, 12, 47});
    // Only card 8 has a prize in this state.
    snapshot.awards = {{QStringLiteral("Ambo"), 3, 47, {8}}};
    service->publish(snapshot);
    // The state reaches the service's thread with the next turn of its loop.
    QTRY_VERIFY(rawExchange(service->port(), getRequest("/stato")).contains("47"));
    const QByteArray answer = rawExchange(service->port(), request);
    // On failure the first 200 bytes of the answer are shown.
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.left(200).constData());
    QVERIFY2(answer.contains(content), answer.constData());
}

void TestWeb::takenPortIsRefusedInItalian()
{
    // Holds a loopback port so the service finds it taken.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    PhoneService service(fixtureLookup());
    ListenAddress where{QHostAddress::LocalHost, holder.serverPort()};
    // A taken port must fail with an Italian message naming the port, not a silent start.
    const QString message = failureOf([&] { service.start(where); });
    QVERIFY2(message.contains(QStringLiteral("porta %1").arg(holder.serverPort()))
                 && message.contains(QStringLiteral("già usata")),
             qPrintable(message));
    // After the failure the service neither listens nor reports a port.
    QVERIFY(!service.isListening());
    QCOMPARE(service.port(), quint16(0));
}

void TestWeb::followersGetEveryStateInOrder()
{
    const std::unique_ptr<PhoneService> service = startedService();
    QSignalSpy followers(service.get(), &PhoneService::followersChanged);
    Follower follower;
    follower.open(service->port());
    // The first state arrives on joining, before anything is published.
    QTRY_COMPARE(follower.states.size(), 1);   // the state at once, on joining
    QTRY_COMPARE(followers.size(), 1);
    QCOMPARE(followers.last().first().toInt(), 1);
    QList<int> drawn;
    // Four publishes and one more after a take-back give 1 + 5 = 6 states.
    for (int number : {33, 4, 90, 61}) {
        drawn.append(number);
        service->publish(snapshotOf(drawn));
    }
    drawn.removeLast();   // a number taken back is a state like any other
    service->publish(snapshotOf(drawn));
    QTRY_COMPARE(follower.states.size(), 6);
    // Versions rise by exactly one per state, so no state was skipped or repeated.
    for (int index = 1; index < 6; ++index) {
        QCOMPARE(follower.states.at(index).value(QStringLiteral("versione")).toInt(),
                 follower.states.at(index - 1).value(QStringLiteral("versione")).toInt() + 1);
    }
    // The last state lacks the 61 taken back, while state 4, published just before, still shows it
    // as the latest number.
    QCOMPARE(follower.lastDrawn(), (QList<int>{33, 4, 90}));
    QCOMPARE(follower.states.at(4).value(QStringLiteral("ultimo")).toInt(), 61);
}

void TestWeb::followersAreBounded()
{
    ServiceLimits limits = loopbackLimits();
    limits.maxFollowers = 2;
    const std::unique_ptr<PhoneService> service = startedService(limits);
    Follower first, second, third, elsewhere;
    first.open(service->port());
    second.open(service->port());
    QTRY_COMPARE(first.states.size(), 1);
    QTRY_COMPARE(second.states.size(), 1);
    // Spied before opening so the refusal cannot be missed.
    QSignalSpy refused(third.socket, &QWebSocket::disconnected);
    third.open(service->port());
    QVERIFY(refused.wait(5000));
    // The third follower is closed with a policy violation whose reason states the limit of 2, and
    // never receives a state.
    QCOMPARE(third.socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QVERIFY2(third.socket->closeReason().contains(QStringLiteral("al massimo 2")), qPrintable(third.socket->closeReason()));
    QVERIFY(third.states.isEmpty());

    // A WebSocket anywhere but /eventi is no follower.
    first.socket->close();
    // Tried after the first follower left, so a place is free and the refusal can come only from
    // the path.
    QSignalSpy wrongPath(elsewhere.socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
    elsewhere.open(service->port(), QStringLiteral("/stato"));
    QVERIFY(wrongPath.wait(5000));
    QVERIFY(elsewhere.states.isEmpty());
    QVERIFY(elsewhere.socket->state() != QAbstractSocket::ConnectedState);

    // A place freed is a place again.
    Follower fourth;
    fourth.open(service->port());
    QTRY_COMPARE(fourth.states.size(), 1);
}

// Here the bound is on TCP connections of any kind, not only followers.
void TestWeb::connectionsAreBounded()
{
    ServiceLimits limits = loopbackLimits();
    limits.maxConnections = 4;
    const std::unique_ptr<PhoneService> service = startedService(limits);
    QCOMPARE(service->connectionBound(), 4);
    // Idle connections that never ask anything hold their places.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int count = 0; count < 4; ++count) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, service->port());
        QVERIFY(idle.back()->waitForConnected(5000));
    }
    // Gives the service time to accept the four idle sockets before the fifth asks.
    QTest::qWait(200);
    const QByteArray answer = rawExchange(service->port(), getRequest("/"));
    QVERIFY2(answer.startsWith("HTTP/1.1 503"), answer.constData());
    QVERIFY2(answer.contains("Troppi telefoni collegati"), answer.constData());
    // A page that tells the phone why, and tries again by itself.
    QVERIFY2(answer.contains("Retry-After: 30") && answer.contains("<meta http-equiv=\"refresh\" content=\"30\">"),
             answer.constData());
    // A place freed is a place again, once the service has seen it go.
    idle.pop_back();
    QByteArray again;
    const QDeadlineTimer deadline(10000);
    // Polls every 50 ms for up to ten seconds, since the service sees the close only later.
    while (!(again = rawExchange(service->port(), getRequest("/"))).startsWith("HTTP/1.1 200") && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(again.startsWith("HTTP/1.1 200"), again.left(300).constData());
}

// A phone that stops reading (asleep in a pocket) must not make the service
// hold every later state for it, nor slow the phones that read.
void TestWeb::stalledFollowerIsDroppedOthersKeepUp()
{
    ServiceLimits limits = loopbackLimits();
    limits.maxFollowers = 10;
    // The bound on bytes waiting for one follower; states of about 20 kB exceed it after a few
    // piled up.
    limits.maxPendingBytes = 64 * 1024;
    const std::unique_ptr<PhoneService> service = startedService(limits);
    QSignalSpy followers(service.get(), &PhoneService::followersChanged);
    Follower reader;
    reader.open(service->port());
    QTRY_COMPARE(reader.states.size(), 1);

    QTcpSocket stalled;
    // A small read buffer that the test never drains, so the socket stops taking data once it
    // fills.
    stalled.setReadBufferSize(1024);
    stalled.connectToHost(QHostAddress::LocalHost, service->port());
    QVERIFY(stalled.waitForConnected(5000));
    // A WebSocket handshake written by hand on the raw socket, so the stalled follower joins but
    // never reads.
    stalled.write("GET /eventi HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // Two followers once the hand-made one is accepted.
    QTRY_COMPARE(followers.isEmpty() ? 0 : followers.last().first().toInt(), 2);

    // States of about 20 kB, so the stalled socket's buffers fill within the
    // test, while the reader takes each before the next.
    HallSnapshot snapshot = snapshotOf({1});
    for (int card = 1; card <= 300; ++card)
        snapshot.awards.append({QStringLiteral("Ambo"), 1, 1, {card}});
    int published = 0;
    // Publishes until the service drops a follower or 3000 states have gone out; each turn waits
    // until the reader has the new state, so the reader is never the one behind.
    while (published < 3000 && followers.last().first().toInt() == 2) {
        snapshot.drawn = {1 + published % 90};
        service->publish(snapshot);
        ++published;
        QTRY_COMPARE(reader.states.size(), published + 1);
    }
    // Only the stalled follower was dropped, and the reader got every state up to the last.
    QCOMPARE(followers.last().first().toInt(), 1);
    QCOMPARE(reader.states.last().value(QStringLiteral("versione")).toInt(), published + 1);
    QVERIFY(reader.socket->state() == QAbstractSocket::ConnectedState);
}

void TestWeb::stoppingClosesEveryone()
{
    const std::unique_ptr<PhoneService> service = startedService();
    const quint16 port = service->port();
    Follower follower;
    follower.open(port);
    QTRY_COMPARE(follower.states.size(), 1);
    QSignalSpy closed(follower.socket, &QWebSocket::disconnected);
    // Stop closes the listener and every follower.
    service->stop();
    QVERIFY(!service->isListening());
    QVERIFY(closed.wait(5000));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    // The port no longer accepts connections after stop.
    QVERIFY(!late.waitForConnected(1000));
    // Started again, it serves the last state it was given.
    service->publish(snapshotOf({8}));
    // Port 0 lets the system choose a free port; port() reports it.
    service->start({QHostAddress::LocalHost, 0});
    QVERIFY(rawExchange(service->port(), getRequest("/stato")).contains("\"estratti\":[8]"));
}

// The load of a full hall on loopback: every page gets every number, in
// order, and the next page past the bound is told so.
void TestWeb::threeHundredFollowAWholeGame()
{
    ServiceLimits limits = loopbackLimits();
    limits.maxFollowers = 300;
    const std::unique_ptr<PhoneService> service = startedService(limits);
    QSignalSpy followers(service.get(), &PhoneService::followersChanged);
    std::vector<std::unique_ptr<Follower>> hall;
    for (int index = 0; index < 300; ++index) {
        hall.push_back(std::make_unique<Follower>());
        hall.back()->open(service->port());
    }
    // Up to 30 seconds for all 300 to join, counted by followersChanged.
    QTRY_VERIFY_WITH_TIMEOUT(!followers.isEmpty() && followers.last().first().toInt() == 300, 30000);
    Follower late;
    QSignalSpy refused(late.socket, &QWebSocket::disconnected);
    late.open(service->port());
    // The 301st follower is refused with a policy violation.
    QVERIFY(refused.wait(10000));
    QCOMPARE(late.socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);

    QList<int> order;
    for (int number = 1; number <= 90; ++number)
        order.append((number * 37) % 91);   // every number once, not in order
    QList<int> drawn;
    for (int number : order) {
        drawn.append(number);
        service->publish(snapshotOf(drawn));
    }
    // Each follower expects the state on joining plus one per drawn number: 91 states.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hall.begin(), hall.end(), [](const auto &f) { return f->states.size() == 91; }),
                             30000);
    for (const auto &follower : hall) {
        for (int index = 1; index <= 90; ++index)
            QCOMPARE(follower->states.at(index).value(QStringLiteral("ultimo")).toInt(), order.at(index - 1));
    }
}

void TestWeb::adapterFollowsAGame()
{
    QTemporaryDir folder;
    const QString store = folder.filePath(QStringLiteral("Data.prm"));
    // A real store file built from the fixture cards, read back the way the game reads it.
    QVERIFY(writeFixtureStore(store, fixtureCards()));
    game::GameSetup setup;
    setup.storePath = store;
    // Only cards 7 and 8 are in play, so card 9 is in the store but out of the game.
    setup.cards = game::CardRanges({{7, 8}});
    setup.series = QStringLiteral("C");
    setup.plan = game::Plan::ofPrizes({game::Prize::Ambo, game::Prize::Cinquina});
    setup.started = QDateTime(QDate(2026, 12, 12), QTime(21, 3, 15));
    setup.sixBlocks = true;
    game::Game game(setup, game::storecards::readCards(store, setup.cards));
    const QDateTime time = setup.started;
    // The same time for every number; only the order of draws matters here.
    for (int number : {2, 30, 12})
        game.add(number, time);

    const HallSnapshot snapshot = hallSnapshot(game, QStringLiteral("la festa"));
    // The start time appears as day/month/year hours:minutes:seconds.
    QCOMPARE(snapshot.game, QStringLiteral("12/12/2026 21:03:15"));
    QCOMPARE(snapshot.drawn, (QList<int>{2, 30, 12}));
    // Ambo was already won on the third draw by card 7 with number 12, so the prize still open is
    // Cinquina.
    QCOMPARE(snapshot.prize, QStringLiteral("Cinquina"));
    QCOMPARE(snapshot.awards, (QList<HallAward>{{QStringLiteral("Ambo"), 3, 12, {7}}}));
    QCOMPARE(snapshot.smorfia, QStringLiteral("la festa"));
    QVERIFY(snapshot.sixBlocks);

    const CardLookup lookup = storeCardLookup(game);
    const std::optional<CardView> card = lookup(8);
    QVERIFY(card);
    QCOMPARE(card->series, QStringLiteral("C"));
    QCOMPARE(card->cells.size(), 27);
    // The first row of card 8 as read from the store: numbers as text, empty strings for blanks.
    QCOMPARE(card->cells.mid(0, 9), (QStringList{QStringLiteral("1"), QStringLiteral("14"), QString(), QStringLiteral("33"),
                                                  QString(), QStringLiteral("50"), QString(), QStringLiteral("77"), QString()}));
    QVERIFY(card->inPlay);
    QVERIFY(!lookup(9));   // in the store, not in play
    QVERIFY(!lookup(4000));

    // In an evening, a card not sold is void: the phones refuse it too.
    setup.sold = game::CardSet::fromText(QStringLiteral("7"));
    const game::Game evening(setup, game::storecards::readCards(store, setup.cards));
    const CardLookup sold = storeCardLookup(evening);
    QVERIFY(sold(7));
    QVERIFY(!sold(8));
}

QTEST_MAIN(TestWeb)
#include "tst_web.moc"
