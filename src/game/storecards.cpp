/*
 * Reads cards from the card store and hashes store files. StoreRows opens the store's connection,
 * runs its start query and resolves the column indexes once; readCards and both readCardTexts
 * build one per call, so each call opens the store afresh. cellOf sorts every cell value into
 * blank, number or bad, and readCards fills a CardTable row by row with the numbers, marking a
 * card's first bad cell and throwing for a store with an invalid or repeated card number.
 * fileSha256 stands apart: it reads the file through a POSIX descriptor, within bounds on size and
 * time.
 */
#include "game/storecards.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "store/cardstore.h"
#include "store/storenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QVariant>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace game::storecards {

namespace {

// The store is read through the store's own connection, so the night gets
// what printing gets: only regular files, nothing created beside the store,
// damage reported as damage, card numbers by value, bounded reading.
struct StoreRows
{
    store::Connection connection;
    // Built with the connection's address, so connection must stay declared before rows and be
    // constructed first.
    store::QueryDataSet rows{&connection};
    int idField = -1;
    std::array<int, store::cellColumnCount> cellFields{};

    explicit StoreRows(const QString &path)
    {
        connection.setDatabaseFile(path);
        rows.setCommandText(QString::fromLatin1(store::startQuery));
        connection.open();
        rows.open();
        // fieldIndex gives -1 for a missing column, which the check below turns into a Failure, so
        // later value calls never use -1.
        idField = rows.fieldIndex(QString::fromLatin1(store::idColumn));
        for (int cell = 0; cell < store::cellColumnCount; ++cell)
            cellFields[size_t(cell)] = rows.fieldIndex(store::cellColumn(cell + 1));
        if (idField < 0 || std::find(cellFields.begin(), cellFields.end(), -1) != cellFields.end())
            throw Failure(QStringLiteral("l'archivio delle cartelle non ha le colonne ID e Campo1..Campo27"));
    }

    // The card number; nothing where the row holds no whole number there
    // (the store's view gives Null for a text that is not one).
    std::optional<CardId> id(int row) const
    {
        // Only an integer value counts: a real or a text in the ID column gives nothing, as does
        // an integer outside the range isCardId accepts.
        const QVariant value = rows.value(row, idField);
        if (value.typeId() != QMetaType::LongLong)
            return std::nullopt;
        const CardId id = value.toLongLong();
        return isCardId(id) ? std::optional(id) : std::nullopt;
    }
};

enum class CellKind { Blank, Number, Bad };

struct Cell
{
    CellKind kind = CellKind::Blank;
    int number = 0;
};

// Null and empty text are blanks. An integer counts when in range; a real must also be finite and
// whole, so 12.0 gives 12 while 12.5 or NaN is bad. A text passes only with one or two digits and
// a number isGameNumber accepts: "07" gives 7, "91" or "1e1" is bad. Any other type is bad.
Cell cellOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::LongLong: {
        const qint64 number = value.toLongLong();
        if (number >= lowestNumber && number <= highestNumber)
            return {CellKind::Number, int(number)};
        return {CellKind::Bad};
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::floor(number) && number >= lowestNumber && number <= highestNumber)
            return {CellKind::Number, int(number)};
        return {CellKind::Bad};
    }
    case QMetaType::QString: {
        // Digits only: "1e1", " 12" or "12.0" are texts a player cannot mark.
        const QString text = value.toString();
        if (text.isEmpty())
            return {};
        if (text.size() > 2 || std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c < u'0' || c > u'9'; }))
            return {CellKind::Bad};
        const int number = text.toInt();
        return isGameNumber(number) ? Cell{CellKind::Number, number} : Cell{CellKind::Bad};
    }
    default:
        return {CellKind::Bad};
    }
}

QString badCellText(const QVariant &value)
{
    // Byte arrays are named rather than printed through valueText.
    return value.typeId() == QMetaType::QByteArray ? QStringLiteral("dati binari") : store::valueText(value);
}

} // namespace

