#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// Card stores for the game's tests, written directly so a test shows the
// cards it plays with: three rows of numbers per card, placed in the cells
// of their tens as a printed card has them.
struct FixtureCard
{
    int id = 0;
    std::array<QList<int>, 3> rows;
};

inline int fixtureColumn(int number)
{
    return number == 90 ? 8 : number / 10;
}

inline bool writeFixtureStore(const QString &path, const QList<FixtureCard> &cards)
{
    static int stores = 0;
    const QString name = QStringLiteral("fixture-store-%1").arg(++stores);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QStringList columns{QStringLiteral("ID INTEGER")};
        QStringList marks{QStringLiteral("?")};
        for (int campo = 1; campo <= 27; ++campo) {
            columns.append(QStringLiteral("Campo%1 INTEGER").arg(campo));
            marks.append(QStringLiteral("?"));
        }
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("CREATE TABLE Cartelle (%1)").arg(columns.join(u',')));
        ok = ok && db.transaction();
        for (const FixtureCard &card : cards) {
            std::array<QVariant, 27> cells;
            for (int row = 0; row < 3; ++row) {
                for (int number : card.rows[size_t(row)])
                    cells[size_t(row * 9 + fixtureColumn(number))] = number;
            }
            ok = ok && query.prepare(QStringLiteral("INSERT INTO Cartelle VALUES (%1)").arg(marks.join(u',')));
            query.addBindValue(card.id);
            for (const QVariant &cell : cells)
                query.addBindValue(cell.isValid() ? cell : QVariant(QMetaType(QMetaType::Int)));
            ok = ok && query.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Three cards that tell the prizes apart:
//   card 7:  2 12 36 54 85 /  7 25 47 63 71 / 19 38 59 68 88
//   card 8:  1 14 33 50 77 /  9 26 41 65 80 / 17 29 44 58 90
//   card 9:  2 12 36 54 85 /  9 26 41 65 80 / 17 29 44 58 90   (shares rows with 7 and 8)
inline QList<FixtureCard> fixtureCards()
{
    return {
        {7, {QList<int>{2, 12, 36, 54, 85}, {7, 25, 47, 63, 71}, {19, 38, 59, 68, 88}}},
        {8, {QList<int>{1, 14, 33, 50, 77}, {9, 26, 41, 65, 80}, {17, 29, 44, 58, 90}}},
        {9, {QList<int>{2, 12, 36, 54, 85}, {9, 26, 41, 65, 80}, {17, 29, 44, 58, 90}}},
    };
}
