#pragma once

#include "web/hallsnapshot.h"

#include <QHostAddress>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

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
// never take the console's time. Connections are bounded: past
// maxFollowers live pages, or twice as many open connections in all, a new
// one gets a clear refusal; a client that stops reading is dropped once
// maxPendingBytes wait for it, while the others keep up.
namespace web {

class PhoneServer;

struct ServiceLimits
{
    int maxFollowers = 300;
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
    bool isListening() const { return m_listening; }
    // The port listened on, 0 when stopped.
    quint16 port() const { return m_port; }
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
    class ServerThread : public QThread
    {
    public:
        PhoneService *service = nullptr;
        ListenAddress where;
        ServiceLimits limits;
        PhoneServer *server = nullptr;
        QString error;     // why listening failed, when it did
        quint16 port = 0;
        QSemaphore ready;

    protected:
        void run() override;
    };

    CardLookup m_cards;
    ServerThread m_thread;
    ListenAddress m_where;
    bool m_listening = false;
    quint16 m_port = 0;
    HallSnapshot m_snapshot;
};

} // namespace web
