/*
 * Writes PDF content-stream operators into data while tracking the fill, line width, font and text
 * position already set, so unchanged settings are not written again. Outlines wait in one pending
 * path until a width change, a text, a save or a restore comes. Text objects open on demand and
 * close before any of those.
 */
#include "report/pdfcontent.h"

#include "report/pdffile.h"

namespace report::pdf {

QByteArray units(qreal mm)
{
    return QByteArray::number(qRound64(mm * unitsPerMm));
}

void appendInteger(QByteArray &out, qint64 value)
{
    // Digits are collected lowest first, then copied out in reverse. 24 places hold the 20 digits
    // of any 64-bit magnitude.
    char digits[24];
    int length = 0;
    quint64 magnitude = value < 0 ? quint64(-value) : quint64(value);
    do {
        digits[length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        out += '-';
    while (length > 0)
        out += digits[--length];
}

void appendUnits(QByteArray &out, qreal mm)
{
    appendInteger(out, qRound64(mm * unitsPerMm));
}

void appendNumber(QByteArray &out, qreal value)
{
    // The value is rounded to hundredths before the sign test. So 12.346 gives 1235 and "12.35",
    // 0.5 gives "0.5", and -0.004 rounds to 0 and writes "0" with no minus.
    const qint64 hundredths = qRound64(value * 100);
    if (hundredths < 0)
        out += '-';
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    appendInteger(out, magnitude / 100);
    if (const qint64 fraction = magnitude % 100) {
        out += '.';
        out += char('0' + fraction / 10);
        if (fraction % 10)
            out += char('0' + fraction % 10);
    }
}

QByteArray rectangle(const QRectF &mm)
{
    return units(mm.x()) + ' ' + units(mm.y()) + ' ' + units(mm.width()) + ' ' + units(mm.height())
           + " re";
}

void Content::setFill(const QColor &color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    data += number(color.redF()) + ' ' + number(color.greenF()) + ' ' + number(color.blueF()) + " rg\n";
}

void Content::setLineWidth(qreal widthUnits)
{
    if (widthUnits == m_lineWidth)
        return;
    m_lineWidth = widthUnits;
    data += number(widthUnits) + " w\n";
}

void Content::addOutline(const QRectF &rectMm, qreal widthMm)
{
    endText();
    // A width change strokes the waiting path first, since one S strokes every rectangle in it
    // with the current width.
    if (!m_outlines.isEmpty() && m_outlineWidth != widthMm)
        flushOutlines();
    m_outlineWidth = widthMm;
    m_outlines += rectangle(rectMm) + '\n';
}

void Content::flushOutlines()
{
    if (m_outlines.isEmpty())
        return;
    setLineWidth(m_outlineWidth * unitsPerMm);
    data += m_outlines + "S\n";
    m_outlines.clear();
}

void Content::breakBatches()
{
    flushOutlines();
    endText();
}

void Content::beginText()
{
    flushOutlines();
    if (!m_inText)
        data += "BT\n";
    m_inText = true;
}

void Content::endText()
{
    if (m_inText)
        data += "ET\n";
    m_inText = false;
    // With the font and line position forgotten, the next text object writes its Tf again and
    // places its first line with a full Tm.
    m_font = -1;
    m_linePlaced = false;
}

void Content::setFont(int font, const QByteArray &name, qreal sizeUnits)
{
    if (font != m_font || sizeUnits != m_fontSize) {
        data += '/';
        data += name;
        data += ' ';
        appendNumber(data, sizeUnits);
        data += " Tf\n";
    }
    m_font = font;
    m_fontSize = sizeUnits;
}

void Content::moveTextTo(qint64 x, qint64 y)
{
    // The text matrix turns glyphs upright in the page's downward units;
    // a move in text space goes up where the page goes down.
    if (m_linePlaced) {
        // In text space y points up: from a line at (1000, 2000), a line at (1000, 2450) writes "0
        // -450 Td".
        appendInteger(data, x - m_lineX);
        data += ' ';
        appendInteger(data, m_lineY - y);
        data += " Td\n";
    } else {
        data += "1 0 0 -1 ";
        appendInteger(data, x);
        data += ' ';
        appendInteger(data, y);
        data += " Tm\n";
        m_linePlaced = true;
    }
    m_lineX = x;
    m_lineY = y;
}

void Content::save()
{
    // Pending outlines and an open text object are closed first, since q may not stand inside a
    // text object.
    breakBatches();
    data += "q\n";
    // Only one level is kept: restore puts back the fill and line width from the latest save.
    m_saved = {m_fill, m_lineWidth};
}

void Content::restore()
{
    breakBatches();
    data += "Q\n";
    m_fill = m_saved.first;
    m_lineWidth = m_saved.second;
}

} // namespace report::pdf
