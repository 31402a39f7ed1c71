#pragma once

#include "web/hallsnapshot.h"
#include "web/phoneserver.h"
#include "web/phoneservice.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

// The inside of the phones' server, shared by its two files: the server's
// state and bounds (phoneserver.cpp) and the connections it serves
// (phonesessions.cpp). Everything here lives and runs in the server's one
// thread; only PhoneServer talks to it from outside, by posting.
namespace web {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Bytes sent as they are to many pages: one copy for every follower.
using SharedText = std::shared_ptr<const std::string>;

class WsSession;

// Anything open that the server must be able to close when it stops.
class Closable
{
public:
    virtual ~Closable() = default;
    virtual void abort() = 0;
};

// A connection's place within the bounds, given back when the connection
// ends however it ends: closed, reset, timed out or handed from HTTP to
// WebSocket (the slot moves with it), so the counts never drift.
class ConnectionSlot
{
public:
    ConnectionSlot() = default;
    ConnectionSlot(PhoneServer::Core *core, const net::ip::address &address) : m_core(core), m_address(address) {}
    ConnectionSlot(ConnectionSlot &&other) noexcept;
    ConnectionSlot &operator=(ConnectionSlot &&other) noexcept;
    ~ConnectionSlot();

private:
    void release();

    PhoneServer::Core *m_core = nullptr;
    net::ip::address m_address;
};

class PhoneServer::Core
{
    // The bounds and the state come first, so they are destroyed last: when
    // the io_context goes, the handlers it still holds own sessions whose
    // ends reach into them.
    ServiceLimits m_limits;
    CardLookup m_cards;
    FollowersChanged m_followersChanged;
    int m_connectionBound = 0;

    HallSnapshot m_snapshot;
    quint64 m_version = 0;
    SharedText m_stateJson;
    SharedText m_page;

    int m_connections = 0;
    int m_lingering = 0;
    std::map<net::ip::address, int> m_perAddress;
    std::unordered_set<Closable *> m_open;
    std::vector<WsSession *> m_followers;
    bool m_stopping = false;

public:
    net::io_context ioContext{1};
    tcp::acceptor acceptor{ioContext};
    quint16 port = 0;
    std::thread thread;

    static constexpr int maxLingering = 256;

    Core(const ServiceLimits &limits, CardLookup cards, FollowersChanged followersChanged);
    ~Core();

    // Server thread only from here on.
    void run();
    void stop();

    void publish(const HallSnapshot &snapshot);
    void setCards(CardLookup cards) { m_cards = std::move(cards); }

    enum class Admission { Admitted, ServerFull, AddressFull };
    Admission admit(const net::ip::address &address, ConnectionSlot *slot);
    void release(const net::ip::address &address);

    // A page asks to follow; false when the bound of followers is reached.
    bool addFollower(WsSession *follower);
    void removeFollower(WsSession *follower);

    void opened(Closable *c) { m_open.insert(c); }
    void closed(Closable *c) { m_open.erase(c); }
    // Sockets closing after a refusal or a last answer: a few at a time,
    // since each one is a file descriptor that a follower could use.
    bool mayLinger() const { return m_lingering < maxLingering; }
    void lingerStarted() { ++m_lingering; }
    void lingerEnded() { --m_lingering; }

    const ServiceLimits &limits() const { return m_limits; }
    const CardLookup &cards() const { return m_cards; }
    const HallSnapshot &snapshot() const { return m_snapshot; }
    const SharedText &stateJson() const { return m_stateJson; }
    const SharedText &page() const { return m_page; }
    int connectionBound() const { return m_connectionBound; }

private:
    void accept();
    void onAccept(const boost::system::error_code &error, tcp::socket socket);

    net::steady_timer m_acceptRetry{ioContext};
    net::executor_work_guard<net::io_context::executor_type> m_work{ioContext.get_executor()};
};

// Serves one connection's requests until it closes or becomes a follower.
void serveHttp(PhoneServer::Core &core, tcp::socket socket, ConnectionSlot slot);
// Writes a fixed refusal and closes; the connection got no slot.
void refuse(PhoneServer::Core &core, tcp::socket socket, PhoneServer::Core::Admission why);

} // namespace web
