/*
 * Parses, prints and combines card numbers. Text such as "1-600, 701-720" becomes a list of
 * CardRange through parseRanges. CardRanges keeps that list as written, while CardSet passes it
 * through normalised, so its ranges stay sorted, disjoint and non-touching; the set operations and
 * the binary search in contains depend on that shape. CardTable stores each card's three row masks
 * end to end, with a hash from card number to index and a side hash for the cards flagged by
 * markBad.
 */
#include "game/cards.h"

#include "base/failure.h"

#include <QRegularExpression>

#include <algorithm>

namespace game {

namespace {

// Builds the message for a malformed range, quoting the given text so the user sees which entry
// failed.
QString rangesFailure(const QString &whole)
{
    return QStringLiteral("Cartelle non valide: \"%1\" (per esempio 1-600, 701-720)").arg(whole);
}

// Reads one end of a range. An empty end, as in "-5" or "5-", fails here because cardIdFromText
// rejects empty text.
CardId rangeEnd(const QString &text, const QString &whole)
{
    const std::optional<CardId> id = cardIdFromText(text);
    if (!id)
        throw Failure(rangesFailure(whole));
    return *id;
}

// Splits on commas or semicolons, then on blanks inside each item, so "1-5 8, 10" yields 1-5, 8-8
// and 10-10. The ranges come back in input order, neither sorted nor merged.
QList<CardRange> parseRanges(const QString &text)
{
    static const QRegularExpression dash(QStringLiteral("\\s*-\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QList<CardRange> ranges;
    for (const QString &item : text.split(separators)) {
        QString part = item.trimmed();
        // "1,,5" or "1-5," is a slip of the keyboard, not "every card".
        if (part.isEmpty())
            throw Failure(QStringLiteral("Cartelle non valide: \"%1\" ha una virgola di troppo").arg(text.trimmed()));
        // Blanks around a dash are collapsed first, so "1 - 5" stays one token instead of falling
        // apart into "1", "-" and "5" at the blank split below.
        part.replace(dash, QStringLiteral("-"));
        for (const QString &token : part.split(blanks)) {
            // A token without a dash gives one end, so first and last both read it and "8" becomes
            // 8-8; "1-2-3" gives three ends and is refused.
            const QStringList ends = token.split(QLatin1Char('-'));
            if (ends.size() > 2)
                throw Failure(rangesFailure(token));
            const CardId first = rangeEnd(ends.first(), token);
            const CardId last = rangeEnd(ends.last(), token);
            if (last < first)
                throw Failure(QStringLiteral("Cartelle non valide: \"%1\" va dalla più alta alla più bassa").arg(token));
            ranges.append({first, last});
        }
    }
    return ranges;
}

// Sorts by first and folds each range into the previous one when they overlap or touch: {6-9, 1-5,
// 3-4} becomes 1-9, since 6 <= 5 + 1 and 3-4 lies inside.
QList<CardRange> normalised(QList<CardRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const CardRange &a, const CardRange &b) { return a.first < b.first; });
    QList<CardRange> merged;
    for (const CardRange &range : ranges) {
        if (!merged.isEmpty() && range.first <= merged.last().last + 1)
            merged.last().last = std::max(merged.last().last, range.last);
        else
            merged.append(range);
    }
    return merged;
}

QString rangesText(const QList<CardRange> &ranges)
{
    QStringList parts;
    for (const CardRange &range : ranges)
        parts.append(cardRangeText(range));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// At most 18 digits keeps the value below 10^18, so value * 10 + digit cannot overflow a qint64. A
// sign, a blank or any other character returns nothing.
std::optional<CardId> cardIdFromText(QStringView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    CardId value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return isCardId(value) ? std::optional<CardId>(value) : std::nullopt;
}

QString cardRangeText(const CardRange &range)
{
    return range.first == range.last
               ? QString::number(range.first)
               : QStringLiteral("%1-%2").arg(QString::number(range.first), QString::number(range.last));
}

// Ranges are kept exactly as parsed, overlaps and order included; only CardSet merges them.
CardRanges CardRanges::fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("tutte"), Qt::CaseInsensitive) == 0)
        return {};
    return CardRanges(parseRanges(trimmed));
}

