#include "web/phoneserver.h"

#include "web/page.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace web {

namespace {

constexpr QByteArrayView eventsPath = "/eventi";
constexpr QByteArrayView cardPrefix = "/cartella/";
// A card number longer than this is no card of any store.
constexpr int maxCardDigits = 9;
// A refused client is given this long to read its refusal.
constexpr int refusalMilliseconds = 5000;

QString listenErrorText(const QTcpServer &server)
{
    switch (server.serverError()) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("la porta è già usata da un altro programma");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("l'indirizzo non è di questo computer");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("il sistema non lo permette (le porte sotto 1024 sono riservate)");
    default:
        return server.errorString();
    }
}

QByteArray plainText(const QString &text)
{
    return text.toUtf8() + '\n';
}

} // namespace

void BoundedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    if (m_open >= m_maxOpen) {
        const QByteArray body = plainText(
            QStringLiteral("Troppi collegamenti: il tabellone ne accetta al massimo %1. Riprovate tra poco.")
                .arg(m_maxOpen));
        socket->write("HTTP/1.1 503 Service Unavailable\r\n"
                       "Content-Type: text/plain; charset=utf-8\r\n"
                       "Retry-After: 30\r\n"
                       "Connection: close\r\n"
                       "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // What the client sent is read and dropped: closing on unread data
        // would reset the connection before the client reads the answer.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(refusalMilliseconds, socket, &QTcpSocket::abort);
        socket->disconnectFromHost();
        return;
    }
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
    addPendingConnection(socket);
}

PhoneServer::PhoneServer(PhoneService *service, CardLookup cards, const ServiceLimits &limits)
    : m_service(service), m_cards(std::move(cards)), m_limits(limits), m_stateJson(snapshotJson({}, 0))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &PhoneServer::acceptFollowers);
}

bool PhoneServer::listenOn(const ListenAddress &where, quint16 *port, QString *error)
{
    // A page that follows holds one connection; loading it, its state and
    // its cards may hold one more for a while.
    auto *tcp = new BoundedTcpServer(2 * m_limits.maxFollowers, this);
    if (!tcp->listen(where.address, where.port)) {
        *error = QStringLiteral("Impossibile aprire la pagina per i telefoni su %1, porta %2: %3.")
                     .arg(where.address.toString())
                     .arg(where.port)
                     .arg(listenErrorText(*tcp));
        delete tcp;
        return false;
    }
    *port = tcp->serverPort();
    bind(tcp);
    return true;
}

void PhoneServer::publish(const HallSnapshot &snapshot)
{
    m_snapshot = snapshot;
    m_stateJson = snapshotJson(snapshot, ++m_version);
    const QString message = QString::fromUtf8(m_stateJson);
    for (QWebSocket *follower : QList<QWebSocket *>(m_followers)) {
        // A page that does not read would make its socket hold every later
        // state; past the bound it is dropped, and reconnects if it lives.
        if (follower->bytesToWrite() > m_limits.maxPendingBytes)
            dropFollower(follower);
        else
            follower->sendTextMessage(message);
    }
}

bool PhoneServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toLatin1();
    // Qt HTTP Server asks first whether to upgrade a connection to a
    // WebSocket: true, with nothing written, hands it over; false answers 404.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return request.method() == QHttpServerRequest::Method::Get && path == eventsPath;
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(plainText(QStringLiteral("Questa pagina si può solo leggere.")),
                        {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET"}},
                        QHttpServerResponder::StatusCode::MethodNotAllowed);
        return true;
    }
    if (path == "/") {
        responder.write(pageHtml(), {{"Content-Type", "text/html; charset=utf-8"},
                                     {"Cache-Control", "no-cache"},
                                     {"X-Content-Type-Options", "nosniff"}});
        return true;
    }
    if (path == "/stato") {
        responder.write(m_stateJson, {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}});
        return true;
    }
    if (path.startsWith(cardPrefix)) {
        answerCard(QString::fromLatin1(path.mid(cardPrefix.size())), responder);
        return true;
    }
    responder.write(plainText(QStringLiteral("Pagina inesistente.")), {{"Content-Type", "text/plain; charset=utf-8"}},
                    QHttpServerResponder::StatusCode::NotFound);
    return true;
}

void PhoneServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket)
        .write(plainText(QStringLiteral("Pagina inesistente.")), {{"Content-Type", "text/plain; charset=utf-8"}},
               QHttpServerResponder::StatusCode::NotFound);
}

void PhoneServer::answerCard(const QString &digits, QHttpServerResponder &responder)
{
    bool ok = digits.size() <= maxCardDigits && !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    const int number = ok ? digits.toInt() : 0;
    std::optional<CardView> card;
    if (number > 0 && m_cards)
        card = m_cards(number);
    if (!card || !card->inPlay) {
        const QString text = number > 0
            ? QStringLiteral("La cartella %1 non è tra le cartelle in gioco.").arg(number)
            : QStringLiteral("Il numero della cartella è fatto solo di cifre.");
        responder.write(QJsonDocument(QJsonObject{{QStringLiteral("errore"), text}}),
                        {{"Cache-Control", "no-store"}}, QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    responder.write(cardJson(*card, m_snapshot), {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}});
}

void PhoneServer::acceptFollowers()
{
    while (hasPendingWebSocketConnections()) {
        QWebSocket *follower = nextPendingWebSocketConnection().release();
        follower->setParent(this);
        connect(follower, &QWebSocket::disconnected, this, [this, follower] { dropFollower(follower); });
        if (m_followers.size() >= m_limits.maxFollowers) {
            follower->close(QWebSocketProtocol::CloseCodePolicyViolated,
                            QStringLiteral("Troppi telefoni collegati: al massimo %1. Riprovate tra poco.")
                                .arg(m_limits.maxFollowers));
            continue;
        }
        // What a page sends is never read: the service only speaks.
        follower->setMaxAllowedIncomingMessageSize(1024);
        m_followers.append(follower);
        follower->sendTextMessage(QString::fromUtf8(m_stateJson));
        PhoneService *service = m_service;
        const int count = int(m_followers.size());
        QMetaObject::invokeMethod(service, [service, count] { emit service->followersChanged(count); },
                                  Qt::QueuedConnection);
    }
}

void PhoneServer::dropFollower(QWebSocket *follower)
{
    const bool wasFollowing = m_followers.removeOne(follower);
    follower->disconnect(this);
    follower->abort();
    follower->deleteLater();
    if (wasFollowing) {
        PhoneService *service = m_service;
        const int count = int(m_followers.size());
        QMetaObject::invokeMethod(service, [service, count] { emit service->followersChanged(count); },
                                  Qt::QueuedConnection);
    }
}

} // namespace web