CardTable readCards(const QString &storePath, const CardRanges &ranges)
{
    const StoreRows store(storePath);
    CardTable table;
    table.reserve(store.rows.rowCount());
    QList<CardId> seen;
    seen.reserve(store.rows.rowCount());
    // Every row must have a valid card number, even rows outside the cards in play, and every
    // number goes to seen so the repeat check covers the whole store.
    for (int row = 0; row < store.rows.rowCount(); ++row) {
        const std::optional<CardId> id = store.id(row);
        if (!id) {
            throw Failure(QStringLiteral("l'archivio delle cartelle è danneggiato per la serata: la riga %1 non ha "
                                         "un numero di cartella valido (un numero intero da 1 a %2)")
                              .arg(QString::number(row + 1), QString::number(maxCardId)));
        }
        seen.append(*id);
        if (!ranges.contains(*id))
            continue;
        CardRows rows;
        std::optional<BadCell> bad;
        // The cell index divided by cellsPerRow picks the row. Blanks are skipped, and only the
        // first bad cell is kept; such a card still enters the table and is then marked bad.
        for (int cell = 0; cell < store::cellColumnCount; ++cell) {
            const QVariant value = store.rows.value(row, store.cellFields[size_t(cell)]);
            const Cell read = cellOf(value);
            if (read.kind == CellKind::Number)
                rows[size_t(cell / cellsPerRow)].add(read.number);
            else if (read.kind == CellKind::Bad && !bad)
                bad = BadCell{cell, badCellText(value)};
        }
        table.append(*id, rows);
        if (bad)
            table.markBad(*bad);
    }
    // A number repeated outside the cards in play damages the store as much.
    std::sort(seen.begin(), seen.end());
    const auto repeated = std::adjacent_find(seen.cbegin(), seen.cend());
    if (repeated != seen.cend()) {
        throw Failure(QStringLiteral("l'archivio delle cartelle è danneggiato per la serata: la cartella %1 "
                                     "compare più di una volta, e non si saprebbe quale delle due vince")
                          .arg(QString::number(*repeated)));
    }
    return table;
}

namespace {

// As the card sheet prints them.
QStringList cardTexts(const StoreRows &store, int row, CardId cardId)
{
    // The card number comes first, then every cell as valueText gives it, bad cells included,
    // without cellOf's checks.
    QStringList texts{QString::number(cardId)};
    texts.reserve(1 + store::cellColumnCount);
    for (int cell = 0; cell < store::cellColumnCount; ++cell)
        texts.append(store::valueText(store.rows.value(row, store.cellFields[size_t(cell)])));
    return texts;
}

} // namespace

std::optional<QStringList> readCardTexts(const QString &storePath, CardId cardId)
{
    const StoreRows store(storePath);
    // A row without a valid card number yields nothing and so never matches; the first matching
    // row wins.
    for (int row = 0; row < store.rows.rowCount(); ++row) {
        if (store.id(row) == cardId)
            return cardTexts(store, row, cardId);
    }
    return std::nullopt;
}

QHash<CardId, QStringList> readCardTexts(const QString &storePath, const std::function<bool(CardId)> &wanted)
{
    const StoreRows store(storePath);
    QHash<CardId, QStringList> cards;
    // Rows without a valid card number are skipped rather than thrown for; a repeated number keeps
    // the later row's texts, since insert replaces.
    for (int row = 0; row < store.rows.rowCount(); ++row) {
        const std::optional<CardId> id = store.id(row);
        if (id && wanted(*id))
            cards.insert(*id, cardTexts(store, row, *id));
    }
    return cards;
}

QString fileSha256(const QString &path)
{
    // Every failure below names the path and gives the reason after it.
    const auto failure = [&path](const QString &reason) {
        return Failure(QStringLiteral("Impossibile leggere %1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    // Opened without waiting, so that a pipe's open cannot block for ever.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw failure(base::systemErrorText(errno));
    QFile file;
    // On success QFile owns the descriptor and closes it; on failure it is closed here by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw failure(file.errorString());
    }
    struct stat status;
    // fstat works on the open descriptor, so the file judged is the one opened; a pipe, device or
    // folder is refused before any read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        throw failure(QStringLiteral("non è un file normale"));
    // The size is checked before reading; the message shows the limit in megabytes, 2048 for 2
    // GiB.
    if (status.st_size > maxHashedBytes) {
        throw failure(QStringLiteral("è troppo grande per un archivio delle cartelle (più di %1 MB)")
                          .arg(QString::number(maxHashedBytes >> 20)));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The deadline is checked after each chunk of up to 1 MiB, so it can be passed by at most one
    // read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(hashSeconds);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0)
            throw failure(file.errorString());
        if (read == 0)
            break;
        total += read;
        hash.addData(QByteArrayView(buffer.constData(), read));
        // A file that grows while it is read could otherwise keep us here.
        if (total > maxHashedBytes)
            throw failure(QStringLiteral("è troppo grande per un archivio delle cartelle"));
        if (std::chrono::steady_clock::now() > deadline) {
            throw failure(QStringLiteral("la lettura dura troppo (più di %1 secondi)").arg(QString::number(hashSeconds)));
        }
    }
    // toHex gives lower-case hexadecimal, the form the game compares with the recorded hash.
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace game::storecards
