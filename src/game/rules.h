#pragma once

#include "game/cards.h"
#include "game/draw.h"
#include "game/prize.h"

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
};

// A card that won a prize, and how.
struct CardWin
{
    int cardId = 0;
    Completion completion;
};

// True when the card's rows meet the prize with the numbers drawn. The
// tombolino is met as the tombola is; who may win it is the game's rule.
bool meets(const NumberMask *rows, Prize prize, const NumberMask &drawn);

// The table indexes of every card that meets the prize with the numbers drawn.
QList<int> cardsMeeting(const CardTable &cards, Prize prize, const NumberMask &drawn);

// The same, for cards that did not meet it before the last number drawn:
// only a card holding that number can have reached it, and only on the row
// that holds it, so one bit test spares most cards their popcounts.
QList<int> cardsReaching(const CardTable &cards, Prize prize, const NumberMask &drawn, int lastNumber);

Completion completionOf(const NumberMask *rows, Prize prize, const Draw &draw);

// The first extraction at which any card of the table met the prize; 0 if none.
int firstCompletion(const CardTable &cards, Prize prize, const Draw &draw);

// "prima", "seconda", "terza".
QString rowOrdinal(int row);
// "il 47", "l'8": the article Italian puts before the number read aloud.
QString numberWithArticle(int number);
// "85", "12 e 85", "3, 12 e 85".
QString numberListText(const QList<int> &numbers);

// The answer to "is this card a winner of this prize?", by the store's numbers.
struct Verdict
{
    enum class Kind { Valid, NotValid, Refused };

    Kind kind = Kind::Refused;
    QString text;                          // one Italian sentence
    int cardId = 0;
    Prize prize = Prize::Ambo;
    Completion completion;                 // when valid
    std::array<int, rowsPerCard> rowDrawn{};   // drawn numbers on each row
    std::array<int, rowsPerCard> rowSize{};    // numbers on each row
    QList<int> missing;                    // numbers that would complete it, when not valid

    bool isValid() const { return kind == Kind::Valid; }
};

Verdict refusal(int cardId, Prize prize, const QString &text);

// The verdict on one card. tombolaExtraction is the extraction that gave the
// tombola (0 when none has); it decides the tombolino.
Verdict verdictFor(int cardId, const NumberMask *rows, Prize prize, const Draw &draw,
                   int tombolaExtraction);

} // namespace game
