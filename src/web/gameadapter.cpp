#include "web/gameadapter.h"

#include "base/failure.h"
#include "game/game.h"
#include "game/gamemodel.h"
#include "game/storecards.h"

#include <QHash>

#include <limits>

#include <memory>

namespace web {

HallSnapshot hallSnapshot(const game::HallState &state, const QString &gameKey, const QString &smorfia)
{
    HallSnapshot snapshot;
    snapshot.game = state.title.isEmpty() ? gameKey : state.title + u' ' + gameKey;
    snapshot.drawn = state.numbers;
    snapshot.prize = state.prize;
    for (const game::HallAward &award : state.awards)
        snapshot.awards.append({award.title, award.extraction, award.number, award.cards});
    snapshot.smorfia = smorfia;
    snapshot.sixBlocks = state.sixBlocks;
    return snapshot;
}

QString gameKey(const game::Game &game)
{
    return game.setup().started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

HallSnapshot hallSnapshot(const game::Game &game, const QString &smorfia)
{
    return hallSnapshot(game::hallState(game), gameKey(game), smorfia);
}

CardLookup storeCardLookup(const game::Game &game)
{
    const game::CardTable &inPlay = game.cards();
    // The game's table holds only cards in play, each once; an evening's
    // cards not sold are void, and no player holds one.
    const auto held = [&game, &inPlay](game::CardId card) {
        return card <= std::numeric_limits<int>::max() && inPlay.indexOf(card) >= 0 && !game.isVoid(card);
    };
    auto cards = std::make_shared<const QHash<game::CardId, QStringList>>(
        game::storecards::readCardTexts(game.setup().storePath, held));
    return [cards, series = game.setup().series](int number) -> std::optional<CardView> {
        const auto card = cards->constFind(number);
        if (card == cards->cend())
            return std::nullopt;
        // The texts begin with the card number; the page shows the cells.
        return CardView{number, series, card->mid(1), true};
    };
}

} // namespace web
