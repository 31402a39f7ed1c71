#pragma once

#include "game/game.h"
#include "game/gamefile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// An evening of public tombola and its sales register, kept in the evening
// file as it goes: each sale, return and the close of the sales is one
// durable transaction. Selling happens before the draw: a sale names a range
// of the printed cards and its seller; a return gives cards back; closing
// the sales makes every card not sold void, and from then the games of the
// evening play the cards sold.
namespace game {

struct SellerTotal
{
    QString seller;
    qint64 cards = 0;          // sold and not given back
    qint64 amountCents = 0;    // taken, less what returns gave back
    CardSet ranges;            // the cards it sold
};

// What the sales took, less what returns gave back.
qint64 takingsCents(const QList<SaleEntry> &sales);

class Evening
{
public:
    // A new evening file at path (never the store): the store is hashed
    // now, and the printed cards must all be in it.
    static std::unique_ptr<Evening> create(const QString &path, EveningSetup setup);
    static std::unique_ptr<Evening> open(const QString &path,
                                         GameFile::Access access = GameFile::Access::ReadWrite);

    const EveningSetup &setup() const { return m_setup; }
    const GameFile &file() const { return m_file; }

    QList<SaleEntry> sales() const { return m_file.sales(); }
    bool salesClosed() const { return m_file.salesClosed().isValid(); }
    QDateTime salesClosedAt() const { return m_file.salesClosed(); }
    // The cards sold and not given back.
    CardSet sold() const;
    // The printed cards not sold: void once the sales are closed.
    CardSet unsold() const;
    CardSet soldBy(const QString &seller) const;
    // By seller, in the order of their first sale.
    QList<SellerTotal> totals() const;
    qint64 takingsCents() const;

    // The price of that many cards: the cheapest mix of the bundles and
    // single cards.
    qint64 priceOf(qint64 cards) const;

    // Records a sale; its amount is the price of its cards unless given.
    // Throws Failure when the sales are closed, or a card of the range is
    // not printed for the evening or is sold already.
    SaleEntry sell(const QString &seller, const CardRange &range, std::optional<qint64> amountCents = std::nullopt,
                   const QDateTime &time = QDateTime::currentDateTime());
    // Records cards given back by the seller who sold them; what is given
    // back is the single card price each unless given.
    SaleEntry giveBack(const QString &seller, const CardRange &range, std::optional<qint64> amountCents = std::nullopt,
                       const QDateTime &time = QDateTime::currentDateTime());
    // Ends the sales: every printed card not sold is void from now.
    void closeSales(const QDateTime &time = QDateTime::currentDateTime());

    int gameCount() const { return m_file.gameCount(); }
    // The setup of the evening's next game: the store, the printed cards in
    // play, the cards sold. Throws Failure while the sales are open.
    GameSetup gameSetup(const Plan &plan, bool sixBlocks, const QDateTime &started) const;

private:
    Evening(EveningSetup setup, GameFile file);

    EveningSetup m_setup;
    GameFile m_file;
};

} // namespace game
