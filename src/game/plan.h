#pragma once

#include "game/prize.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace game {

// What happens when more cards meet an award on one number than there are
// awards left of it: they share them, or a tie-break draw ranks them.
enum class TieRule { Shared, Broken };

// One line of a prize plan: a category, how many awards of it are given one
// after the other as cards meet it, and what each award is.
struct PlanLine
{
    Prize prize = Prize::Ambo;
    int awards = 1;
    QString goods;              // "Cesto natalizio"; empty when not said
    qint64 valueCents = 0;      // of each award of the line
    TieRule ties = TieRule::Shared;

    bool operator==(const PlanLine &) const = default;
};

inline constexpr int maxAwardsPerLine = 999;
// The total value of the prizes of a public tombola may not pass this.
inline constexpr qint64 publicCapCents = 1'291'142;

// The prizes of one game, in the order they are played. The category in
// play is that of the first line with awards left.
//
// Repeated awards: by default a card that won an award of a category does
// not take another of the same category. With repeatWins it may, but only
// with a row it has not won that category with; a card wins at most one
// full-card award (tombola or tombolino) either way.
struct Plan
{
    QList<PlanLine> lines;
    bool repeatWins = false;

    // One award of each prize, in that order: the prizes of a family game.
    static Plan ofPrizes(const QList<Prize> &prizes);
    // "ambo, 2 terno, 3 cinquine spareggio, tombola, tombolino": items between
    // commas, each an optional count (1 when absent), a prize in the singular
    // or the plural, and "spareggio" for ties broken by a draw ("divisa",
    // the default, for shared ones). Goods and values are not part of the
    // text. Throws Failure on anything else, as check() does.
    static Plan fromText(const QString &text);
    QString text() const;

    // Throws Failure for a plan that cannot be played: no line, a count out
    // of 1..maxAwardsPerLine, a category on two lines, a tombolino before
    // any tombola, a negative value.
    void check() const;
    // Orders that can be played but surprise: a lower prize after a higher
    // one comes into play already met. In Italian, one sentence each.
    QStringList warnings() const;
    // When the total value passes the cap of a public tombola, the sentence
    // that says by how much.
    std::optional<QString> publicCapWarning() const;

    qint64 totalValueCents() const;
    int awardCount() const;
    QList<Prize> prizes() const;
    // The line of a category, -1 when the plan has none.
    int lineOf(Prize prize) const;

    bool operator==(const Plan &) const = default;
};

// A family game's cash pot split among the plan's lines by shares given in
// hundredths of a percent (2500 is 25%), which must add up to 100%. Every
// cent is given: the cents that rounding down leaves over go one each to
// the lines that lost most in rounding, the later line first on a tie.
// Throws Failure for shares that do not add up or are negative.
QList<qint64> splitPot(qint64 potCents, const QList<int> &hundredthsOfPercent);

// An amount shared among `parts` winners to the cent: what each receives
// and the cents left over, to be stated.
struct Share
{
    qint64 eachCents = 0;
    qint64 remainderCents = 0;
};
Share splitAmong(qint64 cents, int parts);

} // namespace game
