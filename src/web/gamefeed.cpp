/*
 * Connects the model's state changes to a single-shot timer, so changes that arrive within delayMs
 * of one another are published once, with the state as it stands when the timer fires. A game's
 * start or resumption sends the store's cards. Both paths do nothing while the service is not
 * listening, which is why serviceStarted sends the cards and the state itself.
 */
#include "web/gamefeed.h"

#include "base/failure.h"
#include "game/gamemodel.h"
#include "web/gameadapter.h"
#include "web/phoneservice.h"

#include <QTimer>

namespace web {

GameFeed::GameFeed(const game::GameModel *model, PhoneService *service, QObject *parent)
    : QObject(parent), m_model(model), m_service(service)
{
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(delayMs);
    connect(m_delay, &QTimer::timeout, this, &GameFeed::publishNow);
    connect(model, &game::GameModel::stateChanged, this, &GameFeed::publishSoon);
    for (auto started : {&game::GameModel::gameStarted, &game::GameModel::gameResumed})
        connect(model, started, this, &GameFeed::sendCards);
}

void GameFeed::setSmorfia(NameOf names)
{
    m_names = std::move(names);
    publishSoon();
}

void GameFeed::serviceStarted()
{
    sendCards();
    publishNow();
}

void GameFeed::publishSoon()
{
    // A timer that is already running covers this change; restarting it would keep putting the
    // page off for as long as changes keep coming.
    if (m_service->isListening() && !m_delay->isActive())
        m_delay->start();
}

void GameFeed::publishNow()
{
    m_delay->stop();
    if (!m_service->isListening())
        return;
    const game::Game *game = m_model->game();
    const game::HallState hall = m_model->hallState();
    const QString smorfia = m_names && hall.last > 0 ? m_names(hall.last) : QString();
    m_service->publish(hallSnapshot(hall, game ? gameKey(*game) : QString(), smorfia));
}

void GameFeed::sendCards()
{
    if (!m_service->isListening() || !m_model->game())
        return;
    try {
        m_service->setCards(storeCardLookup(*m_model->game()));
    } catch (const Failure &failure) {
        emit cardsUnavailable(failure.message());
    }
}

} // namespace web
