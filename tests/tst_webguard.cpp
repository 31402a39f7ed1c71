// The phones' service as strangers on the hall's network meet it: requests
// and frames too large, clients too slow or silent, connections that end
// every way a connection can, and all of it at once while real pages
// follow a game. Every client here is written by hand on a plain socket,
// since it must send what no browser would.

#include "web/phoneservice.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <memory>
#include <optional>

#include <sys/resource.h>

using namespace web;

namespace {

constexpr QByteArrayView upgradeRequest = "GET /eventi HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                          "Sec-WebSocket-Version: 13\r\n\r\n";

enum Opcode : quint8 { Text = 0x1, Close = 0x8, Ping = 0x9, Pong = 0xA };

struct Frame
{
    quint8 opcode = 0;
    QByteArray payload;
    int closeCode() const { return payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 0; }
};

// A frame as a client must send it (masked) or must not (unmasked); the
// length may announce more than follows.
QByteArray frameBytes(quint8 opcode, const QByteArray &payload, bool masked = true, quint64 announced = 0)
{
    const quint64 length = announced ? announced : quint64(payload.size());
    QByteArray bytes;
    bytes.append(char(0x80 | opcode));
    const char mask = masked ? char(0x80) : char(0);
    if (length < 126) {
        bytes.append(char(mask | char(length)));
    } else if (length < 65536) {
        bytes.append(char(mask | 126));
        bytes.append(char(length >> 8)).append(char(length & 0xff));
    } else {
        bytes.append(char(mask | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.append(char((length >> shift) & 0xff));
    }
    const QByteArray key = masked ? QByteArray("\x11\x22\x33\x44", 4) : QByteArray();
    bytes.append(key);
    for (qsizetype i = 0; i < payload.size(); ++i)
        bytes.append(masked ? char(payload.at(i) ^ key.at(i % 4)) : payload.at(i));
    return bytes;
}

// Takes one whole server frame off the front of buffer, if one is there.
std::optional<Frame> takeFrame(QByteArray &buffer)
{
    if (buffer.size() < 2)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(buffer.constData());
    quint64 length = bytes[1] & 0x7f;
    qsizetype header = 2;
    if (length == 126) {
        if (buffer.size() < 4)
            return std::nullopt;
        length = qFromBigEndian<quint16>(bytes + 2);
        header = 4;
    } else if (length == 127) {
        if (buffer.size() < 10)
            return std::nullopt;
        length = qFromBigEndian<quint64>(bytes + 2);
        header = 10;
    }
    if (quint64(buffer.size() - header) < length)
        return std::nullopt;
    Frame frame{quint8(bytes[0] & 0x0f), buffer.mid(header, qsizetype(length))};
    buffer.remove(0, header + qsizetype(length));
    return frame;
}

// A client on its own loopback address (the whole of 127/8 is this
// computer's), so the bound per address does not stop a crowd of them.
void connectFrom(QTcpSocket &socket, const QString &source, quint16 port)
{
    if (!source.isEmpty())
        socket.bind(QHostAddress(source), 0);
    socket.connectToHost(QHostAddress::LocalHost, port);
}

QString crowdAddress(int block, int index, int perAddress = 8)
{
    const int host = index / perAddress;
    return QStringLiteral("127.%1.%2.%3").arg(block).arg(host / 250).arg(host % 250 + 1);
}

// A page following the game by hand: answers pings as a browser does, and
// notes each state's numbers; a state out of order marks it broken.
class RawFollower : public QObject
{
public:
    RawFollower(const QString &source, quint16 port)
    {
        connect(&socket, &QTcpSocket::connected, this, [this] { socket.write(upgradeRequest.toByteArray()); });
        connect(&socket, &QTcpSocket::readyRead, this, [this] { take(); });
        connectFrom(socket, source, port);
    }

    QTcpSocket socket;
    bool upgraded = false;
    QList<QList<int>> states;
    QList<Frame> others;   // what is neither a state nor a ping
    bool broken = false;

private:
    void take()
    {
        m_buffer += socket.readAll();
        if (!upgraded) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            upgraded = m_buffer.startsWith("HTTP/1.1 101");
            m_buffer.remove(0, end + 4);
            if (!upgraded)
                return;
        }
        while (const std::optional<Frame> frame = takeFrame(m_buffer)) {
            if (frame->opcode == Ping) {
                socket.write(frameBytes(Pong, frame->payload));
            } else if (frame->opcode == Text) {
                QList<int> drawn;
                for (const QJsonValue &n : QJsonDocument::fromJson(frame->payload).object().value(QStringLiteral("estratti")).toArray())
                    drawn.append(n.toInt());
                if (!states.isEmpty() && drawn.size() != states.last().size() + 1)
                    broken = true;
                states.append(drawn);
            } else {
                others.append(*frame);
            }
        }
    }

    QByteArray m_buffer;
};

// Reads until the service closes the connection or the time runs out;
// what came, and whether it closed.
QPair<QByteArray, bool> readUntilClosed(QTcpSocket &socket, int ms)
{
    QByteArray answer;
    const QDeadlineTimer deadline(ms);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return {answer, socket.state() != QAbstractSocket::ConnectedState};
}

qint64 statusKb(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

class TestWebGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oversizedRequestsAreRefusedUnread_data();
    void oversizedRequestsAreRefusedUnread();
    void framesAreCheckedFromTheirHeader_data();
    void framesAreCheckedFromTheirHeader();
    void everyStateHasADeadline_data();
    void everyStateHasADeadline();
    void countsStayTrueHoweverConnectionsEnd();
    void oneAddressHoldsAFew();
    void abuseMixLeavesFollowersWhole();

private:
    std::unique_ptr<PhoneService> startedService(const ServiceLimits &limits);
};

void TestWebGuard::initTestCase()
{
    // The abuse mix opens over a thousand sockets of its own.
    rlimit limit{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &limit) == 0);
    limit.rlim_cur = limit.rlim_max;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &limit) == 0);
    QVERIFY2(limit.rlim_cur >= 4096, "the system lets a program open too few files for these tests");
}

