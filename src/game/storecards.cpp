#include "game/storecards.h"

#include "base/failure.h"
#include "store/cardstore.h"
#include "store/storenames.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>

namespace game::storecards {

namespace {

// The store is read through the store's own connection, so the night gets
// what printing gets: only regular files, nothing created beside the store,
// damage reported as damage, card numbers by value, bounded reading.
struct StoreRows
{
    store::Connection connection;
    store::QueryDataSet rows{&connection};
    int idField = -1;
    std::array<int, store::cellColumnCount> cellFields{};

    explicit StoreRows(const QString &path)
    {
        connection.setDatabaseFile(path);
        rows.setCommandText(QString::fromLatin1(store::startQuery));
        connection.open();
        rows.open();
        idField = rows.fieldIndex(QString::fromLatin1(store::idColumn));
        for (int cell = 0; cell < store::cellColumnCount; ++cell)
            cellFields[size_t(cell)] = rows.fieldIndex(store::cellColumn(cell + 1));
        if (idField < 0 || std::find(cellFields.begin(), cellFields.end(), -1) != cellFields.end())
            throw Failure(QStringLiteral("l'archivio delle cartelle non ha le colonne ID e Campo1..Campo27"));
    }

    // The card number, or 0 where the row holds no whole number there.
    int id(int row) const
    {
        const QVariant value = rows.value(row, idField);
        return value.isNull() ? 0 : value.toInt();
    }
};

int cellNumber(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number != std::floor(number) || !isGameNumber(int(number)))
        return 0;
    return int(number);
}

} // namespace

CardTable readCards(const QString &storePath, const CardRanges &ranges)
{
    const StoreRows store(storePath);
    CardTable table;
    for (int row = 0; row < store.rows.rowCount(); ++row) {
        const int id = store.id(row);
        if (!ranges.contains(id))
            continue;
        CardRows rows;
        for (int cell = 0; cell < store::cellColumnCount; ++cell) {
            const int number = cellNumber(store.rows.value(row, store.cellFields[size_t(cell)]));
            if (number)
                rows[size_t(cell / 9)].add(number);
        }
        table.append(id, rows);
    }
    return table;
}

std::optional<QStringList> readCardTexts(const QString &storePath, int cardId)
{
    const StoreRows store(storePath);
    for (int row = 0; row < store.rows.rowCount(); ++row) {
        if (store.id(row) != cardId)
            continue;
        // As the card sheet prints them.
        QStringList texts{QString::number(cardId)};
        for (int cell = 0; cell < store::cellColumnCount; ++cell)
            texts.append(store::valueText(store.rows.value(row, store.cellFields[size_t(cell)])));
        return texts;
    }
    return std::nullopt;
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Impossibile leggere %1: %2").arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw Failure(QStringLiteral("Impossibile leggere %1: %2").arg(path, file.errorString()));
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace game::storecards
