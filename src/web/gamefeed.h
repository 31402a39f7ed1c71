#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace game {
class GameModel;
}

namespace web {

class PhoneService;

// The phones' page as an observer of the game: each state the model says it
// reached goes to the service, and each new or resumed game's cards with it.
// The phones get a state a moment after the console and the hall's board
// have painted it: serving hundreds of pages at that moment would slow the
// console's own repaint on a two-core laptop.
class GameFeed : public QObject
{
    Q_OBJECT

public:
    GameFeed(const game::GameModel *model, PhoneService *service, QObject *parent = nullptr);

    // The name of a number that the hall's board shows under it; none, or
    // one that gives an empty name, shows none.
    using NameOf = std::function<QString(int number)>;
    void setSmorfia(NameOf names);

    // The service has just started listening: it gets the game's cards and
    // its state at once.
    void serviceStarted();

    static constexpr int delayMs = 10;

signals:
    // The cards of the game could not be read for the phones; the page still
    // follows the numbers.
    void cardsUnavailable(const QString &message);

private:
    void publishSoon();
    void publishNow();
    void sendCards();

    const game::GameModel *m_model;
    PhoneService *m_service;
    NameOf m_names;
    QTimer *m_delay = nullptr;
};

} // namespace web