std::unique_ptr<PhoneService> TestWebGuard::startedService(const ServiceLimits &limits)
{
    auto service = std::make_unique<PhoneService>([](int) { return std::optional<CardView>(); });
    service->start({QHostAddress::LocalHost, 0}, limits);
    return service;
}

void TestWebGuard::oversizedRequestsAreRefusedUnread_data()
{
    QTest::addColumn<QByteArray>("head");   // sent first
    QTest::addColumn<QByteArray>("flood");  // then sent again and again, up to 64 MB
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("header past 8 KB") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ")
                                      << QByteArray(64 * 1024, 'a') << QByteArray("HTTP/1.1 431");
    QTest::newRow("endless request line") << QByteArray("GET /") << QByteArray(64 * 1024, 'b')
                                          << QByteArray("HTTP/1.1 431");
    QTest::newRow("body of 200 MB") << QByteArray("POST /stato HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 200000000\r\n\r\n")
                                    << QByteArray(64 * 1024, 'c') << QByteArray("HTTP/1.1 413");
    QTest::newRow("chunked body never ending")
        << QByteArray("POST /stato HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n")
        << QByteArray("10000\r\n") + QByteArray(0x10000, 'd') + "\r\n" << QByteArray("HTTP/1.1 413");
    QTest::newRow("body on a GET") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\n")
                                   << QByteArray() << QByteArray("HTTP/1.1 413");
}

// The answer comes while the client is still sending: the service decided
// from the first bytes, and what follows is dropped, never kept.
void TestWebGuard::oversizedRequestsAreRefusedUnread()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, flood);
    QFETCH(QByteArray, status);
    ServiceLimits limits;
    limits.headerTimeout = std::chrono::seconds(30);
    const std::unique_ptr<PhoneService> service = startedService(limits);
    QTcpSocket socket;
    connectFrom(socket, {}, service->port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(head);
    QByteArray answer;
    qint64 sent = head.size();
    const QDeadlineTimer deadline(20000);
    while (!answer.contains("\r\n\r\n") && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        if (!flood.isEmpty() && sent < 64 * 1024 * 1024 && socket.bytesToWrite() < 256 * 1024) {
            socket.write(flood);
            sent += flood.size();
        }
        socket.waitForReadyRead(20);
        answer += socket.readAll();
    }
    QVERIFY2(answer.startsWith(status), answer.left(300).constData());
    QVERIFY2(answer.contains("Connection: close"), answer.constData());
    if (!flood.isEmpty())
        QVERIFY2(sent < 64 * 1024 * 1024, "the service read everything before answering");
    const auto [rest, closed] = readUntilClosed(socket, 10000);
    QVERIFY(closed);
}

