#pragma once

#include "web/hallsnapshot.h"
#include "web/phoneservice.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QTcpServer>

class QWebSocket;

// The phones' service inside its own thread: Qt HTTP Server answers the
// requests and upgrades /eventi to a WebSocket; this class decides what each
// request gets and feeds the pages that follow the game. Not for use
// outside PhoneService.
namespace web {

// Hands Qt HTTP Server every connection up to a bound; past it, the client
// gets a fixed 503 answer and the connection closes.
class BoundedTcpServer : public QTcpServer
{
public:
    BoundedTcpServer(int maxOpen, QObject *parent) : QTcpServer(parent), m_maxOpen(maxOpen) {}

protected:
    void incomingConnection(qintptr handle) override;

private:
    int m_maxOpen;
    int m_open = 0;
};

class PhoneServer : public QAbstractHttpServer
{
public:
    PhoneServer(PhoneService *service, CardLookup cards, const ServiceLimits &limits);

    // Listens; false with the reason in *error.
    bool listenOn(const ListenAddress &where, quint16 *port, QString *error);

    void publish(const HallSnapshot &snapshot);
    void setCards(CardLookup cards) { m_cards = std::move(cards); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void acceptFollowers();
    void dropFollower(QWebSocket *follower);
    void answerCard(const QString &digits, QHttpServerResponder &responder);

    PhoneService *m_service;
    CardLookup m_cards;
    ServiceLimits m_limits;
    HallSnapshot m_snapshot;
    quint64 m_version = 0;
    QByteArray m_stateJson;
    QList<QWebSocket *> m_followers;
};

} // namespace web
