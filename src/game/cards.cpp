#include "game/cards.h"

#include "base/failure.h"

#include <QRegularExpression>

namespace game {

namespace {

int cardNumber(const QString &text, const QString &whole)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1 || text.startsWith(QLatin1Char('+')))
        throw Failure(QStringLiteral("Cartelle in gioco non valide: \"%1\" (per esempio 1-600, 701-720)").arg(whole));
    return number;
}

} // namespace

CardRanges CardRanges::fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("tutte"), Qt::CaseInsensitive) == 0)
        return {};
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression dash(QStringLiteral("\\s*-\\s*"));
    QString normalised = trimmed;
    normalised.replace(dash, QStringLiteral("-"));
    QList<CardRange> ranges;
    for (const QString &part : normalised.split(separators, Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            throw Failure(QStringLiteral("Cartelle in gioco non valide: \"%1\" (per esempio 1-600, 701-720)").arg(part));
        const int first = cardNumber(ends.first(), part);
        const int last = cardNumber(ends.last(), part);
        if (last < first) {
            throw Failure(QStringLiteral("Cartelle in gioco non valide: \"%1\" va dalla più alta alla più bassa")
                              .arg(part));
        }
        ranges.append({first, last});
    }
    return CardRanges(ranges);
}

QString CardRanges::text() const
{
    if (isAll())
        return QStringLiteral("tutte");
    QStringList parts;
    for (const CardRange &range : m_ranges) {
        parts.append(range.first == range.last ? QString::number(range.first)
                                               : QStringLiteral("%1-%2").arg(range.first).arg(range.last));
    }
    return parts.join(QStringLiteral(", "));
}

bool CardRanges::contains(int cardId) const
{
    if (isAll())
        return true;
    for (const CardRange &range : m_ranges) {
        if (cardId >= range.first && cardId <= range.last)
            return true;
    }
    return false;
}

void CardTable::reserve(qsizetype count)
{
    m_ids.reserve(size_t(count));
    m_rows.reserve(size_t(count) * rowsPerCard);
    m_indexes.reserve(count);
}

void CardTable::append(int cardId, const CardRows &rows)
{
    if (m_indexes.contains(cardId)) {
        m_repeated.insert(cardId);
        return;
    }
    m_indexes.insert(cardId, size());
    m_ids.push_back(cardId);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
}

} // namespace game
