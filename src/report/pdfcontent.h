#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>

#include <utility>

// A page's or a form's content stream. Coordinates are hundredths of a
// millimetre from the paper's top-left corner, y growing downwards as in
// the pages' commands: each page's stream starts by mapping them onto PDF
// points, and glyphs are drawn with text matrices that turn them upright.
namespace report::pdf {

inline constexpr qreal unitsPerMm = 100;

// A length in whole hundredths of a millimetre, as the painter places
// shapes and texts on a printer: far finer than any printer resolves.
QByteArray units(qreal mm);
// "x y w h re" of a rectangle in millimetres.
QByteArray rectangle(const QRectF &mm);

// The same numbers appended in place: a page's stream is thousands of
// them, and a string of its own for each would cost more than the rest.
void appendInteger(QByteArray &out, qint64 value);
void appendUnits(QByteArray &out, qreal mm);
// At most two decimals, no trailing zeros, as number() writes it.
void appendNumber(QByteArray &out, qreal value);

// The stream being written, with the graphics state it has set, so that
// nothing is set twice. Outlines of one width wait in one path.
class Content
{
public:
    QByteArray data;

    void setFill(const QColor &color);
    void setLineWidth(qreal widthUnits);
    void addOutline(const QRectF &rectMm, qreal widthMm);
    void flushOutlines();
    // Whatever comes next is not an outline or a text.
    void breakBatches();
    void beginText();
    void endText();
    // The font and its size, in hundredths of a millimetre.
    void setFont(int font, const QByteArray &name, qreal sizeUnits);
    // Starts a line of text at a point in hundredths of a millimetre: the
    // first line of a text object is placed whole, later ones by how far
    // they lie from the line before, which takes a third of the bytes.
    void moveTextTo(qint64 x, qint64 y);
    void save();
    void restore();

private:
    QColor m_fill = Qt::black;
    qreal m_lineWidth = 1;
    std::pair<QColor, qreal> m_saved;
    bool m_inText = false;
    int m_font = -1;
    qreal m_fontSize = 0;
    bool m_linePlaced = false;
    qint64 m_lineX = 0;
    qint64 m_lineY = 0;
    QByteArray m_outlines;
    qreal m_outlineWidth = 0;
};

} // namespace report::pdf