QString CardRanges::text() const
{
    return isAll() ? QStringLiteral("tutte") : rangesText(m_ranges);
}

bool CardRanges::contains(CardId cardId) const
{
    if (isAll())
        return true;
    return std::any_of(m_ranges.cbegin(), m_ranges.cend(),
                       [cardId](const CardRange &range) { return range.contains(cardId); });
}

CardSet CardSet::of(const QList<CardRange> &ranges)
{
    CardSet set;
    set.m_ranges = normalised(ranges);
    return set;
}

CardSet CardSet::fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("nessuna"), Qt::CaseInsensitive) == 0)
        return {};
    return of(parseRanges(trimmed));
}

qint64 CardSet::count() const
{
    qint64 total = 0;
    for (const CardRange &range : m_ranges)
        total += range.count();
    return total;
}

bool CardSet::contains(CardId id) const
{
    // The first range that ends at or after the number is the only one that may hold it.
    const auto range = std::lower_bound(m_ranges.cbegin(), m_ranges.cend(), id,
                                        [](const CardRange &r, CardId value) { return r.last < value; });
    // Searching on last is valid because normalised ranges are sorted and disjoint, so their ends
    // rise as well. With 1-5 and 10-20, id 7 lands on 10-20, which does not hold it, so the answer
    // is false.
    return range != m_ranges.cend() && range->contains(id);
}

// Because the set's ranges never touch, a range lying wholly inside the set lies inside a single
// one of them, so testing each range alone is enough.
bool CardSet::containsAll(const CardRange &range) const
{
    return std::any_of(m_ranges.cbegin(), m_ranges.cend(), [&range](const CardRange &r) {
        return r.first <= range.first && range.last <= r.last;
    });
}

bool CardSet::intersects(const CardRange &range) const
{
    return std::any_of(m_ranges.cbegin(), m_ranges.cend(), [&range](const CardRange &r) {
        return r.first <= range.last && range.first <= r.last;
    });
}

CardSet CardSet::united(const CardSet &other) const
{
    return of(m_ranges + other.m_ranges);
}

// Cuts each range by the other set's ranges in ascending order, which a CardSet guarantees: 1-20
// without 3-5 and 8-9 appends 1-2, then 6-7, then the rest, 10-20.
CardSet CardSet::without(const CardSet &other) const
{
    QList<CardRange> left;
    for (CardRange range : m_ranges) {
        for (const CardRange &cut : other.m_ranges) {
            if (cut.last < range.first || cut.first > range.last)
                continue;
            if (cut.first > range.first)
                left.append({range.first, cut.first - 1});
            // The part of the range after this cut carries on to the next cut; once it is empty,
            // no later cut can touch it.
            range.first = cut.last + 1;
            if (range.first > range.last)
                break;
        }
        if (range.first <= range.last)
            left.append(range);
    }
    return of(left);
}

// A minus (A minus B) leaves exactly the cards that A and B share.
CardSet CardSet::intersected(const CardSet &other) const
{
    return without(without(other));
}

QString CardSet::text() const
{
    return isEmpty() ? QStringLiteral("nessuna") : rangesText(m_ranges);
}

// Room for count cards, three row masks each.
void CardTable::reserve(qsizetype count)
{
    m_ids.reserve(size_t(count));
    m_rows.reserve(size_t(count) * rowsPerCard);
    m_indexes.reserve(count);
}

// The index recorded is the card's position before it is pushed, which is where its id and its
// rows land.
void CardTable::append(CardId cardId, const CardRows &rows)
{
    if (m_indexes.contains(cardId)) {
        throw Failure(QStringLiteral("l'archivio delle cartelle è danneggiato per la serata: la cartella %1 "
                                     "compare più di una volta, e non si saprebbe quale delle due vince")
                          .arg(QString::number(cardId)));
    }
    m_indexes.insert(cardId, size());
    m_ids.push_back(cardId);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
}

// Must follow the append of the card it flags, since it keys on the last index in the table.
void CardTable::markBad(const BadCell &cell)
{
    m_bad.insert(size() - 1, cell);
}

std::optional<BadCell> CardTable::badCell(int index) const
{
    const auto found = m_bad.constFind(index);
    return found == m_bad.cend() ? std::nullopt : std::optional<BadCell>(*found);
}

} // namespace game
