#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3_stmt;

namespace store {

// The rows of one query, held compactly: a column of small whole numbers
// (the cells of a card) takes one byte per row, any other whole number up to
// 2^29 four, texts sit in one shared buffer; only reals and blobs are held
// as QVariant. A million cards take some 30 MB instead of a heap object per
// cell.
class Snapshot
{
public:
    void setFieldNames(QStringList names);
    QStringList fieldNames() const { return m_fieldNames; }

    // Appends the statement's current row; its columns are the fields.
    void appendRow(sqlite3_stmt *statement);

    int rowCount() const { return m_rowCount; }
    int fieldCount() const { return int(m_fieldNames.size()); }
    // Null, a qlonglong, a double, a QString or a QByteArray; an invalid
    // QVariant outside the rows or fields.
    QVariant value(int row, int field) const;

    // A cell of a column of small whole numbers, without making a QVariant:
    // 0 for Null, the number plus one, or -1 when the column holds others.
    int smallNumberCode(int row, int field) const
    {
        const Column &column = m_columns[size_t(field)];
        return column.isWide ? -1 : column.narrow[size_t(row)];
    }

    // Bytes held, counted as the rows arrive: every text and blob in full and
    // the room reserved for the columns, for the limit on one selection.
    qint64 byteSize() const;
    // Bytes of the longest text or blob of a field (a number takes none).
    int longestValue(int field) const { return m_columns[size_t(field)].longest; }

private:
    // A cell of a wide column: the top two bits say what the rest holds.
    enum Tag : quint32 {
        integerTag = 0u << 30,   // the number plus integerBias
        textTag = 1u << 30,      // an index into the texts
        otherTag = 2u << 30,     // an index into m_others
        nullTag = 3u << 30,
    };
    static constexpr quint32 payloadMask = (1u << 30) - 1;
    static constexpr qint64 integerBias = qint64(1) << 29;
    // A narrow column holds 0 for Null and the number plus one for 0 to 254.
    static constexpr int narrowLimit = 255;

    struct Column
    {
        std::vector<quint8> narrow;
        std::vector<quint32> wide;
        bool isWide = false;
        int longest = 0;
    };

    void append(Column &column, quint32 wideCode, int narrowCode);
    quint32 addOther(QVariant value);

    QStringList m_fieldNames;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    QByteArray m_texts;                  // UTF-8, one after the other
    std::vector<quint32> m_textStarts;   // where each text starts in m_texts
    std::vector<QVariant> m_others;
    qint64 m_blobBytes = 0;
};

} // namespace store
