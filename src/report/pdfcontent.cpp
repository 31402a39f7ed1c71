#include "report/pdfcontent.h"

#include "report/pdffile.h"

namespace report::pdf {

QByteArray units(qreal mm)
{
    return QByteArray::number(qRound64(mm * unitsPerMm));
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
    m_font = -1;
}

void Content::setFont(int font, const QByteArray &name)
{
    if (font != m_font)
        data += '/' + name + " 1 Tf\n";
    m_font = font;
}

void Content::save()
{
    breakBatches();
    data += "q\n";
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