void TestWebGuard::framesAreCheckedFromTheirHeader_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("closeCode");   // 0: accepted, the page follows on
    QTest::newRow("1.5 GB announced") << frameBytes(Text, QByteArray(4096, 'x'), true, 1500000000ULL) << 1009;
    QTest::newRow("a message past 1 KB") << frameBytes(Text, QByteArray(1025, 'x')) << 1009;
    QTest::newRow("unmasked") << frameBytes(Text, "ciao", false) << 1002;
    QTest::newRow("a small message") << frameBytes(Text, QByteArray(1000, 'x')) << 0;
    QTest::newRow("a pong unasked") << frameBytes(Pong, "x") << 0;
}

void TestWebGuard::framesAreCheckedFromTheirHeader()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, closeCode);
    const std::unique_ptr<PhoneService> service = startedService({});
    QSignalSpy followers(service.get(), &PhoneService::followersChanged);
    const auto following = [&followers] { return followers.isEmpty() ? -1 : followers.last().first().toInt(); };
    RawFollower page({}, service->port());
    QTRY_COMPARE(page.states.size(), 1);
    page.socket.write(frame);
    if (closeCode == 0) {
        HallSnapshot next;
        next.drawn = {7};
        service->publish(next);
        QTRY_COMPARE(page.states.size(), 2);
        QVERIFY(page.others.isEmpty());
        return;
    }
    QTRY_VERIFY(!page.others.isEmpty());
    QCOMPARE(page.others.first().opcode, quint8(Close));
    QCOMPARE(page.others.first().closeCode(), closeCode);
    QTRY_VERIFY(page.socket.state() != QAbstractSocket::ConnectedState);
    QTRY_COMPARE(following(), 0);
}

