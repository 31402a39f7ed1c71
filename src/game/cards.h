#pragma once

#include "game/numbermask.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <vector>

namespace game {

inline constexpr int rowsPerCard = 3;
using CardRows = std::array<NumberMask, rowsPerCard>;

// The cards in play: ranges of card numbers, "1-600, 701-720, 999".
// No range at all means every card of the store.
struct CardRange
{
    int first = 0;
    int last = 0;
    bool operator==(const CardRange &) const = default;
};

class CardRanges
{
public:
    CardRanges() = default;
    explicit CardRanges(QList<CardRange> ranges) : m_ranges(std::move(ranges)) {}

    // Reads "1-600, 700-720, 801" (blanks, commas or semicolons between
    // ranges); an empty text or "tutte" means every card. Throws Failure
    // with an Italian message on anything else.
    static CardRanges fromText(const QString &text);
    // "1-600, 801"; "tutte" for every card.
    QString text() const;

    bool isAll() const { return m_ranges.isEmpty(); }
    bool contains(int cardId) const;
    const QList<CardRange> &ranges() const { return m_ranges; }

private:
    QList<CardRange> m_ranges;
};

// The cards in play as rows of 90-bit masks, laid out one after the other so
// that a pass over every card reads memory in order.
class CardTable
{
public:
    void reserve(qsizetype count);
    void append(int cardId, const CardRows &rows);

    int size() const { return int(m_ids.size()); }
    int id(int index) const { return m_ids[size_t(index)]; }
    const NumberMask *rows(int index) const { return &m_rows[size_t(index) * rowsPerCard]; }
    NumberMask all(int index) const
    {
        const NumberMask *r = rows(index);
        return r[0] | r[1] | r[2];
    }
    // The index of a card number, -1 when the table does not hold it.
    int indexOf(int cardId) const { return m_indexes.value(cardId, -1); }
    // True when the store holds more than one card with this number.
    bool isRepeated(int cardId) const { return m_repeated.contains(cardId); }

private:
    std::vector<int> m_ids;
    std::vector<NumberMask> m_rows;
    QHash<int, int> m_indexes;
    QSet<int> m_repeated;
};

} // namespace game
