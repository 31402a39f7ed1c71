/*
 * Runs the selling side of an evening on top of a GameFile: setting it up and opening it,
 * recording sales and returns, and deriving who holds which cards. Sold cards are never stored as
 * a set. Instead, soldBy and sold replay the file's sale log in order, uniting sales and removing
 * returns, so each check in sell, giveBack and closeSales sees the log as it stands. Once sales
 * are closed, gameSetup turns the evening into the setup of the next game, with the sold set taken
 * from the same replay.
 */
#include "game/evening.h"

#include "base/failure.h"
#include "game/storecards.h"
#include "game/wording.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace game {

namespace {

// Sales of more cards than this in one go are surely a slip of the keyboard.
constexpr qint64 maxCardsPerSale = 1'000'000;

// simplified trims the name and collapses inner blanks, so a seller typed with extra spaces still
// matches the exact comparison in soldBy and totals.
QString sellerChecked(const QString &seller)
{
    const QString trimmed = seller.simplified();
    if (trimmed.isEmpty())
        throw Failure(QStringLiteral("Manca il nome di chi vende"));
    return trimmed;
}

} // namespace

Evening::Evening(EveningSetup setup, GameFile file)
    : m_setup(std::move(setup)), m_file(std::move(file))
{
}

// Every check here runs before GameFile::createEvening is reached.
std::unique_ptr<Evening> Evening::create(const QString &path, EveningSetup setup)
{
    // An absolute path keeps the store findable whatever the working directory is later.
    setup.storePath = QFileInfo(setup.storePath).absoluteFilePath();
    if (!setup.created.isValid())
        setup.created = QDateTime::currentDateTime();
    if (setup.printed.isEmpty())
        throw Failure(QStringLiteral("Dite quali cartelle sono stampate per la serata (per esempio 1-600)"));
    if (setup.cardPriceCents <= 0)
        throw Failure(QStringLiteral("Manca il prezzo di una cartella"));
    for (const Bundle &bundle : setup.bundles) {
        if (bundle.cards < 2 || bundle.priceCents <= 0)
            throw Failure(QStringLiteral("Un prezzo per più cartelle vale da 2 cartelle in su, e non è gratis"));
    }
    setup.storeSha256 = storecards::fileSha256(setup.storePath);
    const CardTable cards = storecards::readCards(setup.storePath, CardRanges(setup.printed.ranges()));
    // Every printed card must be in the store: printing 1-600 from a store that holds only 1-590
    // fails here, naming both counts.
    if (cards.size() != setup.printed.count()) {
        throw Failure(QStringLiteral("L'archivio delle cartelle ha %1 delle %2 stampate per la serata (%3)")
                          .arg(QString::number(cards.size()), QString::number(setup.printed.count()), setup.printed.text()));
    }
    GameFile file = GameFile::createEvening(path, setup);
    // The setup is read back from the file, so the object holds what was written.
    EveningSetup written = file.evening();
    return std::unique_ptr<Evening>(new Evening(std::move(written), std::move(file)));
}

std::unique_ptr<Evening> Evening::open(const QString &path, GameFile::Access access)
{
    GameFile file = GameFile::open(path, access);
    EveningSetup setup = file.evening();
    return std::unique_ptr<Evening>(new Evening(std::move(setup), std::move(file)));
}

// Replays the log for one seller: a sale adds its range and a return removes it, in the order
// recorded. The name must match the stored one exactly.
CardSet Evening::soldBy(const QString &seller) const
{
    CardSet sold;
    for (const SaleEntry &entry : m_file.sales()) {
        if (entry.seller != seller)
            continue;
        const CardSet range = CardSet::of({entry.range});
        sold = entry.isReturn ? sold.without(range) : sold.united(range);
    }
    return sold;
}

CardSet Evening::sold() const
{
    CardSet sold;
    for (const SaleEntry &entry : m_file.sales()) {
        const CardSet range = CardSet::of({entry.range});
        sold = entry.isReturn ? sold.without(range) : sold.united(range);
    }
    return sold;
}

CardSet Evening::unsold() const
{
    return m_setup.printed.without(sold());
}

// Sums amounts per seller, with returns subtracted, and lists sellers in the order they first
// appear. Each seller's cards come from a replay of that seller's entries.
QList<SellerTotal> Evening::totals() const
{
    QList<SellerTotal> totals;
    for (const SaleEntry &entry : m_file.sales()) {
        auto total = std::find_if(totals.begin(), totals.end(),
                                  [&entry](const SellerTotal &t) { return t.seller == entry.seller; });
        if (total == totals.end()) {
            SellerTotal added;
            added.seller = entry.seller;
            totals.append(added);
            total = totals.end() - 1;
        }
        total->amountCents += entry.isReturn ? -entry.amountCents : entry.amountCents;
    }
    for (SellerTotal &total : totals) {
        total.ranges = soldBy(total.seller);
        total.cards = total.ranges.count();
    }
    return totals;
}

qint64 takingsCents(const QList<SaleEntry> &sales)
{
    qint64 total = 0;
    for (const SaleEntry &entry : sales)
        total += entry.isReturn ? -entry.amountCents : entry.amountCents;
    return total;
}

qint64 Evening::takingsCents() const
{
    return game::takingsCents(m_file.sales());
}

