#pragma once

#include "game/cards.h"
#include "game/draw.h"
#include "game/prize.h"

#include <QString>
#include <QStringList>

#include <optional>

// The options that verifica and vincitori share: the store, the numbers
// drawn, the prize and the cards in play.
struct DrawArguments
{
    QString store = QStringLiteral("Data.prm");
    game::Draw draw;
    bool drawGiven = false;
    std::optional<game::Prize> prize;
    game::CardRanges cards;
    int card = 0;                 // verifica only
};

// Reads one option with its value at arguments[i], moving i past the value.
// Returns false with message set when the option is not one of `allowed`
// or its value is wrong; the message is Italian and names the option.
bool readDrawOption(const QStringList &arguments, int &i, const QStringList &allowed,
                    DrawArguments &into, QString &message);
