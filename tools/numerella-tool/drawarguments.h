#pragma once

#include "game/cards.h"
#include "game/draw.h"
#include "game/game.h"
#include "game/plan.h"
#include "game/prize.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The options that verifica and vincitori share: the store, the numbers
// drawn, the prize, the cards in play and sold, the prize plan and the
// numbers of the tie-breaks.
struct DrawArguments
{
    QString store = QStringLiteral("Data.prm");
    game::Draw draw;
    std::optional<game::Prize> prize;
    game::CardRanges cards;
    std::optional<game::CardSet> sold;
    std::optional<game::Plan> plan;
    bool repeatWins = false;
    std::optional<QList<int>> tieBreakNumbers;
    game::CardId card = 0;        // verifica only
    QSet<QString> given;          // the options read so far
};

// Reads one option (with its value, but for --ripetute) at arguments[i],
// moving i past the value. Returns false with message set when the option is
// not one of `allowed`, is given twice, or its value is empty or wrong; the
// message is Italian and names the option.
bool readDrawOption(const QStringList &arguments, int &i, const QStringList &allowed, DrawArguments &into,
                    QString &message);

// The prizes a tool plays without --piano: every prize in its usual order.
game::Plan defaultToolPlan();

// The game the options describe, played with their numbers; broken ties
// take their numbers from --spareggi, in order. Throws Failure.
game::Game playedGame(const DrawArguments &options);

// The plan's surprising orders, one "Attenzione: ..." line each; none when
// its order surprises no one.
QStringList planWarningLines(const game::Plan &plan);

// A text from a file as the terminal may show it: control characters
// (an escape sequence could repaint the screen) written as \xNN or \uNNNN.
QString terminalSafe(const QString &text);