// Prices the sale with the cheapest mix of single cards and bundles, each bundle usable any number
// of times. With 100 cents a card and 6 cards for 500, 6 cards cost 500, and 7 cost 600, from
// either 500 + 100 or 100 + 500. Zero cards cost 0.
qint64 Evening::priceOf(qint64 cards) const
{
    // The cap keeps the table below at no more than a million and one entries.
    if (cards < 0 || cards > maxCardsPerSale)
        throw Failure(QStringLiteral("Troppe cartelle in una vendita sola: %1").arg(QString::number(cards)));
    // The cheapest way to make up the count, bundle by bundle.
    std::vector<qint64> cheapest(size_t(cards) + 1, 0);
    for (qint64 count = 1; count <= cards; ++count) {
        qint64 best = cheapest[size_t(count - 1)] + m_setup.cardPriceCents;
        for (const Bundle &bundle : m_setup.bundles) {
            if (bundle.cards <= count)
                best = std::min(best, cheapest[size_t(count - bundle.cards)] + bundle.priceCents);
        }
        cheapest[size_t(count)] = best;
    }
    return cheapest[size_t(cards)];
}

SaleEntry Evening::sell(const QString &seller, const CardRange &range, std::optional<qint64> amountCents,
                        const QDateTime &time)
{
    const QString name = sellerChecked(seller);
    if (salesClosed())
        throw Failure(QStringLiteral("Le vendite sono chiuse: non si vendono più cartelle"));
    if (!m_setup.printed.containsAll(range)) {
        throw Failure((range.count() == 1 ? QStringLiteral("La cartella %1 non è tra quelle stampate per la serata (%2)")
                                          : QStringLiteral("Le cartelle %1 non sono tutte tra quelle stampate per la serata (%2)"))
                          .arg(cardRangeText(range), m_setup.printed.text()));
    }
    // Any overlap with cards already sold, by any seller, fails, and the message names only the
    // clashing cards.
    const CardSet already = sold().intersected(CardSet::of({range}));
    if (!already.isEmpty()) {
        throw Failure((already.count() == 1 ? QStringLiteral("La cartella %1 è già venduta")
                                            : QStringLiteral("Le cartelle %1 sono già vendute"))
                          .arg(already.text()));
    }
    if (amountCents && *amountCents < 0)
        throw Failure(QStringLiteral("L'importo di una vendita non può essere negativo"));
    SaleEntry entry;
    entry.time = time;
    entry.seller = name;
    entry.range = range;
    // An amount given by the caller wins over the computed price, even when it is 0.
    entry.amountCents = amountCents ? *amountCents : priceOf(range.count());
    m_file.recordSale(entry);
    return entry;
}

SaleEntry Evening::giveBack(const QString &seller, const CardRange &range, std::optional<qint64> amountCents,
                            const QDateTime &time)
{
    const QString name = sellerChecked(seller);
    if (salesClosed())
        throw Failure(QStringLiteral("Le vendite sono chiuse: le cartelle non vendute sono già annullate"));
    // Only the seller who holds every card of the range can take them back, under the same trimmed
    // name.
    if (!soldBy(name).containsAll(range)) {
        throw Failure((range.count() == 1 ? QStringLiteral("La cartella %1 non risulta venduta da %2")
                                          : QStringLiteral("Le cartelle %1 non risultano tutte vendute da %2"))
                          .arg(cardRangeText(range), name));
    }
    if (amountCents && *amountCents < 0)
        throw Failure(QStringLiteral("L'importo di una resa non può essere negativo"));
    SaleEntry entry;
    entry.time = time;
    entry.seller = name;
    entry.range = range;
    // A default refund is the single-card price times the count, with no bundle discount.
    entry.amountCents = amountCents ? *amountCents : range.count() * m_setup.cardPriceCents;
    entry.isReturn = true;
    m_file.recordSale(entry);
    return entry;
}

void Evening::closeSales(const QDateTime &time)
{
    if (salesClosed())
        throw Failure(QStringLiteral("Le vendite sono già chiuse"));
    // Closing is refused while nothing has been sold.
    if (sold().isEmpty())
        throw Failure(QStringLiteral("Non è stata venduta nessuna cartella: le vendite non si possono chiudere"));
    m_file.closeSales(time);
}

// Store path, hash, printed ranges and series come from the evening. The sold set is replayed now,
// and it can no longer change, since sell and giveBack refuse once sales are closed.
GameSetup Evening::gameSetup(const Plan &plan, bool sixBlocks, const QDateTime &started) const
{
    if (!salesClosed()) {
        throw Failure(QStringLiteral("Chiudete le vendite prima di cominciare una partita: da quel momento le "
                                     "cartelle non vendute sono annullate"));
    }
    plan.check();
    GameSetup setup;
    setup.storePath = m_setup.storePath;
    setup.storeSha256 = m_setup.storeSha256;
    setup.cards = CardRanges(m_setup.printed.ranges());
    setup.sold = sold();
    setup.series = m_setup.series;
    setup.plan = plan;
    setup.started = started;
    setup.sixBlocks = sixBlocks;
    // Games are numbered from 1, one past gameCount().
    setup.number = gameCount() + 1;
    return setup;
}

} // namespace game
