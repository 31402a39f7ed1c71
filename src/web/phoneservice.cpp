/*
 * Parses the organiser's address text and holds the console's side of the phones' service. The
 * last snapshot and card lookup are kept even while no server runs, and each new PhoneServer is
 * given them on start. Follower counts come in on the server's thread and are merged into one
 * queued signal on this object's thread. Stopping destroys the server, which joins its thread, and
 * then reports zero followers.
 */
#include "web/phoneservice.h"

#include "base/failure.h"
#include "web/phoneserver.h"

#include <QNetworkInterface>

namespace web {

ListenAddress parseListenAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The last colon, because IPv6 hosts contain colons: "[::1]:8080" gives host "[::1]" and port
    // "8080".
    const qsizetype colon = trimmed.lastIndexOf(u':');
    const auto failure = [&text] {
        return Failure(QStringLiteral("Indirizzo per i telefoni non valido: \"%1\". Si scrive INDIRIZZO:PORTA, "
                                      "per esempio 192.168.1.10:8080, oppure :8080 per tutti gli indirizzi.")
                           .arg(text));
    };
    if (colon < 0)
        throw failure();
    bool ok = false;
    const uint port = trimmed.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw failure();
    QString host = trimmed.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    ListenAddress where;
    where.port = quint16(port);
    // An empty host, as in ":8080", keeps the default Any address.
    if (!host.isEmpty() && !where.address.setAddress(host))
        throw failure();
    return where;
}

PhoneService::PhoneService(CardLookup cards, QObject *parent) : QObject(parent), m_cards(std::move(cards))
{
}

PhoneService::~PhoneService()
{
    stop();
}

void PhoneService::start(const ListenAddress &where, const ServiceLimits &limits)
{
    // The old server goes first, so its port is free before the new one binds.
    stop();
    m_followers = 0;
    m_server = std::make_unique<PhoneServer>(where, limits, m_cards, [this](int count) { followersCounted(count); });
    // Pages joining the new server see the state published while none ran.
    m_server->publish(m_snapshot);
    m_where = where;
}

void PhoneService::stop()
{
    if (!m_server)
        return;
    m_server.reset();
    m_followers = 0;
    emit followersChanged(0);
}

quint16 PhoneService::port() const
{
    return m_server ? m_server->port() : 0;
}

int PhoneService::connectionBound() const
{
    return m_server ? m_server->connectionBound() : 0;
}

void PhoneService::followersCounted(int count)
{
    m_followers = count;
    // Only the first count since the last delivery queues a call. Later counts only overwrite
    // m_followers, and the queued call emits the newest value.
    if (m_countPending.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        m_countPending = false;
        // A count from a server stopped since is stale: stopping said 0.
        if (m_server)
            emit followersChanged(m_followers);
    }, Qt::QueuedConnection);
}

QString PhoneService::joinUrl() const
{
    QHostAddress host = m_where.address;
    // On every address, the first interface that is up, running, not loopback and has an IPv4
    // address gives the host.
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6) {
        host = QHostAddress::LocalHost;
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            const auto flags = interface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
                || flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            const auto entries = interface.addressEntries();
            const auto entry = std::find_if(entries.begin(), entries.end(), [](const QNetworkAddressEntry &e) {
                return e.ip().protocol() == QAbstractSocket::IPv4Protocol;
            });
            if (entry != entries.end()) {
                host = entry->ip();
                break;
            }
        }
    }
    // An IPv6 host goes in brackets so the port's colon stays separate.
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host.toString() + u']'
                                                                          : host.toString();
    return QStringLiteral("http://%1:%2/").arg(name).arg(port());
}

void PhoneService::publish(const HallSnapshot &snapshot)
{
    // Kept while stopped too, so the next start publishes it.
    m_snapshot = snapshot;
    if (m_server)
        m_server->publish(snapshot);
}

void PhoneService::setCards(CardLookup cards)
{
    m_cards = std::move(cards);
    if (m_server)
        m_server->setCards(m_cards);
}

} // namespace web
