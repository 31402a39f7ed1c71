/*
 * Shapes texts into glyph runs at a fixed 2400 dpi and caches the results for each font style.
 * entry() builds a style's face, metrics and caches the first time the style is asked for. shape()
 * tries a fast path that reads glyphs straight from the face's tables, falls back to a full
 * QTextLayout, and then adds up the glyphs' ink bounds. widthMm and lineHeightMm turn those dot
 * lengths into millimetres.
 */
#include "report/textshaper.h"

#include "base/fonts.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace report {

namespace {

constexpr qreal pointsPerInch = 72;

// Text that needs no shaping engine: Latin letters, digits and punctuation
// map one character to one glyph, so the font's own tables give the glyphs
// and their advances far faster than a full text layout.
bool isSimpleText(const QString &text)
{
    for (const QChar ch : text) {
        // Only characters from U+0020 to U+024F (Basic Latin through Latin Extended-B) that are
        // not combining marks qualify; control characters, including newlines, need the full
        // layout.
        if (ch.unicode() < 0x20 || ch.unicode() > 0x24f || ch.isMark())
            return false;
    }
    return true;
}

} // namespace

TextShaper::TextShaper()
    : m_device(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    // QImage stores its resolution per metre: 2400 / 0.0254 gives 94488.19, rounded to 94488.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

TextShaper::Entry &TextShaper::entry(const FontStyle &style)
{
    // The search is a linear scan by style equality, and each new style adds one entry kept for
    // the shaper's life.
    for (const std::unique_ptr<Entry> &known : m_entries) {
        if (known->face.style == style)
            return *known;
    }
    auto entry = std::make_unique<Entry>();
    Face &face = entry->face;
    face.style = style;
    face.font = QFont(base::fonts::font(style.family, style.pointSize, style.bold, style.italic,
                                        style.underline),
                      &m_device);
    face.raw = QRawFont::fromFont(face.font);
    const QFontMetricsF metrics(face.font, &m_device);
    const base::fonts::VerticalMetrics named = base::fonts::verticalMetrics(style.family);
    // A positive named ascent takes precedence over the font's own metrics. Example: at 10 pt an
    // em is 10 × 2400 / 72 = 333.3 dots, so an ascent of 0.9 em is 300 dots.
    if (named.ascentEm > 0) {
        const qreal em = style.pointSize * dotsPerInch / pointsPerInch;
        face.ascent = named.ascentEm * em;
        face.height = (named.ascentEm + named.descentEm) * em;
    } else {
        face.ascent = metrics.ascent();
        face.height = metrics.ascent() + metrics.descent();
    }
    face.underlineOffset = metrics.underlinePos();
    face.underlineWidth = metrics.lineWidth();
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}

const TextShaper::Face &TextShaper::face(const FontStyle &style)
{
    return entry(style).face;
}

bool TextShaper::simpleRuns(Entry &entry, const QString &text, Line *line)
{
    const QRawFont &raw = entry.face.raw;
    if (!isSimpleText(text) || !raw.isValid())
        return false;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    QPointF pen;
    for (const QChar ch : text) {
        auto found = entry.glyphs.find(ch.unicode());
        if (found == entry.glyphs.end()) {
            Entry::Glyph glyph;
            const QList<quint32> index = raw.glyphIndexesForString(QString(ch));
            // Glyph 0 is the missing glyph. A character that maps to anything other than exactly
            // one glyph is treated as missing too.
            glyph.index = index.size() == 1 ? index.first() : 0;
            if (glyph.index != 0)
                glyph.advance = raw.advancesForGlyphIndexes(index, QRawFont::UseDesignMetrics).value(0);
            // Missing characters are cached as well, so later texts with them leave the fast path
            // at once.
            found = entry.glyphs.insert(ch.unicode(), glyph);
        }
        if (found->index == 0)
            return false;   // a character the font lacks: let the layout find a fallback font
        indexes.append(found->index);
        positions.append(pen);
        pen += found->advance;
    }
    line->width = pen.x();
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    line->runs = {run};
    return true;
}

QRectF TextShaper::glyphBounds(Entry &entry, quint32 glyph)
{
    auto found = entry.bounds.constFind(glyph);
    if (found == entry.bounds.cend())
        found = entry.bounds.insert(glyph, entry.face.raw.boundingRect(glyph));
    return *found;
}

TextShaper::Line TextShaper::shape(const FontStyle &style, const QString &text)
{
    Entry &entry = this->entry(style);
    auto found = entry.laidOut.constFind(text);
    if (found != entry.laidOut.cend())
        return *found;

    Line line;
    const bool simple = simpleRuns(entry, text, &line);
    if (!simple) {
        QTextLayout layout(text, entry.face.font, &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        layout.endLayout();
        if (textLine.isValid()) {
            line.runs = layout.glyphRuns();
            // QTextLayout places glyphs from the line's top. Subtracting the ascent moves y = 0 to
            // the baseline, matching the positions the fast path produces.
            const QPointF baseline(0, textLine.ascent());
            for (QGlyphRun &run : line.runs) {
                // Underlines are drawn apart: Qt misplaces a glyph run's own
                // underline under a scaled painter, and a PDF draws it as a line.
                run.setUnderline(false);
                QList<QPointF> positions = run.positions();
                for (QPointF &position : positions)
                    position -= baseline;
                run.setPositions(positions);
            }
            line.width = textLine.naturalTextWidth();
        }
    }
    for (const QGlyphRun &run : std::as_const(line.runs)) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Only the primary face's glyphs use the bounds cache, which is keyed by glyph index
        // alone; a fallback face's index would name a different glyph.
        const bool primary = font == entry.face.raw;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF bounds = primary ? glyphBounds(entry, glyphs.at(i))
                                          : font.boundingRect(glyphs.at(i));
            line.ink |= bounds.translated(positions.at(i));
        }
    }
    // Kept too: the numbers of the cells, a few short texts that come back
    // fifteen times on every card.
    if (!simple || text.size() <= 2)
        entry.laidOut.insert(text, line);
    return line;
}

qreal TextShaper::widthMm(const FontStyle &style, const QString &text)
{
    Entry &entry = this->entry(style);
    auto found = entry.widths.constFind(text);
    // Widths have their own cache, so that a label or a line-break candidate measured again skips
    // shaping. Example: 1200 dots × 25.4 / 2400 = 12.7 mm.
    if (found == entry.widths.cend())
        found = entry.widths.insert(text, shape(style, text).width * mmPerDot);
    return *found;
}

qreal TextShaper::lineHeightMm(const FontStyle &style)
{
    // The line height is the face's ascent plus descent, from the named metrics when they exist.
    return face(style).height * mmPerDot;
}

} // namespace report
