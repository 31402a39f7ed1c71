/*
 * Keeps the night's draw as an ordered list with a 90-bit mask beside it. add, undo and clear
 * update both together, so contains answers from the mask while the list keeps order and times.
 * randomRemaining picks among the undrawn numbers using a uniform source, which is the system
 * generator by default.
 */
#include "game/draw.h"

#include "base/failure.h"
#include "game/wording.h"

#include <QRandomGenerator>

namespace game {

void Draw::add(int number, const QDateTime &time)
{
    if (!isGameNumber(number))
        throw Failure(QStringLiteral("Il numero %1 non è tra 1 e 90").arg(number));
    if (contains(number))
        throw Failure(alreadyDrawnText(number));
    m_numbers.append({number, time});
    m_mask.add(number);
}

QString Draw::alreadyDrawnText(int number) const
{
    return QStringLiteral("%1 è già stato estratto (estrazione n. %2)")
        .arg(numberWithArticleCapitalised(number), QString::number(positionOf(number)));
}

// Removes the number from the list and the mask together, so it can be added again later.
int Draw::undo()
{
    if (m_numbers.isEmpty())
        throw Failure(QStringLiteral("Non è stato estratto nessun numero"));
    const int number = m_numbers.takeLast().number;
    m_mask.remove(number);
    return number;
}

void Draw::clear()
{
    m_numbers.clear();
    m_mask = {};
}

int Draw::positionOf(int number) const
{
    // The mask answers a miss without a scan. A hit scans the list and reports a position counted
    // from 1.
    if (!isGameNumber(number) || !contains(number))
        return 0;
    for (qsizetype i = 0; i < m_numbers.size(); ++i) {
        if (m_numbers.at(i).number == number)
            return int(i) + 1;
    }
    return 0;
}

int Draw::randomRemaining(const std::function<quint32(quint32)> &uniformBelow) const
{
    const quint32 remaining = quint32(highestNumber - count());
    if (remaining == 0)
        throw Failure(QStringLiteral("Sono già stati estratti tutti i 90 numeri"));
    // The pick is an index among the undrawn numbers in ascending order: with 1 and 2 drawn, pick
    // 0 yields 3.
    quint32 pick = uniformBelow ? uniformBelow(remaining) : systemUniformBelow(remaining);
    for (int number = lowestNumber; number <= highestNumber; ++number) {
        if (contains(number))
            continue;
        if (pick == 0)
            return number;
        --pick;
    }
    Q_UNREACHABLE();
    return 0;
}

quint32 Draw::systemUniformBelow(quint32 bound)
{
    Q_ASSERT(bound > 0);
    // 2^32 mod bound values at the top would make the low results more
    // likely by one in 2^32 / bound; draw again when one comes up.
    const quint32 rejected = quint32((quint64(1) << 32) % bound);
    // For bound 90, 2^32 mod 90 is 76, so values from 4294967220 upward are drawn again, and each
    // result keeps exactly 47721858 values.
    const quint64 limit = (quint64(1) << 32) - rejected;
    for (;;) {
        const quint32 value = QRandomGenerator::system()->generate();
        if (value < limit)
            return value % bound;
    }
}

} // namespace game
