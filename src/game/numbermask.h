#pragma once

#include <QList>
#include <QtGlobal>

#include <bit>

namespace game {

inline constexpr int lowestNumber = 1;
inline constexpr int highestNumber = 90;

inline constexpr bool isGameNumber(int number)
{
    return number >= lowestNumber && number <= highestNumber;
}

// A set of numbers from 1 to 90 as 90 bits: 1 to 64 in the low word, 65 to
// 90 in the high one. A card's row is one mask, the numbers drawn another,
// so "how many of this row are drawn" is two popcounts.
struct NumberMask
{
    quint64 low = 0;
    quint64 high = 0;

    constexpr void add(int number)
    {
        if (number <= 64)
            low |= quint64(1) << (number - 1);
        else
            high |= quint64(1) << (number - 65);
    }
    constexpr void remove(int number)
    {
        if (number <= 64)
            low &= ~(quint64(1) << (number - 1));
        else
            high &= ~(quint64(1) << (number - 65));
    }
    constexpr bool contains(int number) const
    {
        return number <= 64 ? (low >> (number - 1)) & 1 : (high >> (number - 65)) & 1;
    }
    constexpr int count() const { return std::popcount(low) + std::popcount(high); }
    constexpr bool isEmpty() const { return (low | high) == 0; }

    constexpr NumberMask operator&(const NumberMask &other) const
    {
        return {low & other.low, high & other.high};
    }
    constexpr NumberMask operator|(const NumberMask &other) const
    {
        return {low | other.low, high | other.high};
    }
    constexpr NumberMask without(const NumberMask &other) const
    {
        return {low & ~other.low, high & ~other.high};
    }
    constexpr bool operator==(const NumberMask &) const = default;

    // The numbers in ascending order.
    QList<int> numbers() const
    {
        QList<int> result;
        for (int number = lowestNumber; number <= highestNumber; ++number) {
            if (contains(number))
                result.append(number);
        }
        return result;
    }
};

} // namespace game
