#include "web/phoneservice.h"

#include "base/failure.h"
#include "web/phoneserver.h"

#include <QNetworkInterface>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace web {

namespace {

constexpr int serverNice = 5;

} // namespace

ListenAddress parseListenAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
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
    if (!host.isEmpty() && !where.address.setAddress(host))
        throw failure();
    return where;
}

void PhoneService::ServerThread::run()
{
    // The console comes first: on a busy computer the pages wait a little,
    // never the board. Qt's thread priorities do not reach Linux's normal
    // scheduler, a thread's own nice value does.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), serverNice);
    PhoneServer phoneServer(service, service->m_cards, limits);
    if (!phoneServer.listenOn(where, &port, &error)) {
        ready.release();
        return;
    }
    phoneServer.publish(service->m_snapshot);
    server = &phoneServer;
    ready.release();
    exec();
    server = nullptr;
}

PhoneService::PhoneService(CardLookup cards, QObject *parent) : QObject(parent), m_cards(std::move(cards))
{
    m_thread.service = this;
    m_thread.setObjectName(QStringLiteral("telefoni"));
}

PhoneService::~PhoneService()
{
    stop();
}

void PhoneService::start(const ListenAddress &where, const ServiceLimits &limits)
{
    stop();
    m_thread.where = where;
    m_thread.limits = limits;
    m_thread.error.clear();
    m_thread.start();
    m_thread.ready.acquire();
    if (!m_thread.server) {
        m_thread.wait();
        throw Failure(m_thread.error);
    }
    m_where = where;
    m_port = m_thread.port;
    m_listening = true;
}

void PhoneService::stop()
{
    if (!m_thread.isRunning())
        return;
    m_thread.quit();
    m_thread.wait();
    m_listening = false;
    m_port = 0;
    emit followersChanged(0);
}

QString PhoneService::joinUrl() const
{
    QHostAddress host = m_where.address;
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
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host.toString() + u']'
                                                                          : host.toString();
    return QStringLiteral("http://%1:%2/").arg(name).arg(m_port);
}

void PhoneService::publish(const HallSnapshot &snapshot)
{
    m_snapshot = snapshot;
    if (PhoneServer *server = m_listening ? m_thread.server : nullptr)
        QMetaObject::invokeMethod(server, [server, snapshot] { server->publish(snapshot); }, Qt::QueuedConnection);
}

void PhoneService::setCards(CardLookup cards)
{
    m_cards = std::move(cards);
    if (PhoneServer *server = m_listening ? m_thread.server : nullptr)
        QMetaObject::invokeMethod(server, [server, cards = m_cards] { server->setCards(cards); }, Qt::QueuedConnection);
}

} // namespace web
