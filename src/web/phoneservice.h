#pragma once

#include "web/hallsnapshot.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

// The read-only view of the game for phones, tablets and a streaming PC on
// the hall's network: off until the organiser starts it on the address and
// port chosen.
//
//   /            the page, one file of our own with no outside resources
//   /stato       the state as JSON (see snapshotJson)
//   /cartella/N  card N as printed, when it is in play (see cardJson)
//   /eventi      the state again at each change, as WebSocket messages
//
// Only GET (and the WebSocket upgrade of /eventi) is answered; anything else
// gets 404 or 405. Nothing received changes the game: the service only
// passes on what its owner publishes.
//
// The service runs in a thread of its own, so the console only hands it a
// value: the pages it serves, the JSON it writes and the clients it feeds
// never take the console's time.
//
// Whoever reaches the hall's network reaches the service, so everything it
// reads is bounded before memory is spent on it, and every state of a
// connection has a deadline (see ServiceLimits). Past a bound a newcomer
// gets a clear refusal and the connections already open carry on; a page
// that stops reading is dropped once maxPendingBytes wait for it, while the
// others keep up.
namespace web {

class PhoneServer;

struct ServiceLimits
{
    // Pages following the game at once.
    int maxFollowers = 5000;
    // Connections open at once, following or not: a page holds one while
    // it follows and another for a moment while it loads.
    int maxConnections = 6000;
    // Connections from one address: one phone or computer cannot take the
    // hall's places.
    int maxPerAddress = 8;
    // A request's line and headers; past it, 431. No request has a body:
    // one announced gets 413 without being read.
    int headerBytes = 8 * 1024;
    // What a page may send over its WebSocket (it need send nothing): a
    // larger message is refused from its frame header (close 1009).
    int messageBytes = 1024;
    // A new connection's request must arrive whole within headerTimeout; a
    // connection left open after an answer waits idleTimeout for the next.
    std::chrono::milliseconds headerTimeout{10'000};
    std::chrono::milliseconds idleTimeout{15'000};
    // A page is pinged when silent for half of it and closed when silent
    // for all of it; browsers answer pings by themselves.
    std::chrono::milliseconds pingTimeout{30'000};
    qint64 maxPendingBytes = 256 * 1024;
};

// "192.168.1.10:8080", "0.0.0.0:8080", "[::]:8080", ":8080" (every address):
// what an organiser writes after --web. Throws Failure with an Italian
// message on anything else.
struct ListenAddress
{
    QHostAddress address = QHostAddress::Any;
    quint16 port = 0;
};
ListenAddress parseListenAddress(const QString &text);

class PhoneService : public QObject
{
    Q_OBJECT

public:
    explicit PhoneService(CardLookup cards, QObject *parent = nullptr);
    ~PhoneService() override;

    // Starts listening; port 0 takes a free one. Throws Failure with an
    // Italian message when the address cannot be used (not one of this
    // computer's, or the port taken). A running service stops first.
    void start(const ListenAddress &where, const ServiceLimits &limits = {});
    // Closes every connection and stops listening.
    void stop();
    bool isListening() const { return m_server != nullptr; }
    // The port listened on, 0 when stopped.
    quint16 port() const;
    // The connections the service can hold at once: ServiceLimits's, or
    // fewer when the system lets the program open fewer files.
    int connectionBound() const;
    // The address to type or scan on a phone, "http://192.168.1.10:8080/":
    // the address listened on, or, when listening on every address, this
    // computer's first address on a network (loopback when it has none).
    QString joinUrl() const;

    // The state to show from now on; returns at once.
    void publish(const HallSnapshot &snapshot);
    // The cards of a new game (see CardLookup).
    void setCards(CardLookup cards);

signals:
    // The pages following the game changed in number.
    void followersChanged(int count);

private:
    void followersCounted(int count);

    CardLookup m_cards;
    std::unique_ptr<PhoneServer> m_server;
    ListenAddress m_where;
    HallSnapshot m_snapshot;
    // The count as the server thread last gave it, and whether the console
    // has yet to hear of it: a thousand phones joining at once make one
    // signal, not a thousand.
    std::atomic<int> m_followers = 0;
    std::atomic<bool> m_countPending = false;
};

} // namespace web
