#pragma once

#include "game/numbermask.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace game {

inline constexpr int rowsPerCard = 3;
inline constexpr int cellsPerRow = 9;
using CardRows = std::array<NumberMask, rowsPerCard>;

// A card number. Stores hold them as SQLite integers, and a text of up to 18
// digits counts as one, so the night keeps them in 64 bits: a number past
// 2^31 is never folded onto a small one.
using CardId = qint64;
inline constexpr CardId maxCardId = 999'999'999'999'999'999;

inline constexpr bool isCardId(CardId id)
{
    return id >= 1 && id <= maxCardId;
}

// "12" from "12", nothing for "", " 12", "+12", "012x" or a number outside
// 1 to maxCardId.
std::optional<CardId> cardIdFromText(QStringView text);

struct CardRange
{
    CardId first = 0;
    CardId last = 0;
    qint64 count() const { return last - first + 1; }
    bool contains(CardId id) const { return id >= first && id <= last; }
    bool operator==(const CardRange &) const = default;
};

// "12" for one card, "1-600" for more.
QString cardRangeText(const CardRange &range);

// The cards in play: ranges of card numbers, "1-600, 701-720, 999".
// No range at all means every card of the store.
class CardRanges
{
public:
    CardRanges() = default;
    explicit CardRanges(QList<CardRange> ranges) : m_ranges(std::move(ranges)) {}

    // Reads "1-600, 700-720, 801": ranges between commas or semicolons, or
    // blanks; an empty text or "tutte" means every card. Throws Failure with
    // an Italian message on anything else, an empty item between two commas
    // included.
    static CardRanges fromText(const QString &text);
    // "1-600, 801"; "tutte" for every card.
    QString text() const;

    bool isAll() const { return m_ranges.isEmpty(); }
    bool contains(CardId cardId) const;
    const QList<CardRange> &ranges() const { return m_ranges; }

private:
    QList<CardRange> m_ranges;
};

// A set of card numbers held as sorted ranges that neither overlap nor
// touch, so that two sets with the same cards are equal. Empty means none:
// the cards sold, those returned, those void.
class CardSet
{
public:
    CardSet() = default;
    static CardSet of(const QList<CardRange> &ranges);
    // As CardRanges::fromText, but "nessuna" or an empty text is no card.
    static CardSet fromText(const QString &text);

    bool isEmpty() const { return m_ranges.isEmpty(); }
    qint64 count() const;
    bool contains(CardId id) const;
    bool containsAll(const CardRange &range) const;
    bool intersects(const CardRange &range) const;
    CardSet united(const CardSet &other) const;
    CardSet without(const CardSet &other) const;
    CardSet intersected(const CardSet &other) const;
    const QList<CardRange> &ranges() const { return m_ranges; }
    // "1-600, 801"; "nessuna" when empty.
    QString text() const;
    bool operator==(const CardSet &) const = default;

private:
    QList<CardRange> m_ranges;
};

// A cell of a card that holds something other than a blank or a whole
// number from 1 to 90 ("1e1", "91", "3.5"): the card cannot be checked.
struct BadCell
{
    int cell = 0;      // 0 to 26, row by row
    QString text;      // as the sheet prints it
};

// The cards in play as rows of 90-bit masks, laid out one after the other so
// that a pass over every card reads memory in order.
class CardTable
{
public:
    void reserve(qsizetype count);
    // Throws Failure when the table holds the number already: a store that
    // repeats a card number is damaged for the night.
    void append(CardId cardId, const CardRows &rows);
    // Marks the card just appended as one with a cell that is no number.
    void markBad(const BadCell &cell);

    int size() const { return int(m_ids.size()); }
    CardId id(int index) const { return m_ids[size_t(index)]; }
    const NumberMask *rows(int index) const { return &m_rows[size_t(index) * rowsPerCard]; }
    NumberMask all(int index) const
    {
        const NumberMask *r = rows(index);
        return r[0] | r[1] | r[2];
    }
    // The index of a card number, -1 when the table does not hold it.
    int indexOf(CardId cardId) const { return m_indexes.value(cardId, -1); }
    std::optional<BadCell> badCell(int index) const;
    bool hasBadCells() const { return !m_bad.isEmpty(); }

private:
    std::vector<CardId> m_ids;
    std::vector<NumberMask> m_rows;
    QHash<CardId, int> m_indexes;
    QHash<int, BadCell> m_bad;
};

} // namespace game
