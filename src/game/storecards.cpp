#include "game/storecards.h"

#include "base/failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cmath>

namespace game::storecards {

namespace {

constexpr int cellCount = 27;

QString cardColumns()
{
    QStringList columns{QStringLiteral("ID")};
    for (int campo = 1; campo <= cellCount; ++campo)
        columns.append(QStringLiteral("Campo%1").arg(campo));
    return columns.join(QStringLiteral(", "));
}

// A read-only connection for one look at the store, closed when it goes.
class StoreReader
{
public:
    explicit StoreReader(const QString &path)
    {
        static std::atomic<int> readers = 0;
        m_name = QStringLiteral("numerella-game-store-%1").arg(++readers);
        if (!QFileInfo(path).isFile())
            throw Failure(QStringLiteral("Archivio delle cartelle non trovato: %1").arg(path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            fail(db.lastError());
    }
    ~StoreReader()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    StoreReader(const StoreReader &) = delete;
    StoreReader &operator=(const StoreReader &) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    [[noreturn]] static void fail(const QSqlError &error)
    {
        throw Failure(QStringLiteral("Impossibile leggere l'archivio delle cartelle: %1")
                          .arg(error.databaseText().isEmpty() ? error.text() : error.databaseText()));
    }

private:
    QString m_name;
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

QString cellText(const QVariant &value)
{
    if (value.isNull() || value.typeId() == QMetaType::QByteArray)
        return {};
    if (value.typeId() == QMetaType::Double)
        return value.toDouble() == 0 ? QStringLiteral("0") : QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

CardTable readCards(const QString &storePath, const CardRanges &ranges)
{
    StoreReader reader(storePath);
    QSqlQuery query(reader.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM Cartelle").arg(cardColumns())))
        StoreReader::fail(query.lastError());

    CardTable table;
    while (query.next()) {
        const int id = query.value(0).toInt();
        if (!ranges.contains(id))
            continue;
        CardRows rows;
        for (int cell = 0; cell < cellCount; ++cell) {
            const int number = cellNumber(query.value(cell + 1));
            if (number)
                rows[size_t(cell / 9)].add(number);
        }
        table.append(id, rows);
    }
    if (query.lastError().isValid())
        StoreReader::fail(query.lastError());
    return table;
}

std::optional<QStringList> readCardTexts(const QString &storePath, int cardId)
{
    StoreReader reader(storePath);
    QSqlQuery query(reader.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM Cartelle WHERE ID = ?").arg(cardColumns()));
    query.addBindValue(cardId);
    if (!query.exec())
        StoreReader::fail(query.lastError());
    if (!query.next())
        return std::nullopt;
    QStringList texts;
    for (int column = 0; column <= cellCount; ++column)
        texts.append(cellText(query.value(column)));
    return texts;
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
