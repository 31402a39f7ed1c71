#pragma once

#include "web/hallsnapshot.h"

#include <QString>

#include <functional>
#include <memory>

// The phones' service on the network, in a thread of its own: Boost.Beast
// reads the requests and speaks WebSocket; this class owns that thread and
// is the only way in from the console's side. Not for use outside
// PhoneService. No Boost header leaks from here, so only the server's own
// files pay for compiling them.
namespace web {

struct ListenAddress;
struct ServiceLimits;

class PhoneServer
{
public:
    // Called in the server's thread each time the number of pages following
    // the game changes.
    using FollowersChanged = std::function<void(int followers)>;

    // Binds to the address and starts serving at once. Throws Failure with
    // an Italian message when the address cannot be used.
    PhoneServer(const ListenAddress &where, const ServiceLimits &limits, CardLookup cards,
                FollowersChanged followersChanged);
    // Closes every connection and joins the thread.
    ~PhoneServer();

    PhoneServer(const PhoneServer &) = delete;
    PhoneServer &operator=(const PhoneServer &) = delete;

    quint16 port() const;
    // Connections the server could take at most, after the process's own
    // limit on open files.
    int connectionBound() const;

    // Both return at once; the server thread takes the value when it can.
    void publish(const HallSnapshot &snapshot);
    void setCards(CardLookup cards);

    class Core;

private:
    std::unique_ptr<Core> m_core;
};

} // namespace web
