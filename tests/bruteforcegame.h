#pragma once

#include "game/plan.h"
#include "store/cardgenerator.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

// The rules of the night computed the slow way, to check the game against:
// after every number, each line's awards go to the cards that met its
// category first, counted cell by cell on the numbers drawn so far, with no
// number masks and no shortcut for the cards holding the last number.
namespace brute {

struct Card
{
    qint64 id = 0;
    store::Card cells;
    bool sold = true;
};

struct Award
{
    int line = 0;
    int ordinal = 1;
    int count = 1;
    int extraction = 0;
    QList<qint64> cards;          // in card order
    QList<int> completions;       // each card's completing extraction
    QList<int> rows;              // each card's row, -1 for a full card
    bool byTieBreak = false;
};

struct TieBreak
{
    int extraction = 0;
    int line = 0;
    QList<qint64> cards;
    QList<int> numbers;
    QList<qint64> winners;
};

// One number per tied card, as a pure function of the tie.
using TieNumbers = std::function<QList<int>(int extraction, int line, const QList<qint64> &cards)>;

struct Result
{
    QList<Award> awards;
    QList<TieBreak> ties;
    QList<int> made;              // awards made of each line, each award counting those it took
};

// When a row of the card had `needed` of its numbers drawn, by the draw's
// positions (0: not drawn); 0 when it never did.
inline int rowCompletion(const store::Card &card, int row, int needed, const std::array<int, 91> &position)
{
    QList<int> at;
    for (int column = 0; column < 9; ++column) {
        const int number = card.cells[size_t(row * 9 + column)];
        if (number && position[size_t(number)])
            at.append(position[size_t(number)]);
    }
    if (at.size() < needed)
        return 0;
    std::sort(at.begin(), at.end());
    return at.at(needed - 1);
}

inline int fullCompletion(const store::Card &card, const std::array<int, 91> &position)
{
    int last = 0;
    for (int number : card.cells) {
        if (!number)
            continue;
        if (!position[size_t(number)])
            return 0;
        last = std::max(last, position[size_t(number)]);
    }
    return last;
}

inline int neededFor(game::Prize prize)
{
    return prize == game::Prize::Tombola || prize == game::Prize::Tombolino ? 0 : int(prize) + 2;
}

inline Result play(const QList<Card> &cards, const game::Plan &plan, const QList<int> &order, const TieNumbers &ties)
{
    Result result;
    QList<int> made(plan.lines.size(), 0);
    QHash<qint64, QHash<int, QSet<int>>> rowsWon;   // card -> prize -> rows
    QSet<qint64> fullWinners;
    std::array<int, 91> position{};
    for (int e = 1; e <= order.size(); ++e) {
        position[size_t(order.at(e - 1))] = e;
        for (;;) {
            qsizetype line = 0;
            while (line < plan.lines.size() && made.at(line) >= plan.lines.at(line).awards)
                ++line;
            if (line == plan.lines.size())
                break;
            const game::PlanLine &planLine = plan.lines.at(line);
            const int prize = int(planLine.prize);
            const int needed = neededFor(planLine.prize);
            int left = planLine.awards - made.at(line);
            while (left > 0) {
                // Each eligible card's first completion with the rows it may use.
                int first = 0;
                QList<std::pair<qint64, std::pair<int, int>>> group;   // card, (extraction, row)
                for (const Card &card : cards) {
                    if (!card.sold)
                        continue;
                    int best = 0;
                    int bestRow = -1;
                    if (needed == 0) {
                        if (fullWinners.contains(card.id))
                            continue;
                        best = fullCompletion(card.cells, position);
                    } else {
                        const QSet<int> won = rowsWon.value(card.id).value(prize);
                        if (!won.isEmpty() && !plan.repeatWins)
                            continue;
                        for (int row = 0; row < 3; ++row) {
                            if (won.contains(row))
                                continue;
                            const int at = rowCompletion(card.cells, row, needed, position);
                            if (at && (!best || at < best)) {
                                best = at;
                                bestRow = row;
                            }
                        }
                    }
                    if (!best || (first && best > first))
                        continue;
                    if (best < first || !first)
                        group.clear();
                    first = best;
                    group.append({card.id, {best, bestRow}});
                }
                if (group.isEmpty())
                    break;
                std::sort(group.begin(), group.end());
                const auto give = [&](const QList<std::pair<qint64, std::pair<int, int>>> &winners, int count, bool tie) {
                    Award award;
                    award.line = int(line);
                    award.ordinal = made.at(line) + 1;
                    award.count = count;
                    award.extraction = e;
                    award.byTieBreak = tie;
                    for (const auto &[id, how] : winners) {
                        award.cards.append(id);
                        award.completions.append(how.first);
                        award.rows.append(how.second);
                        if (needed == 0)
                            fullWinners.insert(id);
                        else
                            rowsWon[id][prize].insert(how.second);
                    }
                    made[line] += count;
                    result.awards.append(award);
                };
                if (group.size() <= left) {
                    for (const auto &winner : group)
                        give({winner}, 1, false);
                    left -= int(group.size());
                } else if (planLine.ties == game::TieRule::Shared) {
                    give(group, left, false);
                    left = 0;
                } else {
                    TieBreak tie;
                    tie.extraction = e;
                    tie.line = int(line);
                    for (const auto &winner : group)
                        tie.cards.append(winner.first);
                    tie.numbers = ties(e, int(line), tie.cards);
                    QList<int> ranking(group.size());
                    std::iota(ranking.begin(), ranking.end(), 0);
                    std::sort(ranking.begin(), ranking.end(),
                              [&tie](int a, int b) { return tie.numbers.at(a) > tie.numbers.at(b); });
                    for (int i = 0; i < left; ++i) {
                        tie.winners.append(group.at(ranking.at(i)).first);
                        give({group.at(ranking.at(i))}, 1, true);
                    }
                    result.ties.append(tie);
                    left = 0;
                }
            }
            if (left > 0)
                break;
        }
    }
    result.made = made;
    return result;
}

} // namespace brute
