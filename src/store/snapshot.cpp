/*
 * Holds a query's rows column by column in a compact form. Each column starts narrow, one byte per
 * cell for Null and the numbers 0 to 254. The first other value turns that column wide for good:
 * 32-bit cells whose top two bits are a tag over a 30-bit payload. Texts are joined in one UTF-8
 * buffer and found by their start offsets. Reals, large numbers and blobs go to m_others.
 * setFieldNames sizes and clears everything, so it must come before appendRow, and value decodes
 * whichever form a column holds.
 */
#include "store/snapshot.h"

#include <sqlite3.h>

#include <algorithm>

namespace store {

void Snapshot::setFieldNames(QStringList names)
{
    m_fieldNames = std::move(names);
    // Every column restarts narrow and empty, and appendRow takes the statement's columns in this
    // same order.
    m_columns.assign(size_t(m_fieldNames.size()), Column());
    m_rowCount = 0;
    m_texts.clear();
    m_textStarts.clear();
    m_others.clear();
    m_blobBytes = 0;
}

// A column stays narrow while each cell brings a narrowCode of 0 or more. The first -1 converts
// the bytes already held, so one column never mixes both forms.
void Snapshot::append(Column &column, quint32 wideCode, int narrowCode)
{
    if (!column.isWide && narrowCode >= 0) {
        column.narrow.push_back(quint8(narrowCode));
        return;
    }
    if (!column.isWide) {
        column.wide.reserve(column.narrow.capacity());
        // Narrow 0 becomes nullTag, and narrow n+1 becomes integerTag with n plus integerBias: a
        // narrow 8 (the number 7) turns into integerTag | (7 + 2^29).
        for (quint8 code : column.narrow)
            column.wide.push_back(code == 0 ? quint32(nullTag) : quint32(integerTag | quint32(code - 1 + integerBias)));
        // The narrow cells are dropped: from here on value and smallNumberCode read the wide ones.
        column.narrow = {};
        column.isWide = true;
    }
    column.wide.push_back(wideCode);
}

quint32 Snapshot::addOther(QVariant value)
{
    m_others.push_back(std::move(value));
    // The payload of the returned code is the value's index in m_others.
    return otherTag | quint32(m_others.size() - 1);
}

void Snapshot::appendRow(sqlite3_stmt *statement)
{
    for (int field = 0; field < int(m_columns.size()); ++field) {
        Column &column = m_columns[size_t(field)];
        // One call into the statement per cell: each sqlite3_column_*() call
        // takes the connection's lock, the value's own accessors do not.
        sqlite3_value *value = sqlite3_column_value(statement, field);
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            append(column, nullTag, 0);
            break;
        case SQLITE_INTEGER: {
            const qint64 number = sqlite3_value_int64(value);
            // The numbers 0 to 254 fit a byte as the number plus one, so 7 is held as 8. The range
            // -2^29 to 2^29-1 fits the 30-bit payload once integerBias is added. Anything else
            // goes to m_others.
            if (number >= 0 && number < narrowLimit)
                append(column, integerTag | quint32(number + integerBias), int(number) + 1);
            else if (number >= -integerBias && number < integerBias)
                append(column, integerTag | quint32(number + integerBias), -1);
            else
                append(column, addOther(qlonglong(number)), -1);
            break;
        }
        case SQLITE_FLOAT:
            append(column, addOther(sqlite3_value_double(value)), -1);
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            const int size = sqlite3_value_bytes(value);
            // longest counts UTF-8 bytes, not characters.
            column.longest = std::max(column.longest, size);
            // A start is recorded for each text and its end is the next start, so texts need no
            // separators.
            m_textStarts.push_back(quint32(m_texts.size()));
            m_texts.append(text, size);
            append(column, textTag | quint32(m_textStarts.size() - 1), -1);
            break;
        }
        default: {
            const auto *bytes = static_cast<const char *>(sqlite3_value_blob(value));
            const int size = sqlite3_value_bytes(value);
            column.longest = std::max(column.longest, size);
            // Blob contents are counted here because m_others adds only sizeof(QVariant) per entry
            // to byteSize.
            m_blobBytes += size;
            append(column, addOther(QByteArray(bytes, size)), -1);
            break;
        }
        }
    }
    ++m_rowCount;
}

QVariant Snapshot::value(int row, int field) const
{
    if (row < 0 || row >= m_rowCount || field < 0 || field >= int(m_columns.size()))
        return {};
    const Column &column = m_columns[size_t(field)];
    if (!column.isWide) {
        const quint8 code = column.narrow[size_t(row)];
        // 0 is Null, and any other byte is the number plus one.
        return code == 0 ? QVariant() : QVariant(qlonglong(code - 1));
    }
    const quint32 code = column.wide[size_t(row)];
    const quint32 payload = code & payloadMask;
    switch (code & ~payloadMask) {
    case integerTag:
        return qlonglong(qint64(payload) - integerBias);
    case textTag: {
        const qsizetype start = m_textStarts[payload];
        // The last text runs to the end of the buffer.
        const qsizetype end = payload + 1 < m_textStarts.size() ? qsizetype(m_textStarts[payload + 1]) : m_texts.size();
        return QString::fromUtf8(m_texts.constData() + start, end - start);
    }
    case otherTag:
        return m_others[payload];
    default:
        return {};
    }
}

qint64 Snapshot::byteSize() const
{
    // Text starts and wide cells take four bytes each. Texts count through the buffer's capacity
    // and blobs through m_blobBytes.
    qint64 bytes = m_texts.capacity() + qint64(m_textStarts.capacity()) * 4
                   + qint64(m_others.capacity()) * qint64(sizeof(QVariant)) + m_blobBytes;
    for (const Column &column : m_columns)
        bytes += qint64(column.narrow.capacity()) + qint64(column.wide.capacity()) * 4;
    return bytes;
}

} // namespace store
