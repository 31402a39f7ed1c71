#include "game/rules.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

// Extraction of each number, 0 for those not drawn.
std::array<int, highestNumber + 1> extractions(const Draw &draw)
{
    std::array<int, highestNumber + 1> result{};
    const QList<DrawnNumber> &numbers = draw.numbers();
    for (qsizetype i = 0; i < numbers.size(); ++i)
        result[size_t(numbers.at(i).number)] = int(i) + 1;
    return result;
}

bool isMasculine(Prize prize)
{
    return prize == Prize::Ambo || prize == Prize::Terno || prize == Prize::Tombolino;
}

QString validText(Prize prize, const Completion &completion)
{
    const QString agreement = isMasculine(prize) ? QStringLiteral("o") : QStringLiteral("a");
    const QString where = completion.row >= 0
                              ? QStringLiteral(" sulla %1 riga").arg(rowOrdinal(completion.row))
                              : QString();
    return QStringLiteral("%1 valid%2%3, completat%2 con %4 (estrazione n. %5)")
        .arg(prizeName(prize), agreement, where, numberWithArticle(completion.number))
        .arg(completion.extraction);
}

QString missingText(const QList<int> &missing)
{
    return missing.size() == 1 ? QStringLiteral("manca %1").arg(missing.first())
                               : QStringLiteral("mancano %1").arg(numberListText(missing));
}

} // namespace

namespace {

inline bool meetsInline(const NumberMask *rows, int needed, const NumberMask &drawn)
{
    if (needed > 0) {
        return (rows[0] & drawn).count() >= needed || (rows[1] & drawn).count() >= needed
               || (rows[2] & drawn).count() >= needed;
    }
    const NumberMask all = rows[0] | rows[1] | rows[2];
    return !all.isEmpty() && all.without(drawn).isEmpty();
}

} // namespace

bool meets(const NumberMask *rows, Prize prize, const NumberMask &drawn)
{
    return meetsInline(rows, prizeRowNumbers(prize), drawn);
}

// The passes over every card are built twice, and the processor picks: the
// popcount instruction is not part of the baseline x86-64 that Debian
// builds for, and without it a popcount is a dozen instructions.
[[gnu::target_clones("popcnt", "default")]]
QList<int> cardsMeeting(const CardTable &cards, Prize prize, const NumberMask &drawn)
{
    QList<int> found;
    const int needed = prizeRowNumbers(prize);
    const int count = cards.size();
    for (int index = 0; index < count; ++index) {
        if (meetsInline(cards.rows(index), needed, drawn))
            found.append(index);
    }
    return found;
}

[[gnu::target_clones("popcnt", "default")]]
QList<int> cardsReaching(const CardTable &cards, Prize prize, const NumberMask &drawn, int lastNumber)
{
    QList<int> found;
    NumberMask last;
    last.add(lastNumber);
    const int needed = prizeRowNumbers(prize);
    const int count = cards.size();
    for (int index = 0; index < count; ++index) {
        const NumberMask *rows = cards.rows(index);
        if (needed > 0) {
            for (int row = 0; row < rowsPerCard; ++row) {
                if (!(rows[row] & last).isEmpty()) {
                    if ((rows[row] & drawn).count() >= needed)
                        found.append(index);
                    break;
                }
            }
        } else {
            const NumberMask all = rows[0] | rows[1] | rows[2];
            if (!(all & last).isEmpty() && all.without(drawn).isEmpty())
                found.append(index);
        }
    }
    return found;
}

Completion completionOf(const NumberMask *rows, Prize prize, const Draw &draw)
{
    const std::array<int, highestNumber + 1> at = extractions(draw);
    const int needed = prizeRowNumbers(prize);
    Completion best;
    if (needed > 0) {
        for (int row = 0; row < rowsPerCard; ++row) {
            QList<int> drawnAt;
            for (int number : rows[row].numbers()) {
                if (at[size_t(number)])
                    drawnAt.append(at[size_t(number)]);
            }
            if (drawnAt.size() < needed)
                continue;
            std::sort(drawnAt.begin(), drawnAt.end());
            const int extraction = drawnAt.at(needed - 1);
            if (!best.isMet() || extraction < best.extraction)
                best = {extraction, row, draw.numbers().at(extraction - 1).number};
        }
        return best;
    }
    const NumberMask all = rows[0] | rows[1] | rows[2];
    if (all.isEmpty())
        return best;
    int last = 0;
    for (int number : all.numbers()) {
        if (!at[size_t(number)])
            return best;
        last = std::max(last, at[size_t(number)]);
    }
    return {last, -1, draw.numbers().at(last - 1).number};
}

