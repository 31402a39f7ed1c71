/*
 * Writes a PDF to a device one numbered object at a time and records where each object starts, so
 * that finish can write the cross-reference table and trailer that point at those objects. A
 * caller reserves a number first, writes that object later with object, stream or rawStream, and
 * calls finish last. The free functions write numbers, references, names and text strings in the
 * form an object's body needs.
 */
#include "report/pdffile.h"

#include "base/failure.h"

#include <QIODevice>

#include <cmath>

namespace report::pdf {

QByteArray number(qreal value)
{
    // The value is rounded to hundredths first. For example, -1.234 becomes -123 and is written
    // "-1.23"; 2.5 becomes 250 and is written "2.5", because a fraction ending in zero keeps only
    // its tens digit; 0.05 becomes 5 and is padded to "0.05"; 2.0 is written "2".
    const qint64 hundredths = qRound64(value * 100);
    QByteArray text = QByteArray::number(std::abs(hundredths) / 100);
    if (const qint64 fraction = std::abs(hundredths) % 100) {
        text += '.';
        text += fraction % 10 ? QByteArray::number(fraction).rightJustified(2, '0')
                              : QByteArray::number(fraction / 10);
    }
    // A value such as -0.001 rounds to zero hundredths and gets no minus sign.
    return hundredths < 0 ? '-' + text : text;
}

QByteArray reference(int id)
{
    return QByteArray::number(id) + " 0 R";
}

QByteArray name(const QByteArray &text)
{
    // Characters outside the allowed set are dropped, not escaped. An input that loses every
    // character becomes "Font".
    QByteArray written;
    for (const char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
            || ch == '-' || ch == '_')
            written += ch;
    }
    return written.isEmpty() ? QByteArray("Font") : written;
}

QByteArray textString(const QString &text)
{
    // The byte order mark comes first, then each UTF-16 code unit as four uppercase hex digits, so
    // "é" is written <FEFF00E9>.
    QByteArray hex = "<FEFF";
    for (const QChar ch : text)
        hex += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

int File::reserve()
{
    // Object numbers start at 1, so object N records its offset at index N-1. -1 marks a number
    // that has not been written yet.
    m_offsets.append(-1);
    return int(m_offsets.size());
}

void File::write(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("Impossibile scrivere il PDF: %1").arg(m_out.errorString()));
    m_offset += bytes.size();
}

void File::object(int id, const QByteArray &body)
{
    // The offset is taken before the "N 0 obj" header, because the table must point at that
    // header.
    m_offsets[id - 1] = m_offset;
    write(QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n");
}

void File::rawStream(int id, const QByteArray &dictionary, const QByteArray &data)
{
    object(id, "<<" + dictionary + " /Length " + QByteArray::number(data.size()) + ">>\nstream\n"
                   + data + "\nendstream");
}

void File::stream(int id, const QByteArray &dictionary, const QByteArray &data)
{
    // qCompress puts the length in four bytes before the zlib stream.
    rawStream(id, dictionary + " /Filter /FlateDecode", qCompress(data, 1).mid(4));
}

void File::finish(int catalog, int info)
{
    const qint64 table = m_offset;
    // Entry 0 is the head of the free list, so the size is the object count plus one. Each offset
    // is padded to ten digits.
    QByteArray xref = "xref\n0 " + QByteArray::number(m_offsets.size() + 1)
                      + "\n0000000000 65535 f \n";
    for (const qint64 offset : std::as_const(m_offsets))
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    xref += "trailer\n<</Size " + QByteArray::number(m_offsets.size() + 1) + " /Root "
            + reference(catalog) + " /Info " + reference(info) + ">>\nstartxref\n"
            + QByteArray::number(table) + "\n%%EOF\n";
    write(xref);
}

} // namespace report::pdf