void TestWebGuard::everyStateHasADeadline_data()
{
    QTest::addColumn<QByteArray>("request");   // "slow": one byte every 50 ms, never ending
    QTest::addColumn<QByteArray>("status");    // the answer before the close; empty: none
    QTest::addColumn<int>("closedAfterMs");    // at least
    QTest::addColumn<int>("closedBeforeMs");   // at most: well before the idle deadline, when it is not the cause
    QTest::newRow("nothing sent") << QByteArray() << QByteArray() << 1000 << 10000;
    QTest::newRow("headers one byte at a time") << QByteArray("slow") << QByteArray() << 1000 << 10000;
    QTest::newRow("idle after an answer")
        << QByteArray("GET /stato HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray("HTTP/1.1 200") << 3000 << 10000;
    QTest::newRow("Connection: close") << QByteArray("GET /stato HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                                       << QByteArray("HTTP/1.1 200") << 0 << 2500;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /stato HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.0 200") << 0 << 2500;
    QTest::newRow("HTTP/1.0 asking to stay")
        << QByteArray("GET /stato HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << QByteArray("HTTP/1.0 200") << 0 << 2500;
    QTest::newRow("a page answering no ping") << QByteArray(upgradeRequest.toByteArray())
                                              << QByteArray("HTTP/1.1 101") << 700 << 10000;
}

// Shortened deadlines stand for the real ones (10 s for a request, 15 s
// idle, 30 s without an answer to a ping): the same code keeps them.
void TestWebGuard::everyStateHasADeadline()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(int, closedAfterMs);
    QFETCH(int, closedBeforeMs);
    ServiceLimits limits;
    limits.headerTimeout = std::chrono::milliseconds(1000);
    limits.idleTimeout = std::chrono::milliseconds(3000);
    limits.pingTimeout = std::chrono::milliseconds(700);
    const std::unique_ptr<PhoneService> service = startedService(limits);
    QTcpSocket socket;
    connectFrom(socket, {}, service->port());
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    if (request == "slow") {
        const QByteArray line = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (int i = 0; socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000; ++i) {
            socket.write(line.mid(i, 1).isEmpty() ? QByteArray("a") : line.mid(i, 1));
            socket.waitForReadyRead(50);
            answer += socket.readAll();
        }
    } else {
        socket.write(request);
    }
    const auto [rest, closed] = readUntilClosed(socket, closedBeforeMs);
    answer += rest;
    QVERIFY2(closed, "the connection outlived its deadline");
    QVERIFY2(clock.elapsed() >= closedAfterMs, qPrintable(QString::number(clock.elapsed())));
    if (status.isEmpty())
        QVERIFY2(answer.isEmpty(), answer.constData());
    else
        QVERIFY2(answer.startsWith(status), answer.constData());
}

// Every way a connection ends gives its place back: after many rounds of
// each, the service still has every place for newcomers, and the console's
// count says what is true.
void TestWebGuard::countsStayTrueHoweverConnectionsEnd()
{
    ServiceLimits limits;
    limits.maxConnections = 4;
    limits.maxPerAddress = 4;
    limits.headerTimeout = std::chrono::milliseconds(1000);
    limits.idleTimeout = std::chrono::milliseconds(1000);
    limits.pingTimeout = std::chrono::milliseconds(1200);
    const std::unique_ptr<PhoneService> service = startedService(limits);
    QSignalSpy followers(service.get(), &PhoneService::followersChanged);
    const auto following = [&followers] { return followers.isEmpty() ? -1 : followers.last().first().toInt(); };
    const quint16 port = service->port();
    for (int round = 0; round < 3; ++round) {
        // Two pages following, then one reset and one closing properly.
        RawFollower reset({}, port), closing({}, port);
        QTRY_COMPARE(reset.states.size(), 1);
        QTRY_COMPARE(closing.states.size(), 1);
        QTRY_COMPARE(following(), 2);
        reset.socket.abort();
        closing.socket.write(frameBytes(Close, QByteArray("\x03\xe8", 2)));
        QTRY_COMPARE(following(), 0);
        QTRY_VERIFY(closing.socket.state() != QAbstractSocket::ConnectedState);

        // Four connections that end on their own: a page answering no
        // ping, a silent connection, a request left half way and an
        // answered one left idle.
        QTcpSocket silentPage, silent, half, idle;
        for (QTcpSocket *s : {&silentPage, &silent, &half, &idle}) {
            connectFrom(*s, {}, port);
            QVERIFY(s->waitForConnected(5000));
        }
        silentPage.write(upgradeRequest.toByteArray());
        half.write("GET /stato HTTP/1.1\r\n");
        idle.write("GET /stato HTTP/1.1\r\nHost: x\r\n\r\n");
        for (QTcpSocket *s : {&silentPage, &silent, &half, &idle})
            QVERIFY(readUntilClosed(*s, 5000).second);
        QTRY_COMPARE(following(), 0);
    }
    // Every place is free again: four connections at once are served.
    std::vector<std::unique_ptr<RawFollower>> hall;
    for (int i = 0; i < 4; ++i)
        hall.push_back(std::make_unique<RawFollower>(QString(), port));
    QTRY_COMPARE(following(), 4);
    for (const auto &page : hall)
        QCOMPARE(page->states.size(), 1);
}

void TestWebGuard::oneAddressHoldsAFew()
{
    ServiceLimits limits;
    limits.maxPerAddress = 3;
    const std::unique_ptr<PhoneService> service = startedService(limits);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        connectFrom(*held.back(), QStringLiteral("127.0.0.1"), service->port());
        QVERIFY(held.back()->waitForConnected(5000));
    }
    QTest::qWait(100);
    QTcpSocket fourth;
    connectFrom(fourth, QStringLiteral("127.0.0.1"), service->port());
    QVERIFY(fourth.waitForConnected(5000));
    fourth.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray refused = readUntilClosed(fourth, 5000).first;
    QVERIFY2(refused.startsWith("HTTP/1.1 429"), refused.constData());
    QVERIFY2(refused.contains("già 3 collegamenti") && refused.contains("Retry-After: 30"), refused.constData());

    // Another phone is served meanwhile.
    QTcpSocket other;
    connectFrom(other, QStringLiteral("127.0.0.2"), service->port());
    QVERIFY(other.waitForConnected(5000));
    other.write("GET /stato HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY(readUntilClosed(other, 5000).first.startsWith("HTTP/1.1 200"));

    // And the first phone has a place again once it frees one.
    held.pop_back();
    QByteArray again;
    const QDeadlineTimer deadline(5000);
    do {
        QTcpSocket retry;
        connectFrom(retry, QStringLiteral("127.0.0.1"), service->port());
        QVERIFY(retry.waitForConnected(5000));
        retry.write("GET /stato HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        again = readUntilClosed(retry, 5000).first;
    } while (!again.startsWith("HTTP/1.1 200") && !deadline.hasExpired());
    QVERIFY2(again.startsWith("HTTP/1.1 200"), again.constData());
}

// The whole mix at once, against the service alone in a process of its
// own: a thousand idle sockets, two hundred clients sending their headers a
// byte at a time, twenty headers and twenty frames of hundreds of
// megabytes, a flood of requests; meanwhile fifty pages join and follow a
// game. Every page gets every number in order, every attack is ended by
// its own limit, and the service's memory stays under a stated bound.
void TestWebGuard::abuseMixLeavesFollowersWhole()
{
    // What the service may add to its memory under the mix. Its own
    // sessions need some kilobytes each; reading one of the attacks whole
    // would take hundreds of megabytes. Built with the address sanitizer,
    // every allocation is larger (see the quarantine below), so the bound
    // holds for both builds.
    constexpr qint64 growthBoundKb = 96 * 1024;
    constexpr int pages = 50;
    constexpr int numbers = 30;
    constexpr qint64 attackBytes = 16 * 1024 * 1024;   // sent by each huge header and frame

    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Built with the address sanitizer, freed memory waits in a quarantine
    // of 256 MB by default, and the peak would count what every answer ever
    // took; a small one keeps the figure about what the service holds.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("quarantine_size_mb=16"));
    host.setProcessEnvironment(environment);
    // The service as it ships, with its real deadlines: a slow machine
    // running the test must not be mistaken for a slow client.
    host.start(QStringLiteral(NUMERELLA_PHONEHOST), {});
    QVERIFY(host.waitForStarted(10000));
    quint16 port = 0;
    int hostFollowers = -1;
    QByteArray hostOutput;
    connect(&host, &QProcess::readyReadStandardOutput, this, [&] {
        hostOutput += host.readAllStandardOutput();
        qsizetype end;
        while ((end = hostOutput.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = hostOutput.left(end).split(' ');
            hostOutput.remove(0, end + 1);
            if (words.value(0) == "port")
                port = quint16(words.value(1).toUInt());
            else if (words.value(0) == "followers")
                hostFollowers = words.value(1).toInt();
        }
    });
    QTRY_VERIFY(port != 0);
    QTest::qWait(200);
    const qint64 pid = host.processId();
    const qint64 startKb = statusKb(pid, "VmRSS");
    QVERIFY(startKb > 0);

    std::vector<std::unique_ptr<QTcpSocket>> idle, slow, headers, flood;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        connectFrom(*idle.back(), crowdAddress(20, i), port);
    }
    QTimer drip;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *s = slow.back().get();
        connect(s, &QTcpSocket::connected, s, [s] { s->write("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: "); });
        connect(&drip, &QTimer::timeout, s, [s] {
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write("a");
        });
        connectFrom(*s, crowdAddress(21, i), port);
    }
    drip.start(250);
    int refusedHeaders = 0;
    for (int i = 0; i < 20; ++i) {
        headers.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *s = headers.back().get();
        auto sent = std::make_shared<qint64>(0);
        auto answer = std::make_shared<QByteArray>();
        const auto more = [s, sent] {
            while (*sent < attackBytes && s->bytesToWrite() < 256 * 1024 && s->state() == QAbstractSocket::ConnectedState)
                *sent += s->write(QByteArray(64 * 1024, 'h'));
        };
        connect(s, &QTcpSocket::connected, s, [s, more] {
            s->write("GET / HTTP/1.1\r\nHost: x\r\nX-Huge: ");
            more();
        });
        connect(s, &QTcpSocket::bytesWritten, s, more);
        connect(s, &QTcpSocket::readyRead, s, [s, answer, &refusedHeaders] {
            const bool before = answer->startsWith("HTTP/1.1 431");
            *answer += s->readAll();
            refusedHeaders += !before && answer->startsWith("HTTP/1.1 431");
        });
        connectFrom(*s, crowdAddress(22, i, 1), port);
    }
    std::vector<std::unique_ptr<RawFollower>> frames;
    for (int i = 0; i < 20; ++i) {
        frames.push_back(std::make_unique<RawFollower>(crowdAddress(23, i, 1), port));
        RawFollower *f = frames.back().get();
        auto sent = std::make_shared<qint64>(0);
        const auto more = [f, sent] {
            QTcpSocket &s = f->socket;
            if (!f->upgraded || !f->others.isEmpty())
                return;
            if (*sent == 0)
                *sent += s.write(frameBytes(Text, {}, true, 1500000000ULL));
            while (*sent < attackBytes && s.bytesToWrite() < 256 * 1024 && s.state() == QAbstractSocket::ConnectedState)
                *sent += s.write(QByteArray(64 * 1024, 'f'));
        };
        connect(&f->socket, &QTcpSocket::readyRead, f, more);
        connect(&f->socket, &QTcpSocket::bytesWritten, f, more);
    }
    int flooded = 0;
    const QByteArray request = "GET /stato HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int i = 0; i < 8; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *s = flood.back().get();
        connect(s, &QTcpSocket::connected, s, [s, request] { s->write(request); });
        connect(s, &QTcpSocket::readyRead, s, [s, request, &flooded] {
            const int answers = int(s->readAll().count("HTTP/1.1 200"));
            flooded += answers;
            for (int a = 0; a < answers; ++a)
                s->write(request);
        });
        connectFrom(*s, crowdAddress(24, i, 1), port);
    }
    QTest::qWait(500);

    std::vector<std::unique_ptr<RawFollower>> hall;
    for (int i = 0; i < pages; ++i)
        hall.push_back(std::make_unique<RawFollower>(crowdAddress(25, i, 1), port));
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hall.begin(), hall.end(), [](const auto &p) { return !p->states.isEmpty(); }),
                             20000);
    for (int count = 1; count <= numbers; ++count) {
        host.write("publish " + QByteArray::number(count) + '\n');
        QTest::qWait(150);
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hall.begin(), hall.end(),
                                         [](const auto &p) { return !p->states.isEmpty() && p->states.last().size() == numbers; }),
                             20000);
    for (const auto &page : hall) {
        QVERIFY(!page->broken);
        QVERIFY(page->others.isEmpty());
    }

    // Each attack was ended by its own limit.
    QTRY_COMPARE_WITH_TIMEOUT(refusedHeaders, 20, 20000);
    // Each frame is refused from its header: the service answers with a
    // close frame (1009), then reads what still comes for a moment and
    // closes. A client still sending by then is reset, and the reset may
    // take the close frame with it before the client reads it; so each
    // attack must end, and every close frame that arrived must say 1009.
    const auto framesEnded = [&frames] {
        return std::all_of(frames.begin(), frames.end(), [](const auto &f) {
            return f->upgraded && (!f->others.isEmpty() || f->socket.state() == QAbstractSocket::UnconnectedState);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(framesEnded(), 20000);
    int framesRefused = 0;
    for (const auto &f : frames) {
        if (!f->others.isEmpty()) {
            QCOMPARE(f->others.first().opcode, quint8(Close));
            QCOMPARE(f->others.first().closeCode(), 1009);
            ++framesRefused;
        }
    }
    // Refused, they would wait for the attacker's close, as a closing
    // WebSocket does; they go.
    frames.clear();
    const auto closedAll = [](const std::vector<std::unique_ptr<QTcpSocket>> &sockets) {
        return std::all_of(sockets.begin(), sockets.end(),
                           [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; });
    };
    // Closed by the service within its 10 s for a request.
    QTRY_VERIFY_WITH_TIMEOUT(closedAll(idle), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(closedAll(slow), 20000);
    for (const auto &s : slow)
        QVERIFY(s->readAll().isEmpty());
    QVERIFY2(flooded > 200, qPrintable(QString::number(flooded)));

    const qint64 peakKb = statusKb(pid, "VmHWM");
    qInfo("phonehost memory: %lld kB at start, %lld kB at its peak under the mix (bound: start + %lld kB); "
          "%d flood answers; %d of 20 huge frames seen refused with 1009 before the reset",
          startKb, peakKb, growthBoundKb, flooded, framesRefused);
    QVERIFY2(peakKb - startKb < growthBoundKb, qPrintable(QString::number(peakKb - startKb)));

    // The count is true after it all: the pages, and no one else.
    QTRY_COMPARE(hostFollowers, pages);
    hall.clear();
    QTRY_COMPARE(hostFollowers, 0);
    host.write("quit\n");
    QVERIFY(host.waitForFinished(10000));
    QCOMPARE(host.exitCode(), 0);
}

QTEST_MAIN(TestWebGuard)
#include "tst_webguard.moc"
