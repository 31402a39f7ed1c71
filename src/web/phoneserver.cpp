#include "web/phoneserver.h"

#include "base/failure.h"
#include "web/page.h"
#include "web/phonesessions.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>

#include <QDir>

#include <algorithm>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace web {

namespace {

// The console comes first: on a busy computer the pages wait a little,
// never the board.
constexpr int serverNice = 5;
// Files the program keeps for itself beside the service's sockets: the
// store, the game file, fonts, the display, and the sockets of refusals
// being closed.
constexpr int reservedFiles = 128 + PhoneServer::Core::maxLingering;
// After running out of file descriptors, accepting waits this long.
constexpr auto acceptPause = std::chrono::milliseconds(100);

QString bindErrorText(const boost::system::error_code &error)
{
    if (error == net::error::address_in_use)
        return QStringLiteral("la porta è già usata da un altro programma");
    if (error == boost::system::errc::address_not_available)
        return QStringLiteral("l'indirizzo non è di questo computer");
    if (error == net::error::access_denied)
        return QStringLiteral("il sistema non lo permette (le porte sotto 1024 sono riservate)");
    return QString::fromStdString(error.message());
}

// Five thousand phones need more sockets than Linux lets a program open by
// default (1024); the hard limit is the system's, the soft one ours to
// raise. Returns how many descriptors the service may still open.
int freeDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024 - reservedFiles;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const qsizetype open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    const rlim_t usable = std::min<rlim_t>(limit.rlim_cur, 1 << 24);
    return std::max(0, int(usable) - int(open) - reservedFiles);
}

tcp::endpoint endpointOf(const ListenAddress &where)
{
    const QHostAddress &a = where.address;
    if (a == QHostAddress::Any || a == QHostAddress::AnyIPv6)
        return {net::ip::address_v6::any(), where.port};
    if (a == QHostAddress::AnyIPv4)
        return {net::ip::address_v4::any(), where.port};
    boost::system::error_code error;
    const net::ip::address address = net::ip::make_address(a.toString().toStdString(), error);
    return {error ? net::ip::address(net::ip::address_v4::loopback()) : address, where.port};
}

// Every IPv4 client of a dual-stack socket comes as ::ffff:a.b.c.d: one
// phone has one address, whichever way it came.
net::ip::address plainAddress(const net::ip::address &address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    return address;
}

// Asio opens its sockets without close-on-exec: a browser or a printer
// filter started by the program would inherit them and hold the port, or a
// phone's connection, after the service let them go.
void closeOnExec(int descriptor)
{
    fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
}

void listenOn(tcp::acceptor &acceptor, const tcp::endpoint &endpoint, boost::system::error_code &error)
{
    error.clear();
    acceptor.close(error);
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        closeOnExec(acceptor.native_handle());
    // Every address means IPv4's too.
    if (!error && endpoint.address().is_v6())
        acceptor.set_option(net::ip::v6_only(false), error);
    if (!error)
        acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(net::socket_base::max_listen_connections, error);
}

} // namespace

ConnectionSlot::ConnectionSlot(ConnectionSlot &&other) noexcept
    : m_core(std::exchange(other.m_core, nullptr)), m_address(other.m_address)
{
}

ConnectionSlot &ConnectionSlot::operator=(ConnectionSlot &&other) noexcept
{
    if (this != &other) {
        release();
        m_core = std::exchange(other.m_core, nullptr);
        m_address = other.m_address;
    }
    return *this;
}

ConnectionSlot::~ConnectionSlot()
{
    release();
}

void ConnectionSlot::release()
{
    if (m_core)
        std::exchange(m_core, nullptr)->release(m_address);
}

PhoneServer::Core::Core(const ServiceLimits &limits, CardLookup cards, FollowersChanged followersChanged)
    : m_limits(limits),
      m_cards(std::move(cards)),
      m_followersChanged(std::move(followersChanged)),
      m_connectionBound(std::min(limits.maxConnections, freeDescriptors())),
      m_stateJson(std::make_shared<const std::string>(snapshotJson({}, 0).toStdString())),
      m_page(std::make_shared<const std::string>(pageHtml().toStdString()))
{
}

PhoneServer::Core::~Core() = default;

void PhoneServer::Core::run()
{
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), serverNice);
    // Named, so top and the benchmarks can tell its time from the console's.
    pthread_setname_np(pthread_self(), "telefoni");
    accept();
    for (;;) {
        // A handler that throws (memory, most likely) loses its own
        // connection, never the service.
        try {
            ioContext.run();
            return;
        } catch (const std::exception &) {
        }
    }
}

