#pragma once

#include <QString>

// The names of the card store, in one place: its file, its table and its
// columns, and the two queries the program runs on it.
namespace store {

// Looked for in the working folder of the moment of connecting.
inline constexpr char storeFileName[] = "Data.prm";

inline constexpr char tableName[] = "Cartelle";
inline constexpr char idColumn[] = "ID";   // the card number
inline constexpr int cellColumnCount = 27;

// Campo1 to Campo27: the top row left to right, then the middle row, then
// the bottom row.
inline QString cellColumn(int number)
{
    return QStringLiteral("Campo%1").arg(number);
}

// The program's connection string; only its data source matters here.
inline constexpr char cardStoreConnectionString[] =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Data.prm;Mode=Share Deny None;";
inline constexpr char startQuery[] = "select * from Cartelle";
inline constexpr char selectionQueryPrefix[] = "SELECT * FROM CARTELLE WHERE ID >= 1 AND ID <=";

} // namespace store
