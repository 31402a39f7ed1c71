/*
 * Renders a hall snapshot and a card as compact JSON with Italian keys for the phones' page. The
 * state holds every drawn number, the last one, the prize, the awards and the board's geometry, so
 * a page can lay out the board from the document alone. Absent values are written as null rather
 * than as empty strings. A card's JSON carries the sentence that tells its holder which prize the
 * card made.
 */
#include "web/hallsnapshot.h"

#include "game/boardgrid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace web {

namespace {

template <typename Number> QJsonArray numbersArray(const QList<Number> &numbers)
{
    QJsonArray array;
    // Converting to double lets one template serve both int lists and qint64 card lists.
    for (Number number : numbers)
        array.append(double(number));
    return array;
}

QJsonObject boardGeometry(bool sixBlocks)
{
    QJsonArray cells;
    for (int number = game::lowestNumber; number <= game::highestNumber; ++number) {
        const game::BoardCell cell = game::boardCell(number);
        // Each cell is a four-element array added in number order, so number n sits at index n
        // minus lowestNumber.
        cells.append(QJsonArray{cell.row, cell.column, cell.blockRow, cell.blockColumn});
    }
    return QJsonObject{
        {QStringLiteral("righe"), game::boardRows},
        {QStringLiteral("colonne"), game::boardColumns},
        {QStringLiteral("righeBlocco"), game::blockRows},
        {QStringLiteral("colonneBlocco"), game::blockColumns},
        {QStringLiteral("seiBlocchi"), sixBlocks},
        // For each number from the first: row, column, band of rows, half.
        {QStringLiteral("celle"), cells},
    };
}

} // namespace

QString cardPrizeSentence(int cardNumber, const HallSnapshot &snapshot)
{
    // The search starts from the latest award, so a card that won more than once names its most
    // recent prize, lower-cased in the sentence.
    for (auto award = snapshot.awards.crbegin(); award != snapshot.awards.crend(); ++award) {
        if (award->cards.contains(qint64(cardNumber)))
            return QStringLiteral("La cartella %1 ha fatto %2: gridate!").arg(cardNumber).arg(award->prize.toLower());
    }
    return {};
}

QByteArray snapshotJson(const HallSnapshot &snapshot, quint64 version)
{
    QJsonArray awards;
    for (const HallAward &award : snapshot.awards) {
        awards.append(QJsonObject{
            {QStringLiteral("premio"), award.prize},
            {QStringLiteral("estrazione"), award.extraction},
            {QStringLiteral("numero"), award.number},
            {QStringLiteral("cartelle"), numbersArray(award.cards)},
        });
    }
    // Empty values become null: with nothing drawn yet, "ultimo" is null and "estratti" is an
    // empty array.
    const QJsonObject state{
        {QStringLiteral("versione"), double(version)},
        {QStringLiteral("partita"), snapshot.game},
        {QStringLiteral("estratti"), numbersArray(snapshot.drawn)},
        {QStringLiteral("ultimo"), snapshot.drawn.isEmpty() ? QJsonValue() : QJsonValue(snapshot.drawn.last())},
        {QStringLiteral("premio"), snapshot.prize.isEmpty() ? QJsonValue() : QJsonValue(snapshot.prize)},
        {QStringLiteral("vincitori"), awards},
        {QStringLiteral("smorfia"), snapshot.smorfia.isEmpty() ? QJsonValue() : QJsonValue(snapshot.smorfia)},
        {QStringLiteral("tabellone"), boardGeometry(snapshot.sixBlocks)},
    };
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

QByteArray cardJson(const CardView &card, const HallSnapshot &snapshot)
{
    QJsonArray cells;
    for (const QString &cell : card.cells)
        cells.append(cell);
    const QJsonObject object{
        {QStringLiteral("numero"), card.number},
        {QStringLiteral("serie"), card.series},
        {QStringLiteral("celle"), cells},
        {QStringLiteral("frase"), cardPrizeSentence(card.number, snapshot)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace web