void PhoneServer::Core::stop()
{
    m_stopping = true;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    m_acceptRetry.cancel();
    m_work.reset();
    // Each closes its socket; their handlers then end with an error and the
    // sessions go, and with them the io_context's last work.
    const std::vector<Closable *> open(m_open.begin(), m_open.end());
    for (Closable *c : open)
        c->abort();
}

void PhoneServer::Core::accept()
{
    acceptor.async_accept([this](const boost::system::error_code &error, tcp::socket socket) {
        onAccept(error, std::move(socket));
    });
}

void PhoneServer::Core::onAccept(const boost::system::error_code &error, tcp::socket socket)
{
    if (m_stopping || error == net::error::operation_aborted)
        return;
    if (error == net::error::no_descriptors || error == net::error::no_buffer_space
        || error == boost::system::errc::too_many_files_open_in_system) {
        // Out of descriptors: the connection waits in the backlog and the
        // loop does not spin.
        m_acceptRetry.expires_after(acceptPause);
        m_acceptRetry.async_wait([this](const boost::system::error_code &e) {
            if (!e && !m_stopping)
                accept();
        });
        return;
    }
    if (!error) {
        closeOnExec(socket.native_handle());
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        const tcp::endpoint remote = socket.remote_endpoint(ignored);
        ConnectionSlot slot;
        const Admission admission = ignored ? Admission::ServerFull : admit(plainAddress(remote.address()), &slot);
        // Out of memory for one connection is that connection's loss: the
        // next is accepted all the same.
        try {
            if (admission == Admission::Admitted)
                serveHttp(*this, std::move(socket), std::move(slot));
            else
                refuse(*this, std::move(socket), admission);
        } catch (const std::exception &) {
        }
    }
    accept();
}

PhoneServer::Core::Admission PhoneServer::Core::admit(const net::ip::address &address, ConnectionSlot *slot)
{
    if (m_connections >= m_connectionBound)
        return Admission::ServerFull;
    int &fromAddress = m_perAddress[address];
    if (fromAddress >= m_limits.maxPerAddress) {
        return Admission::AddressFull;
    }
    ++fromAddress;
    ++m_connections;
    *slot = ConnectionSlot(this, address);
    return Admission::Admitted;
}

void PhoneServer::Core::release(const net::ip::address &address)
{
    --m_connections;
    const auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --it->second <= 0)
        m_perAddress.erase(it);
}

bool PhoneServer::Core::addFollower(WsSession *follower)
{
    if (m_stopping || int(m_followers.size()) >= m_limits.maxFollowers)
        return false;
    m_followers.push_back(follower);
    m_followersChanged(int(m_followers.size()));
    return true;
}

void PhoneServer::Core::removeFollower(WsSession *follower)
{
    const auto it = std::find(m_followers.begin(), m_followers.end(), follower);
    if (it == m_followers.end())
        return;
    // Order among followers means nothing: the last takes the gap.
    *it = m_followers.back();
    m_followers.pop_back();
    if (!m_stopping)
        m_followersChanged(int(m_followers.size()));
}

PhoneServer::PhoneServer(const ListenAddress &where, const ServiceLimits &limits, CardLookup cards,
                         FollowersChanged followersChanged)
    : m_core(std::make_unique<Core>(limits, std::move(cards), std::move(followersChanged)))
{
    boost::system::error_code error;
    tcp::endpoint endpoint = endpointOf(where);
    listenOn(m_core->acceptor, endpoint, error);
    if (error && endpoint.address().is_v6() && endpoint.address().is_unspecified()) {
        // Every address on a system without IPv6 means every IPv4 address.
        endpoint = {net::ip::address_v4::any(), where.port};
        listenOn(m_core->acceptor, endpoint, error);
    }
    if (error) {
        throw Failure(QStringLiteral("Impossibile aprire la pagina per i telefoni su %1, porta %2: %3.")
                          .arg(where.address.toString())
                          .arg(where.port)
                          .arg(bindErrorText(error)));
    }
    m_core->port = m_core->acceptor.local_endpoint().port();
    Core *core = m_core.get();
    core->thread = std::thread([core] { core->run(); });
}

PhoneServer::~PhoneServer()
{
    Core *core = m_core.get();
    net::post(core->ioContext, [core] { core->stop(); });
    core->thread.join();
}

quint16 PhoneServer::port() const
{
    return m_core->port;
}

int PhoneServer::connectionBound() const
{
    return m_core->connectionBound();
}

void PhoneServer::publish(const HallSnapshot &snapshot)
{
    Core *core = m_core.get();
    net::post(core->ioContext, [core, snapshot] { core->publish(snapshot); });
}

void PhoneServer::setCards(CardLookup cards)
{
    Core *core = m_core.get();
    net::post(core->ioContext, [core, cards = std::move(cards)]() mutable { core->setCards(std::move(cards)); });
}

} // namespace web
