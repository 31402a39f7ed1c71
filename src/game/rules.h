#pragma once

#include "game/cards.h"
#include "game/draw.h"
#include "game/prize.h"
#include "game/wording.h"

#include <QList>
#include <QString>

#include <array>

namespace game {

// When a card first met a prize: the extraction (from 1; 0 when it has not),
// the row that met it (0 to 2; -1 for the full-card prizes) and the number
// that completed it.
struct Completion
{
    int extraction = 0;
    int row = -1;
    int number = 0;

    bool isMet() const { return extraction > 0; }
    bool operator==(const Completion &) const = default;
};

// A card that won an award, and how it met the prize.
struct CardWin
{
    CardId cardId = 0;
    Completion completion;
    bool operator==(const CardWin &) const = default;
};

// The rows a search may use, one bit per row: a card that won a category
// with a row may win it again, where the plan allows, only with another.
inline constexpr unsigned allRows = 0b111;

// True when the card's rows meet the prize with the numbers drawn. The
// tombolino is met as the tombola is; who may win it is the game's rule.
bool meets(const NumberMask *rows, Prize prize, const NumberMask &drawn, unsigned rowsAllowed = allRows);

// The table indexes of every card that meets the prize with the numbers drawn.
QList<int> cardsMeeting(const CardTable &cards, Prize prize, const NumberMask &drawn);

// The same, for cards that did not meet it before the last number drawn:
// only a card holding that number can have reached it, and only on the row
// that holds it, so one bit test spares most cards their popcounts.
QList<int> cardsReaching(const CardTable &cards, Prize prize, const NumberMask &drawn, int lastNumber);

// The extraction of each number (from 1), 0 for those not drawn.
using Extractions = std::array<int, highestNumber + 1>;
Extractions extractionsOf(const Draw &draw);

// When the card first met the prize with the rows allowed.
Completion completionOf(const NumberMask *rows, Prize prize, const Draw &draw, unsigned rowsAllowed = allRows);
Completion completionOf(const NumberMask *rows, Prize prize, const Draw &draw, const Extractions &at,
                        unsigned rowsAllowed = allRows);

// The answer to "is this card a winner of this prize?", by the store's numbers.
struct Verdict
{
    enum class Kind { Valid, NotValid, Refused };

    Kind kind = Kind::Refused;
    QString text;                          // one Italian sentence
    CardId cardId = 0;
    Prize prize = Prize::Ambo;             // the first prize won; when none, the one judged
    QList<Prize> prizes;                   // every prize won, in the order its awards were made
    Completion completion;                 // when the card meets the prize
    std::array<int, rowsPerCard> rowDrawn{};   // drawn numbers on each row
    std::array<int, rowsPerCard> rowSize{};    // numbers on each row
    QList<int> missing;                    // numbers that would complete it, when not met
    QList<int> awards;                     // the game's awards the card won (indexes, in order)
    int extractions = 0;                   // numbers drawn when the verdict was given

    bool isValid() const { return kind == Kind::Valid; }
};

Verdict refusal(CardId cardId, Prize prize, const QString &text);

// The card alone, as printed: Valid when its numbers meet the prize (with
// the sentence of a valid claim, title "Cinquina"), NotValid naming what it
// lacks. Whether the claim wins is the game's to say (Game::verify).
Verdict cardVerdict(CardId cardId, const NumberMask *rows, Prize prize, const Draw &draw);

// "Cinquina valida sulla terza riga, completata con il 75 (estrazione n. 19)",
// with title in place of the prize's name ("Seconda cinquina").
QString validText(const QString &title, Prize prize, const Completion &completion);

} // namespace game
