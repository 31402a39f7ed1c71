#include "web/gameadapter.h"

#include "base/failure.h"
#include "game/game.h"
#include "game/gamemodel.h"
#include "store/cardstore.h"
#include "store/storenames.h"

#include <QHash>

#include <algorithm>
#include <array>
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
    store::Connection connection;
    connection.setDatabaseFile(game.setup().storePath);
    store::QueryDataSet rows(&connection);
    rows.setCommandText(QString::fromLatin1(store::startQuery));
    connection.open();
    rows.open();
    const int idField = rows.fieldIndex(QString::fromLatin1(store::idColumn));
    std::array<int, store::cellColumnCount> cellFields{};
    for (int cell = 0; cell < store::cellColumnCount; ++cell)
        cellFields[size_t(cell)] = rows.fieldIndex(store::cellColumn(cell + 1));
    if (idField < 0 || std::find(cellFields.begin(), cellFields.end(), -1) != cellFields.end())
        throw Failure(QStringLiteral("l'archivio delle cartelle non ha le colonne ID e Campo1..Campo27"));

    auto cards = std::make_shared<QHash<int, QStringList>>();
    const game::CardTable &inPlay = game.cards();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariant id = rows.value(row, idField);
        const game::CardId card = id.isNull() ? 0 : id.toLongLong();
        // The game refuses a store that repeats a card number, so every card
        // of its table is one of a kind.
        if (card > std::numeric_limits<int>::max() || inPlay.indexOf(card) < 0)
            continue;
        // An evening's cards not sold are void: no player holds one.
        if (game.setup().sold && !game.setup().sold->contains(card))
            continue;
        const int number = int(card);
        QStringList cells;
        cells.reserve(store::cellColumnCount);
        for (int cell = 0; cell < store::cellColumnCount; ++cell)
            cells.append(rows.text(row, cellFields[size_t(cell)]));
        cards->insert(number, cells);
    }
    return [cards = std::shared_ptr<const QHash<int, QStringList>>(cards),
            series = game.setup().series](int number) -> std::optional<CardView> {
        const auto card = cards->constFind(number);
        if (card == cards->cend())
            return std::nullopt;
        return CardView{number, series, *card, true};
    };
}

} // namespace web