int firstCompletion(const CardTable &cards, Prize prize, const Draw &draw)
{
    // Replaying the draw stops at the first extraction that any card meets.
    NumberMask drawn;
    const QList<DrawnNumber> &numbers = draw.numbers();
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        drawn.add(numbers.at(i).number);
        if (!cardsMeeting(cards, prize, drawn).isEmpty())
            return int(i) + 1;
    }
    return 0;
}

QString rowOrdinal(int row)
{
    switch (row) {
    case 0:
        return QStringLiteral("prima");
    case 1:
        return QStringLiteral("seconda");
    case 2:
        return QStringLiteral("terza");
    default:
        return {};
    }
}

QString numberWithArticle(int number)
{
    // Uno, otto, undici and ottanta... begin with a vowel.
    const bool vowel = number == 1 || number == 8 || number == 11 || (number >= 80 && number <= 89);
    return (vowel ? QStringLiteral("l'") : QStringLiteral("il ")) + QString::number(number);
}

QString numberListText(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts.append(QString::number(number));
    if (texts.size() <= 1)
        return texts.join(QString());
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

Verdict refusal(int cardId, Prize prize, const QString &text)
{
    Verdict verdict;
    verdict.kind = Verdict::Kind::Refused;
    verdict.cardId = cardId;
    verdict.prize = prize;
    verdict.text = text;
    return verdict;
}

Verdict verdictFor(int cardId, const NumberMask *rows, Prize prize, const Draw &draw,
                   int tombolaExtraction)
{
    Verdict verdict;
    verdict.cardId = cardId;
    verdict.prize = prize;
    for (int row = 0; row < rowsPerCard; ++row) {
        verdict.rowDrawn[size_t(row)] = (rows[row] & draw.mask()).count();
        verdict.rowSize[size_t(row)] = rows[row].count();
    }

    const Completion completion = completionOf(rows, prize, draw);
    if (completion.isMet()) {
        if (prize == Prize::Tombolino && completion.extraction <= tombolaExtraction) {
            verdict.kind = Verdict::Kind::NotValid;
            verdict.text = QStringLiteral("Non valida per il tombolino: questa cartella ha fatto tombola con %1 (estrazione n. %2)")
                               .arg(numberWithArticle(completion.number))
                               .arg(completion.extraction);
            return verdict;
        }
        verdict.kind = Verdict::Kind::Valid;
        verdict.completion = completion;
        verdict.text = validText(prize, completion);
        return verdict;
    }

    verdict.kind = Verdict::Kind::NotValid;
    const int needed = prizeRowNumbers(prize);
    if (needed == 0) {
        const NumberMask all = rows[0] | rows[1] | rows[2];
        if (all.isEmpty()) {
            verdict.text = QStringLiteral("Non valida: la cartella non ha numeri");
            return verdict;
        }
        verdict.missing = all.without(draw.mask()).numbers();
        verdict.text = QStringLiteral("Non valida: ") + missingText(verdict.missing);
        return verdict;
    }

    // The row nearest to the prize: most numbers drawn, the upper one on a tie.
    int bestRow = -1;
    for (int row = 0; row < rowsPerCard; ++row) {
        if (verdict.rowSize[size_t(row)] < needed)
            continue;
        if (bestRow < 0 || verdict.rowDrawn[size_t(row)] > verdict.rowDrawn[size_t(bestRow)])
            bestRow = row;
    }
    if (bestRow < 0) {
        verdict.text = QStringLiteral("Non valida: la cartella non ha righe di %1 numeri").arg(needed);
        return verdict;
    }
    verdict.missing = rows[bestRow].without(draw.mask()).numbers();
    const int stillNeeded = needed - verdict.rowDrawn[size_t(bestRow)];
    if (stillNeeded == verdict.missing.size()) {
        verdict.text = QStringLiteral("Non valida: ") + missingText(verdict.missing);
    } else if (stillNeeded == 1) {
        verdict.text = QStringLiteral("Non valida: alla %1 riga manca ancora un numero tra %2")
                           .arg(rowOrdinal(bestRow), numberListText(verdict.missing));
    } else {
        verdict.text = QStringLiteral("Non valida: alla %1 riga mancano ancora %2 numeri tra %3")
                           .arg(rowOrdinal(bestRow)).arg(stillNeeded)
                           .arg(numberListText(verdict.missing));
    }
    return verdict;
}

} // namespace game
