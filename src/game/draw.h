#pragma once

#include "game/numbermask.h"

#include <QDateTime>
#include <QList>

#include <functional>

namespace game {

// One number as it was drawn: which, and when.
struct DrawnNumber
{
    int number = 0;
    QDateTime time;
};

// The numbers drawn so far, in order; each number from 1 to 90 at most once.
class Draw
{
public:
    // Throws Failure for a number outside 1 to 90 or one already drawn.
    void add(int number, const QDateTime &time);
    // Takes back the last number and returns it; throws Failure when none is drawn.
    int undo();
    void clear();

    int count() const { return int(m_numbers.size()); }
    bool isComplete() const { return count() == highestNumber; }
    bool contains(int number) const { return m_mask.contains(number); }
    const QList<DrawnNumber> &numbers() const { return m_numbers; }
    int last() const { return m_numbers.isEmpty() ? 0 : m_numbers.last().number; }
    const NumberMask &mask() const { return m_mask; }
    // The extraction number (from 1) at which number came out, 0 when not drawn.
    int positionOf(int number) const;
    // "L'8 è già stato estratto (estrazione n. 3)".
    QString alreadyDrawnText(int number) const;

    // One of the numbers not yet drawn, each equally likely. uniformBelow(n)
    // must return a value in [0, n) with every value equally likely; by
    // default it is systemUniformBelow. Throws Failure when all 90 are drawn.
    int randomRemaining(const std::function<quint32(quint32)> &uniformBelow = {}) const;

    // A value in [0, bound) from the system's cryptographic generator, with
    // rejection of the few top values that would favour the low ones.
    static quint32 systemUniformBelow(quint32 bound);

private:
    QList<DrawnNumber> m_numbers;
    NumberMask m_mask;
};

} // namespace game
