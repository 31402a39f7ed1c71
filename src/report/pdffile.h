#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// The PDF file itself, below the pages and the fonts: numbered objects
// written as they come, the table that finds them, and how values are
// spelled in it.
namespace report::pdf {

// A number with at most two decimals and no trailing zeros.
QByteArray number(qreal value);
QByteArray reference(int id);
// A name written as PDF allows it: letters, digits, '-' and '_'.
QByteArray name(const QByteArray &text);
// A text string in UTF-16.
QByteArray textString(const QString &text);

class File
{
public:
    explicit File(QIODevice &out) : m_out(out) {}

    // A number for an object written later.
    int reserve();
    // Throws Failure when the device refuses the bytes.
    void write(const QByteArray &bytes);
    void object(int id, const QByteArray &body);
    // A stream compressed with Flate; the dictionary's own entries without << >>.
    void stream(int id, const QByteArray &dictionary, const QByteArray &data);
    // A stream whose data is written as it is, already in its filter's form.
    void rawStream(int id, const QByteArray &dictionary, const QByteArray &data);
    // The cross-reference table and the trailer.
    void finish(int catalog, int info);

private:
    QIODevice &m_out;
    qint64 m_offset = 0;
    QList<qint64> m_offsets;
};

} // namespace report::pdf
