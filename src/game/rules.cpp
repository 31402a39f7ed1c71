/*
 * Decides whether cards meet a prize on the drawn numbers, at which extraction they met it, and
 * what the hall is told about a claimed card. A card is given as its rows' NumberMasks. A row
 * prize counts the drawn numbers of one row with a popcount. A full-card prize asks that the union
 * of the three rows is non-empty and fully drawn. cardsMeeting and cardsReaching scan a whole
 * CardTable, completionOf finds the extraction that completed a prize, and cardVerdict combines
 * these into a Verdict with an Italian sentence.
 */
#include "game/rules.h"

#include <algorithm>

namespace game {

namespace {

QString missingText(const QList<int> &missing)
{
    return missing.size() == 1 ? QStringLiteral("manca %1").arg(missing.first())
                               : QStringLiteral("mancano %1").arg(numberListText(missing));
}

// rowsAllowed is a bit set with bit 0 for the first row. A row prize needs one allowed row with at
// least `needed` drawn numbers. A full-card prize ignores rowsAllowed.
inline bool meetsInline(const NumberMask *rows, int needed, const NumberMask &drawn, unsigned rowsAllowed)
{
    if (needed > 0) {
        for (int row = 0; row < rowsPerCard; ++row) {
            if ((rowsAllowed >> row & 1) && (rows[row] & drawn).count() >= needed)
                return true;
        }
        return false;
    }
    const NumberMask all = rows[0] | rows[1] | rows[2];
    return !all.isEmpty() && all.without(drawn).isEmpty();
}

} // namespace

bool meets(const NumberMask *rows, Prize prize, const NumberMask &drawn, unsigned rowsAllowed)
{
    return meetsInline(rows, prizeRowNumbers(prize), drawn, rowsAllowed);
}

// The passes over every card are built twice, and the processor picks: the
// popcount instruction is not part of the baseline x86-64 that Debian
// builds for, and without it a popcount is a dozen instructions.
[[gnu::target_clones("popcnt", "default")]]
QList<int> cardsMeeting(const CardTable &cards, Prize prize, const NumberMask &drawn)
{
    // Returns indexes in ascending order, with every row allowed.
    QList<int> found;
    const int needed = prizeRowNumbers(prize);
    const int count = cards.size();
    for (int index = 0; index < count; ++index) {
        if (meetsInline(cards.rows(index), needed, drawn, allRows))
            found.append(index);
    }
    return found;
}

// Only cards in which lastNumber takes part are found. For a row prize, the first row that holds
// the number must have at least `needed` drawn, and the other rows are not looked at. For a full
// card, the card must hold the number and be fully drawn.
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

Extractions extractionsOf(const Draw &draw)
{
    // Zero marks a number that was not drawn. A drawn number maps to its 1-based place, so if 42
    // was the third number drawn, result[42] is 3.
    Extractions result{};
    const QList<DrawnNumber> &numbers = draw.numbers();
    for (qsizetype i = 0; i < numbers.size(); ++i)
        result[size_t(numbers.at(i).number)] = int(i) + 1;
    return result;
}

Completion completionOf(const NumberMask *rows, Prize prize, const Draw &draw, unsigned rowsAllowed)
{
    // Builds the extraction table on every call. Callers checking many cards against one draw can
    // build it once and pass it to the overload below.
    return completionOf(rows, prize, draw, extractionsOf(draw), rowsAllowed);
}

Completion completionOf(const NumberMask *rows, Prize prize, const Draw &draw, const Extractions &at,
                        unsigned rowsAllowed)
{
    const int needed = prizeRowNumbers(prize);
    Completion best;
    if (needed > 0) {
        for (int row = 0; row < rowsPerCard; ++row) {
            if (!(rowsAllowed >> row & 1))
                continue;
            std::array<int, cellsPerRow> drawnAt{};
            int found = 0;
            for (int number : rows[row].numbers()) {
                if (at[size_t(number)] && found < cellsPerRow)
                    drawnAt[size_t(found++)] = at[size_t(number)];
            }
            if (found < needed)
                continue;
            std::sort(drawnAt.begin(), drawnAt.begin() + found);
            // The needed-th earliest place is the moment the row met the prize. For an ambo on a
            // row drawn at extractions 12, 3 and 7, the sorted places are 3, 7 and 12, so the ambo
            // was completed at extraction 7.
            const int extraction = drawnAt[size_t(needed - 1)];
            // The strict comparison keeps the upper row when two rows complete at the same
            // extraction.
            if (!best.isMet() || extraction < best.extraction)
                best = {extraction, row, draw.numbers().at(extraction - 1).number};
        }
        return best;
    }
    const NumberMask all = rows[0] | rows[1] | rows[2];
    if (all.isEmpty())
        return best;
    int last = 0;
    // Any undrawn number means the card is not complete. Otherwise it completed at its latest
    // place, with row -1 because no single row completed it.
    for (int number : all.numbers()) {
        if (!at[size_t(number)])
            return best;
        last = std::max(last, at[size_t(number)]);
    }
    return {last, -1, draw.numbers().at(last - 1).number};
}

QString validText(const QString &title, Prize prize, const Completion &completion)
{
    const QString where = completion.row >= 0
                              ? QStringLiteral(" sulla %1 riga").arg(rowOrdinal(completion.row))
                              : QString();
    return QStringLiteral("%1 %2%3, %4 con %5 (estrazione n. %6)")
        .arg(title, agreeing(prize, QStringLiteral("valid")), where, agreeing(prize, QStringLiteral("completat")),
             numberWithArticle(completion.number), QString::number(completion.extraction));
}

Verdict refusal(CardId cardId, Prize prize, const QString &text)
{
    // Only the kind, id, prize and text are set; the counts and the completion keep their
    // defaults.
    Verdict verdict;
    verdict.kind = Verdict::Kind::Refused;
    verdict.cardId = cardId;
    verdict.prize = prize;
    verdict.text = text;
    return verdict;
}

Verdict cardVerdict(CardId cardId, const NumberMask *rows, Prize prize, const Draw &draw)
{
    Verdict verdict;
    verdict.cardId = cardId;
    verdict.prize = prize;
    verdict.extractions = draw.count();
    // The per-row counts are filled in before the outcome is known, so every verdict carries them.
    for (int row = 0; row < rowsPerCard; ++row) {
        verdict.rowDrawn[size_t(row)] = (rows[row] & draw.mask()).count();
        verdict.rowSize[size_t(row)] = rows[row].count();
    }

    const Completion completion = completionOf(rows, prize, draw);
    if (completion.isMet()) {
        verdict.kind = Verdict::Kind::Valid;
        verdict.completion = completion;
        verdict.text = validText(prizeName(prize), prize, completion);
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
        // A row with fewer numbers than the prize needs can never meet it, so it is not a
        // candidate.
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
    // When the missing numbers are exactly as many as are still needed, all of them are named.
    // Otherwise the row has spare cells: a terno on a row of five with one number drawn still
    // needs 2 of the 4 missing, which gives the "mancano ancora 2 numeri tra" sentence.
    if (stillNeeded == verdict.missing.size()) {
        verdict.text = QStringLiteral("Non valida: ") + missingText(verdict.missing);
    } else if (stillNeeded == 1) {
        verdict.text = QStringLiteral("Non valida: alla %1 riga manca ancora un numero tra %2")
                           .arg(rowOrdinal(bestRow), numberListText(verdict.missing));
    } else {
        verdict.text = QStringLiteral("Non valida: alla %1 riga mancano ancora %2 numeri tra %3")
                           .arg(rowOrdinal(bestRow), QString::number(stillNeeded), numberListText(verdict.missing));
    }
    return verdict;
}

} // namespace game
