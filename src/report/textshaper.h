#pragma once

#include "report/layout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace report {

// Turns texts into glyphs and positions once, for everyone who needs them:
// the run measures fitted labels and line breaks with it, the page painter
// draws its glyphs on screens and printers, and the PDF exporter writes the
// same glyphs at the same places. So a text is as wide in the layout as on
// every output.
//
// Texts are shaped with unhinted fonts at a fine fixed resolution: Qt rounds
// a font's size to whole pixels, which would make 8 pt on a 96 dpi screen
// 11 px, 3% too wide for boxes measured in millimetres. Every length below
// is in dots of that resolution unless its name says otherwise.
class TextShaper
{
public:
    static constexpr int dotsPerInch = 2400;
    static constexpr qreal mmPerDot = 25.4 / dotsPerInch;

    struct Face
    {
        FontStyle style;
        QFont font;
        QRawFont raw;             // the primary face
        // Lines are placed with the named family's ascent and descent (see
        // fonts.h): the baseline lies this far below the top of a line.
        qreal ascent = 0;
        qreal height = 0;         // ascent plus descent
        qreal underlineOffset = 0;   // top of the underline, below the baseline
        qreal underlineWidth = 0;
    };

    // One line of text. Glyph positions run from the line's start on its
    // baseline (y = 0); a character the primary face lacks comes in a run
    // of its own fallback face.
    struct Line
    {
        QList<QGlyphRun> runs;
        qreal width = 0;          // the advance of the whole line
        QRectF ink;               // the glyphs' outlines, from the line's start on the baseline
    };

    TextShaper();
    TextShaper(const TextShaper &) = delete;
    TextShaper &operator=(const TextShaper &) = delete;

    const Face &face(const FontStyle &style);
    // Texts that need a full text layout are kept once shaped: the same
    // texts come back on every band and page. Plain Latin texts are set from
    // the face's own tables each time, which costs less than keeping all of
    // them (6000 card numbers) would cost in memory; but for texts of one
    // or two characters, the cells' numbers, which are few and met often.
    Line shape(const FontStyle &style, const QString &text);

    qreal widthMm(const FontStyle &style, const QString &text);
    qreal lineHeightMm(const FontStyle &style);

private:
    struct Entry
    {
        Face face;
        struct Glyph
        {
            quint32 index = 0;
            QPointF advance;
        };
        QHash<char16_t, Glyph> glyphs;
        QHash<quint32, QRectF> bounds;
        QHash<QString, Line> laidOut;   // texts that needed a full layout
        QHash<QString, qreal> widths;   // texts the layout measured: labels, line breaks
    };

    Entry &entry(const FontStyle &style);
    static bool simpleRuns(Entry &entry, const QString &text, Line *line);
    static QRectF glyphBounds(Entry &entry, quint32 glyph);

    QImage m_device;   // stands for the fine resolution texts are shaped at
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace report
