#include "report/pdfexport.h"

#include "base/failure.h"
#include "report/textshaper.h"

#include <QCryptographicHash>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRawFont>

#include <hb-ot.h>
#include <hb-subset.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The document as written:
//
//   catalog -> page tree -> pages, each with one content stream
//   every page shares one resource dictionary: fonts, pictures and forms;
//   the forms share one of their own (fonts and pictures)
//
// Content coordinates are hundredths of a millimetre from the paper's
// top-left corner, y growing downwards as in the pages' commands: each
// content stream starts by mapping them onto PDF points. Glyphs are drawn
// with text matrices that turn them upright again.

namespace report {

namespace {

constexpr qreal unitsPerMm = 100;
constexpr qreal pointsPerMm = 72 / 25.4;
constexpr qreal mmPerScreenPixel = 25.4 / 96;
constexpr qreal mmPerPoint = 25.4 / 72;
constexpr qreal unitsPerDot = TextShaper::mmPerDot * unitsPerMm;
// A twentieth of a millimetre: a fitted box meets its glyphs within this.
constexpr qreal fitToleranceMm = 0.05;
constexpr qreal bezierCircle = 0.5522847498;   // control point distance for a quarter circle

// A number with at most two decimals and no trailing zeros.
QByteArray number(qreal value)
{
    const qint64 hundredths = qRound64(value * 100);
    QByteArray text = QByteArray::number(std::abs(hundredths) / 100);
    if (const qint64 fraction = std::abs(hundredths) % 100) {
        text += '.';
        text += fraction % 10 ? QByteArray::number(fraction).rightJustified(2, '0')
                              : QByteArray::number(fraction / 10);
    }
    return hundredths < 0 ? '-' + text : text;
}

// A length in whole hundredths of a millimetre, as the painter places
// shapes and texts on a printer: far finer than any printer resolves.
QByteArray units(qreal mm)
{
    return QByteArray::number(qRound64(mm * unitsPerMm));
}

QByteArray reference(int id)
{
    return QByteArray::number(id) + " 0 R";
}

// A name written as PDF allows it: letters, digits and a few signs.
QByteArray pdfName(const QByteArray &text)
{
    QByteArray name;
    for (const char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
            || ch == '-' || ch == '_')
            name += ch;
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// A glyph's name as a PDF name: characters outside the printable ASCII
// range and PDF's delimiters written as #xx.
QByteArray glyphName(const QByteArray &name)
{
    QByteArray written;
    for (const char ch : name) {
        const auto byte = quint8(ch);
        if (byte <= ' ' || byte > '~' || QByteArray("()<>[]{}/%#").contains(ch))
            written += '#' + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            written += ch;
    }
    return written.isEmpty() ? QByteArray(".notdef") : written;
}

QByteArray pdfString(const QString &text)
{
    QByteArray hex = "<FEFF";
    for (const QChar ch : text)
        hex += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray deflate(const QByteArray &data)
{
    // qCompress puts the length in four bytes before the zlib stream.
    return qCompress(data, 6).mid(4);
}

// The PDF file: numbered objects, written as they come, and the table that
// finds them.
class PdfFile
{
public:
    explicit PdfFile(QIODevice &out) : m_out(out) {}

    int reserve()
    {
        m_offsets.append(-1);
        return int(m_offsets.size());
    }

    void write(const QByteArray &bytes)
    {
        if (m_out.write(bytes) != bytes.size())
            throw Failure(QStringLiteral("Impossibile scrivere il PDF: %1").arg(m_out.errorString()));
        m_offset += bytes.size();
    }

    void object(int id, const QByteArray &body)
    {
        m_offsets[id - 1] = m_offset;
        write(QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n");
    }

    void stream(int id, const QByteArray &dictionary, const QByteArray &data)
    {
        const QByteArray packed = deflate(data);
        object(id, "<<" + dictionary + " /Filter /FlateDecode /Length "
                       + QByteArray::number(packed.size()) + ">>\nstream\n" + packed
                       + "\nendstream");
    }

    void finish(int catalog, int info)
    {
        const qint64 table = m_offset;
        QByteArray xref = "xref\n0 " + QByteArray::number(m_offsets.size() + 1)
                          + "\n0000000000 65535 f \n";
        for (const qint64 offset : std::as_const(m_offsets))
            xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        xref += "trailer\n<</Size " + QByteArray::number(m_offsets.size() + 1) + " /Root "
                + reference(catalog) + " /Info " + reference(info) + ">>\nstartxref\n"
                + QByteArray::number(table) + "\n%%EOF\n";
        write(xref);
    }

private:
    QIODevice &m_out;
    qint64 m_offset = 0;
    QList<qint64> m_offsets;
};

struct HbFace
{
    void operator()(hb_face_t *face) const { hb_face_destroy(face); }
};
using HbFacePointer = std::unique_ptr<hb_face_t, HbFace>;

// One font as the document embeds it: the glyphs used, their widths and
// the characters they stand for.
//
// Every font goes in as a simple font, one byte a glyph, up to 255 glyphs
// each (a face that needs more gets a second font), holding those glyphs
// alone: codes count the glyphs in the order the document first uses them.
// Composite (CID) fonts would spare the splitting, but Ghostscript, which
// print filters run on every job, handles them several times slower: on the
// card sheet their text made pdfwrite over three times slower than the same text
// in simple fonts. PostScript-outline (CFF) faces find their glyphs by name,
// TrueType faces through a character map of our own.
struct PdfFont
{
    int id = 0;
    QByteArray name;             // in the resource dictionary
    QRawFont raw;
    bool cff = false;
    HbFacePointer face;          // CFF fonts: where glyph names come from
    QHash<quint32, int> codes;   // glyph -> character code, from 1
    QList<QByteArray> glyphNames;   // CFF fonts, by code - 1
    QMap<quint32, int> widths;   // glyph -> advance in thousandths of an em
    QMap<quint32, QString> characters;

    QByteArray code(quint32 glyph) const
    {
        return QByteArray::number(codes.value(glyph), 16).rightJustified(2, '0');
    }
};

// The font program rebuilt from the tables Qt reads out of the font file:
// those a PDF reader draws glyphs with, and the names.
HbFacePointer fontFace(const QRawFont &raw)
{
    HbFacePointer builder(hb_face_builder_create());
    for (const char *tag : {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cvt ", "fpgm", "prep",
                            "CFF ", "cmap", "OS/2", "post", "name", "vhea", "vmtx"}) {
        const QByteArray table = raw.fontTable(tag);
        if (table.isEmpty())
            continue;
        hb_blob_t *blob = hb_blob_create(table.constData(), unsigned(table.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder.get(), hb_tag_from_string(tag, 4), blob);
        hb_blob_destroy(blob);
    }
    hb_blob_t *program = hb_face_reference_blob(builder.get());
    HbFacePointer face(hb_face_create(program, 0));
    hb_blob_destroy(program);
    return face;
}

// The six capital letters that mark a subset font, the same for the same glyphs.
QByteArray subsetTag(const PdfFont &font)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(font.raw.familyName().toUtf8() + font.raw.styleName().toUtf8());
    for (auto it = font.widths.cbegin(); it != font.widths.cend(); ++it)
        hash.addData(QByteArray::number(it.key()) + ',');
    const QByteArray digest = hash.result();
    QByteArray tag;
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(digest.at(i)) % 26);
    return tag;
}

QByteArray toUnicodeMap(const PdfFont &font)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (auto it = font.characters.cbegin(); it != font.characters.cend(); ++it) {
        QByteArray target;
        for (const QChar ch : it.value())
            target += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
        entries.append('<' + font.code(it.key()).toUpper() + "> <" + target + ">\n");
    }
    // A block holds at most a hundred entries.
    for (qsizetype first = 0; first < entries.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, entries.size() - first);
        map += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = first; i < first + count; ++i)
            map += entries.at(i);
        map += "endbfchar\n";
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

qint16 bigEndian16(const QByteArray &table, int offset)
{
    if (table.size() < offset + 2)
        return 0;
    return qint16((quint8(table.at(offset)) << 8) | quint8(table.at(offset + 1)));
}

enum class Part { All, Fixed, Changing };

// A content stream being written, with the graphics state it has set, so
// that nothing is set twice. Outlines of one width wait in one path.
class Content
{
public:
    QByteArray data;

    void setFill(const QColor &color)
    {
        if (color == m_fill)
            return;
        m_fill = color;
        data += number(color.redF()) + ' ' + number(color.greenF()) + ' ' + number(color.blueF())
                + " rg\n";
    }

    void setLineWidth(qreal widthUnits)
    {
        if (widthUnits == m_lineWidth)
            return;
        m_lineWidth = widthUnits;
        data += number(widthUnits) + " w\n";
    }

    void addOutline(const QRectF &rectMm, qreal widthMm)
    {
        endText();
        if (!m_outlines.isEmpty() && m_outlineWidth != widthMm)
            flushOutlines();
        m_outlineWidth = widthMm;
        m_outlines += units(rectMm.x()) + ' ' + units(rectMm.y()) + ' ' + units(rectMm.width())
                      + ' ' + units(rectMm.height()) + " re\n";
    }

    void flushOutlines()
    {
        if (m_outlines.isEmpty())
            return;
        setLineWidth(m_outlineWidth * unitsPerMm);
        data += m_outlines + "S\n";
        m_outlines.clear();
    }

    // Whatever comes next is not an outline or a text.
    void breakBatches()
    {
        flushOutlines();
        endText();
    }

    void beginText()
    {
        flushOutlines();
        if (!m_inText)
            data += "BT\n";
        m_inText = true;
    }

    void endText()
    {
        if (m_inText)
            data += "ET\n";
        m_inText = false;
        m_font = -1;
    }

    void setFont(int font, const QByteArray &name)
    {
        if (font != m_font)
            data += '/' + name + " 1 Tf\n";
        m_font = font;
    }

    void save()
    {
        breakBatches();
        data += "q\n";
        m_saved = {m_fill, m_lineWidth};
    }

    void restore()
    {
        breakBatches();
        data += "Q\n";
        m_fill = m_saved.first;
        m_lineWidth = m_saved.second;
    }

private:
    QColor m_fill = Qt::black;
    qreal m_lineWidth = 1;
    std::pair<QColor, qreal> m_saved;
    bool m_inText = false;
    int m_font = -1;
    QByteArray m_outlines;
    qreal m_outlineWidth = 0;
};

class Exporter
{
public:
    Exporter(QIODevice &out, const ReportRun &run);
    void addPage(const Page &page);
    void finish();

private:
    void drawBand(Content &content, const Page &page, const BandSpan &span);
    void drawCommand(Content &content, const Command &command, const QPointF &offsetMm, Part part);
    void drawRect(Content &content, const Command &command, const QRectF &boxMm);
    void drawTexts(Content &content, const Command &command, const QRectF &boxMm);
    void drawLine(Content &content, const TextShaper::Line &line, const QString &text,
                  const QPointF &originMm);
    void drawPicture(Content &content, const Command &command, const QRectF &boxMm);
    bool isFixedText(const Page &page, const Command &command);
    static bool hasChangingPart(const Command &command, bool fixedText);
    static QRectF reach(const Command &command);
    static void appendFixedKey(QByteArray &key, const Command &command, const QPointF &originMm,
                               bool fixedText);
    PdfFont &font(const QRawFont &raw, const QList<quint32> &glyphs);
    QByteArray imageName(const QImage &image);
    void writeFont(const PdfFont &font);

    PdfFile m_file;
    const ReportRun &m_run;
    TextShaper m_shaper;
    int m_catalog = 0;
    int m_pageTree = 0;
    int m_info = 0;
    int m_pageResources = 0;
    int m_formResources = 0;
    QList<int> m_pages;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    QHash<QString, int> m_fontIndexes;          // by family and style
    QHash<qint64, std::pair<QByteArray, int>> m_images;   // by QImage::cacheKey()
    QHash<QByteArray, std::pair<QByteArray, int>> m_forms;  // by the fixed commands they draw
    QHash<QString, bool> m_fixedElements;
};

Exporter::Exporter(QIODevice &out, const ReportRun &run)
    : m_file(out), m_run(run)
{
    m_catalog = m_file.reserve();
    m_pageTree = m_file.reserve();
    m_info = m_file.reserve();
    m_pageResources = m_file.reserve();
    m_formResources = m_file.reserve();
    // Binary bytes in the comment tell transfer programs the file is binary.
    m_file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

// Texts that come from the layout itself (labels and text blocks) are the
// same on every band; data fields and page values change.
bool Exporter::isFixedText(const Page &page, const Command &command)
{
    auto found = m_fixedElements.constFind(command.element);
    if (found == m_fixedElements.cend()) {
        const Element *element = page.layout ? page.layout->find(command.element) : nullptr;
        const bool fixed = element
                           && (element->kind == ElementKind::Label
                               || element->kind == ElementKind::TextBlock);
        found = m_fixedElements.insert(command.element, fixed);
    }
    return *found;
}

bool Exporter::hasChangingPart(const Command &command, bool fixedText)
{
    if (command.kind != Command::Kind::Text || fixedText)
        return false;
    return std::any_of(command.lines.cbegin(), command.lines.cend(),
                       [](const QString &line) { return !line.isEmpty(); });
}

// Where a command may put ink: shapes and pictures stay inside their boxes,
// and glyphs are clipped to theirs unless they fit it within the tolerance.
QRectF Exporter::reach(const Command &command)
{
    if (command.kind != Command::Kind::Text)
        return command.box;
    return command.box.adjusted(-fitToleranceMm, -fitToleranceMm, fitToleranceMm, fitToleranceMm);
}

// Appends a value's bytes to a key: the key is compared whole, never read.
template<typename Value>
void appendBytes(QByteArray &key, const Value &value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void Exporter::appendFixedKey(QByteArray &key, const Command &command, const QPointF &originMm,
                              bool fixedText)
{
    appendBytes(key, int(command.kind));
    // A changing text without a border leaves nothing in the form, though
    // its box may follow its text (a fitted page number).
    if (command.kind == Command::Kind::Text && command.borderPt == 0 && !fixedText)
        return;
    const QRectF box = command.box.translated(-originMm);
    for (const qreal value : {box.x(), box.y(), box.width(), box.height()})
        appendBytes(key, qRound64(value * 1000));   // micrometres
    switch (command.kind) {
    case Command::Kind::Rect:
        appendBytes(key, command.penPx);
        appendBytes(key, command.filled);
        appendBytes(key, command.cornerPx);
        break;
    case Command::Kind::Picture:
        appendBytes(key, command.picture ? command.picture->cacheKey() : 0);
        appendBytes(key, int(command.pictureMode));
        break;
    case Command::Kind::Text:
        appendBytes(key, command.borderPt);
        if (fixedText) {
            if (command.font) {
                const FontStyle &font = *command.font;
                appendBytes(key, font.family.size());
                key.append(reinterpret_cast<const char *>(font.family.constData()), font.family.size() * 2);
                appendBytes(key, font.pointSize);
                appendBytes(key, font.color.rgba());
                appendBytes(key, (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0));
            }
            appendBytes(key, int(command.align));
            appendBytes(key, command.lineHeightMm);
            const QString text = command.text();
            appendBytes(key, text.size());
            key.append(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
        }
        break;
    }
}

void Exporter::addPage(const Page &page)
{
    Content content;
    const qreal paperHeightPt = page.paperMm.height() * pointsPerMm;
    const QByteArray scale = QByteArray::number(pointsPerMm / unitsPerMm, 'f', 10);
    content.data = scale + " 0 0 -" + scale + " 0 " + number(paperHeightPt) + " cm\n";
    if (page.bands.isEmpty()) {
        for (const Command &command : page.commands)
            drawCommand(content, command, QPointF(), Part::All);
    }
    for (const BandSpan &span : page.bands)
        drawBand(content, page, span);
    content.breakBatches();

    const int contents = m_file.reserve();
    m_file.stream(contents, QByteArray(), content.data);
    const int id = m_file.reserve();
    m_file.object(id, "<</Type /Page /Parent " + reference(m_pageTree) + " /MediaBox [0 0 "
                          + number(page.paperMm.width() * pointsPerMm) + ' ' + number(paperHeightPt)
                          + "] /Resources " + reference(m_pageResources) + " /Contents "
                          + reference(contents) + ">>");
    m_pages.append(id);
}

// A band's fixed commands (shapes, pictures, text borders and the layout's
// own texts) go into a form the first time they are met and are drawn
// through it wherever the same commands come again; the changing texts are
// drawn on top. That keeps the drawing order wherever no fixed command
// drawn after a changing text overlaps it; a band where one does is drawn
// command by command.
void Exporter::drawBand(Content &content, const Page &page, const BandSpan &span)
{
    QByteArray key;
    key.reserve(64 * span.count);
    QList<QRectF> changing;
    bool liftable = true;
    for (qsizetype i = span.first; i < span.first + span.count; ++i) {
        const Command &command = page.commands.at(i);
        const bool fixedText = isFixedText(page, command);
        appendFixedKey(key, command, span.originMm, fixedText);
        const bool hasFixedPart = command.kind != Command::Kind::Text || command.borderPt > 0
                                  || fixedText;
        if (hasFixedPart) {
            const QRectF area = reach(command);
            for (const QRectF &below : std::as_const(changing))
                liftable = liftable && !below.intersects(area);
        }
        if (hasChangingPart(command, fixedText))
            changing.append(reach(command));
    }
    if (span.count == 0)
        return;
    if (!liftable) {
        for (qsizetype i = span.first; i < span.first + span.count; ++i)
            drawCommand(content, page.commands.at(i), QPointF(), Part::All);
        return;
    }

    auto form = m_forms.constFind(key);
    if (form == m_forms.cend()) {
        Content formContent;
        QRectF bounds;
        for (qsizetype i = span.first; i < span.first + span.count; ++i) {
            const Command &command = page.commands.at(i);
            drawCommand(formContent, command, -span.originMm, Part::Fixed);
            bounds |= reach(command).translated(-span.originMm).adjusted(-1, -1, 1, 1);
        }
        formContent.breakBatches();
        const int id = m_file.reserve();
        const QByteArray name = "X" + QByteArray::number(m_forms.size() + 1);
        m_file.stream(id,
                      "/Type /XObject /Subtype /Form /BBox [" + units(bounds.left()) + ' '
                          + units(bounds.top()) + ' ' + units(bounds.right()) + ' '
                          + units(bounds.bottom()) + "] /Resources " + reference(m_formResources),
                      formContent.data);
        form = m_forms.insert(key, {name, id});
    }
    content.save();
    content.data += "1 0 0 1 " + units(span.originMm.x()) + ' ' + units(span.originMm.y())
                    + " cm /" + form->first + " Do\n";
    content.restore();
    for (qsizetype i = span.first; i < span.first + span.count; ++i)
        drawCommand(content, page.commands.at(i), QPointF(), Part::Changing);
}

void Exporter::drawCommand(Content &content, const Command &command, const QPointF &offsetMm,
                           Part part)
{
    const QRectF box = command.box.translated(offsetMm);
    switch (command.kind) {
    case Command::Kind::Rect:
        if (part != Part::Changing)
            drawRect(content, command, box);
        break;
    case Command::Kind::Picture:
        if (part != Part::Changing)
            drawPicture(content, command, box);
        break;
    case Command::Kind::Text: {
        qreal borderMm = 0;
        if (command.borderPt > 0) {
            // Border weights are in points, drawn inward.
            borderMm = command.borderPt * mmPerPoint;
            if (part != Part::Changing) {
                const qreal half = borderMm / 2;
                content.addOutline(box.adjusted(half, half, -half, -half), borderMm);
            }
        }
        if (!command.font)
            break;
        const bool fixedText = m_fixedElements.value(command.element);
        const bool draw = part == Part::All || (part == Part::Fixed) == fixedText;
        if (draw)
            drawTexts(content, command, box.adjusted(0, borderMm, 0, 0));
        break;
    }
    }
}

void Exporter::drawRect(Content &content, const Command &command, const QRectF &boxMm)
{
    const qreal penMm = command.penPx * mmPerScreenPixel;
    const qreal half = penMm / 2;
    const QRectF inside = boxMm.adjusted(half, half, -half, -half);
    if (command.penPx > 0 && !command.filled && command.cornerPx == 0) {
        content.addOutline(inside, penMm);
        return;
    }
    if (command.penPx == 0 && !command.filled)
        return;
    content.breakBatches();
    content.setFill(Qt::white);
    if (command.penPx > 0)
        content.setLineWidth(penMm * unitsPerMm);
    if (command.cornerPx > 0) {
        const qreal r = std::min({command.cornerPx * mmPerScreenPixel / 2, inside.width() / 2,
                                  inside.height() / 2});
        const qreal k = r * (1 - bezierCircle);
        const qreal l = inside.left(), t = inside.top(), rt = inside.right(), b = inside.bottom();
        const auto point = [](qreal x, qreal y) { return units(x) + ' ' + units(y) + ' '; };
        content.data += point(l + r, t) + "m\n" + point(rt - r, t) + "l\n"
                        + point(rt - k, t) + point(rt, t + k) + point(rt, t + r) + "c\n"
                        + point(rt, b - r) + "l\n"
                        + point(rt, b - k) + point(rt - k, b) + point(rt - r, b) + "c\n"
                        + point(l + r, b) + "l\n"
                        + point(l + k, b) + point(l, b - k) + point(l, b - r) + "c\n"
                        + point(l, t + r) + "l\n"
                        + point(l, t + k) + point(l + k, t) + point(l + r, t) + "c\nh\n";
    } else {
        content.data += units(inside.x()) + ' ' + units(inside.y()) + ' ' + units(inside.width())
                        + ' ' + units(inside.height()) + " re\n";
    }
    content.data += command.penPx > 0 ? (command.filled ? "B\n" : "S\n") : "f\n";
}

void Exporter::drawTexts(Content &content, const Command &command, const QRectF &boxMm)
{
    const TextShaper::Face &face = m_shaper.face(*command.font);
    for (qsizetype i = 0; i < command.lines.size(); ++i) {
        const QString &text = command.lines.at(i);
        if (text.isEmpty())
            continue;
        const TextShaper::Line line = m_shaper.shape(*command.font, text);
        const qreal widthMm = line.width * TextShaper::mmPerDot;
        const qreal x = command.align == HAlign::Center ? boxMm.center().x() - widthMm / 2
                                                        : boxMm.left();
        const QPointF origin(x, boxMm.top() + i * command.lineHeightMm
                                    + face.ascent * TextShaper::mmPerDot);
        const QRectF ink(origin + line.ink.topLeft() * TextShaper::mmPerDot,
                         line.ink.size() * TextShaper::mmPerDot);
        // Clip only texts whose glyphs reach out of their boxes, as the painter does.
        const bool fits = x >= boxMm.left() - fitToleranceMm
                          && x + widthMm <= boxMm.right() + fitToleranceMm
                          && ink.left() >= boxMm.left() - fitToleranceMm
                          && ink.right() <= boxMm.right() + fitToleranceMm
                          && ink.bottom() <= boxMm.bottom() + fitToleranceMm;
        if (!fits) {
            content.save();
            content.data += units(boxMm.x()) + ' ' + units(boxMm.y()) + ' '
                            + units(boxMm.width()) + ' ' + units(boxMm.height()) + " re W n\n";
        }
        if (command.font->underline) {
            content.breakBatches();
            content.setFill(command.font->color);
            content.data += units(x) + ' '
                            + units(origin.y() + face.underlineOffset * TextShaper::mmPerDot) + ' '
                            + units(widthMm) + ' '
                            + units(std::max<qreal>(0.01, face.underlineWidth * TextShaper::mmPerDot))
                            + " re f\n";
        }
        content.beginText();
        content.setFill(command.font->color);
        drawLine(content, line, text, origin);
        if (!fits)
            content.restore();
    }
}

// One text line as one TJ per font: the glyphs in a row, with a kerning
// adjustment only where the shaper placed a glyph elsewhere than the
// previous glyph's advance puts it.
void Exporter::drawLine(Content &content, const TextShaper::Line &line, const QString &text,
                        const QPointF &originMm)
{
    // One glyph per character where the text needed no shaping; otherwise
    // each glyph stands for the character the face maps onto it.
    const bool oneToOne = line.runs.size() == 1 && line.runs.first().glyphIndexes().size() == text.size();
    for (const QGlyphRun &run : line.runs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (glyphs.isEmpty())
            continue;
        PdfFont &pdfFont = font(raw, glyphs);
        const qreal sizeUnits = raw.pixelSize() * unitsPerDot;
        QList<quint32> missing;
        for (const quint32 glyph : glyphs) {
            if (!pdfFont.widths.contains(glyph) && !missing.contains(glyph))
                missing.append(glyph);
        }
        if (!missing.isEmpty()) {
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(missing, QRawFont::UseDesignMetrics);
            for (qsizetype i = 0; i < missing.size(); ++i)
                pdfFont.widths.insert(missing.at(i), qRound(advances.at(i).x() / raw.pixelSize() * 1000));
            if (oneToOne) {
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    if (missing.contains(glyphs.at(i)))
                        pdfFont.characters.insert(glyphs.at(i), text.at(i));
                }
            } else {
                for (const QChar ch : text) {
                    const quint32 glyph = raw.glyphIndexesForString(QString(ch)).value(0);
                    if (missing.contains(glyph))
                        pdfFont.characters.insert(glyph, QString(ch));
                }
            }
        }

        content.setFont(pdfFont.id, pdfFont.name);
        const QPointF start = originMm + positions.first() * TextShaper::mmPerDot;
        content.data += number(sizeUnits) + " 0 0 " + number(-sizeUnits) + ' ' + units(start.x())
                        + ' ' + units(start.y()) + " Tm\n[<";
        qreal pen = 0;   // thousandths of an em from the run's first glyph
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const qreal target = (positions.at(i).x() - positions.first().x()) * unitsPerDot
                                 / sizeUnits * 1000;
            const qint64 adjustment = qRound64(pen - target);
            if (adjustment != 0) {
                content.data += '>' + QByteArray::number(adjustment) + '<';
                pen -= adjustment;
            }
            content.data += pdfFont.code(glyphs.at(i));
            pen += pdfFont.widths.value(glyphs.at(i));
        }
        content.data += ">] TJ\n";
    }
}

void Exporter::drawPicture(Content &content, const Command &command, const QRectF &boxMm)
{
    if (!command.picture || command.picture->isNull())
        return;
    const QImage &image = *command.picture;
    const QByteArray name = imageName(image);
    QRectF target = boxMm;
    content.save();
    if (command.pictureMode == PictureMode::NaturalCenterClip) {
        const QSizeF natural(image.width() * mmPerScreenPixel, image.height() * mmPerScreenPixel);
        target = QRectF(boxMm.center().x() - natural.width() / 2,
                        boxMm.center().y() - natural.height() / 2, natural.width(), natural.height());
        content.data += units(boxMm.x()) + ' ' + units(boxMm.y()) + ' ' + units(boxMm.width())
                        + ' ' + units(boxMm.height()) + " re W n\n";
    }
    // Pictures combined by AND lie over white paper, where AND gives the picture.
    content.data += units(target.width()) + " 0 0 " + units(-target.height()) + ' '
                    + units(target.left()) + ' ' + units(target.bottom()) + " cm /" + name + " Do\n";
    content.restore();
}

QByteArray Exporter::imageName(const QImage &image)
{
    auto found = m_images.constFind(image.cacheKey());
    if (found != m_images.cend())
        return found->first;
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const bool gray = flat.allGray();
    QByteArray samples;
    samples.reserve(flat.width() * flat.height() * (gray ? 1 : 3));
    for (int y = 0; y < flat.height(); ++y) {
        const uchar *row = flat.constScanLine(y);
        for (int x = 0; x < flat.width(); ++x) {
            if (gray) {
                samples += char(row[3 * x]);
            } else {
                samples.append(reinterpret_cast<const char *>(row + 3 * x), 3);
            }
        }
    }
    const int id = m_file.reserve();
    const QByteArray name = "I" + QByteArray::number(m_images.size() + 1);
    m_file.stream(id,
                  "/Type /XObject /Subtype /Image /Width " + QByteArray::number(flat.width())
                      + " /Height " + QByteArray::number(flat.height()) + " /ColorSpace "
                      + (gray ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8",
                  samples);
    m_images.insert(image.cacheKey(), {name, id});
    return name;
}

PdfFont &Exporter::font(const QRawFont &raw, const QList<quint32> &glyphs)
{
    const QString face = raw.familyName() + QLatin1Char('\n') + raw.styleName();
    for (int part = 0;; ++part) {
        const QString key = face + QLatin1Char('\n') + QString::number(part);
        auto found = m_fontIndexes.constFind(key);
        if (found == m_fontIndexes.cend()) {
            auto font = std::make_unique<PdfFont>();
            font->id = m_file.reserve();
            font->name = "F" + QByteArray::number(m_fonts.size() + 1);
            font->raw = raw;
            font->cff = !raw.fontTable("CFF ").isEmpty();
            if (font->cff)
                font->face = fontFace(raw);
            found = m_fontIndexes.insert(key, int(m_fonts.size()));
            m_fonts.push_back(std::move(font));
        }
        PdfFont &font = *m_fonts.at(*found);
        QList<quint32> added;
        for (const quint32 glyph : glyphs) {
            if (!font.codes.contains(glyph) && !added.contains(glyph))
                added.append(glyph);
        }
        if (font.codes.size() + added.size() > 255)
            continue;   // a run never spans two fonts: it goes whole into the next one
        hb_font_t *names = font.cff ? hb_font_create(font.face.get()) : nullptr;
        for (const quint32 glyph : std::as_const(added)) {
            font.codes.insert(glyph, int(font.codes.size()) + 1);
            if (names) {
                char name[64] = {};
                hb_font_get_glyph_name(names, glyph, name, sizeof name);
                font.glyphNames.append(glyphName(QByteArray(name)));
            }
        }
        hb_font_destroy(names);
        return font;
    }
}

namespace {

void appendBigEndian16(QByteArray &bytes, quint16 value)
{
    bytes += char(value >> 8);
    bytes += char(value & 0xff);
}

// A character map from our codes to the subset's glyphs (format 6, the
// Macintosh Roman slot that a PDF reader consults for a symbolic TrueType
// font), in place of the face's own map from Unicode.
QByteArray codeMap(const QList<quint16> &glyphsByCode)
{
    QByteArray map;
    appendBigEndian16(map, 0);   // version
    appendBigEndian16(map, 1);   // one subtable
    appendBigEndian16(map, 1);   // Macintosh
    appendBigEndian16(map, 0);   // Roman
    appendBigEndian16(map, 0);   // offset, high half
    appendBigEndian16(map, 12);  // offset, low half
    appendBigEndian16(map, 6);   // format
    appendBigEndian16(map, quint16(10 + 2 * glyphsByCode.size()));
    appendBigEndian16(map, 0);   // language
    appendBigEndian16(map, 1);   // first code
    appendBigEndian16(map, quint16(glyphsByCode.size()));
    for (const quint16 glyph : glyphsByCode)
        appendBigEndian16(map, glyph);
    return map;
}

// The subset's tables with our character map in place of its own.
QByteArray withCodeMap(hb_face_t *subset, const QByteArray &map)
{
    // The subsetter's face lists no tables until it is read back as a file.
    hb_blob_t *file = hb_face_reference_blob(subset);
    HbFacePointer written(hb_face_create(file, 0));
    hb_blob_destroy(file);
    HbFacePointer builder(hb_face_builder_create());
    hb_tag_t tags[64];
    unsigned int count = 64;
    hb_face_get_table_tags(written.get(), 0, &count, tags);
    for (unsigned int i = 0; i < count; ++i) {
        if (tags[i] == HB_TAG('c', 'm', 'a', 'p'))
            continue;
        hb_blob_t *table = hb_face_reference_table(written.get(), tags[i]);
        hb_face_builder_add_table(builder.get(), tags[i], table);
        hb_blob_destroy(table);
    }
    hb_blob_t *cmap = hb_blob_create(map.constData(), unsigned(map.size()), HB_MEMORY_MODE_DUPLICATE,
                                     nullptr, nullptr);
    hb_face_builder_add_table(builder.get(), HB_TAG('c', 'm', 'a', 'p'), cmap);
    hb_blob_destroy(cmap);
    hb_blob_t *program = hb_face_reference_blob(builder.get());
    unsigned int length = 0;
    const char *bytes = hb_blob_get_data(program, &length);
    const QByteArray font(bytes, int(length));
    hb_blob_destroy(program);
    return font;
}

} // namespace

// Embeds the font's glyphs that the document uses and nothing else.
void Exporter::writeFont(const PdfFont &font)
{
    const QRawFont &raw = font.raw;
    HbFacePointer face = fontFace(raw);
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        throw Failure(QStringLiteral("Memoria insufficiente per il PDF"));
    hb_set_t *glyphSet = hb_subset_input_glyph_set(input);
    hb_set_add(glyphSet, 0);
    for (auto it = font.codes.cbegin(); it != font.codes.cend(); ++it)
        hb_set_add(glyphSet, it.key());
    hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char *tag : {"GSUB", "GPOS", "GDEF", "kern", "BASE", "JSTF", "DSIG", "name", "post"})
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_subset_plan_t *plan = hb_subset_plan_create_or_fail(face.get(), input);
    hb_subset_input_destroy(input);
    HbFacePointer subset(plan ? hb_subset_plan_execute_or_fail(plan) : nullptr);
    QList<quint16> glyphsByCode(font.codes.size());
    if (plan) {
        const hb_map_t *renumbered = hb_subset_plan_old_to_new_glyph_mapping(plan);
        for (auto it = font.codes.cbegin(); it != font.codes.cend(); ++it)
            glyphsByCode[it.value() - 1] = quint16(hb_map_get(renumbered, it.key()));
        hb_subset_plan_destroy(plan);
    }
    if (!subset) {
        throw Failure(QStringLiteral("Impossibile incorporare il carattere %1 nel PDF")
                          .arg(raw.familyName()));
    }
    QByteArray program;
    if (font.cff) {
        hb_blob_t *blob = hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' '));
        unsigned int length = 0;
        const char *bytes = hb_blob_get_data(blob, &length);
        program = QByteArray(bytes, int(length));
        hb_blob_destroy(blob);
    } else {
        program = withCodeMap(subset.get(), codeMap(glyphsByCode));
    }

    char postScript[128] = {};
    unsigned int postScriptSize = sizeof postScript;
    hb_ot_name_get_utf8(face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID,
                        &postScriptSize, postScript);
    QByteArray baseName = pdfName(QByteArray(postScript));
    if (postScript[0] == 0)
        baseName = pdfName((raw.familyName() + u'-' + raw.styleName()).toLatin1());
    baseName = subsetTag(font) + '+' + baseName;

    const QByteArray head = raw.fontTable("head");
    const qreal unitsPerEm = std::max<qint16>(16, bigEndian16(head, 18));
    const auto em = [unitsPerEm](qreal value) { return number(value * 1000 / unitsPerEm); };
    const QByteArray box = em(bigEndian16(head, 36)) + ' ' + em(bigEndian16(head, 38)) + ' '
                           + em(bigEndian16(head, 40)) + ' ' + em(bigEndian16(head, 42));
    const auto perEm = [&raw](qreal pixels) { return number(pixels / raw.pixelSize() * 1000); };

    const int file = m_file.reserve();
    m_file.stream(file, font.cff ? QByteArray("/Subtype /Type1C")
                                 : "/Length1 " + QByteArray::number(program.size()),
                  program);
    const int descriptor = m_file.reserve();
    // A CFF font's glyphs have the names the encoding gives; a TrueType
    // font's codes go straight through its own character map (symbolic).
    m_file.object(descriptor,
                  "<</Type /FontDescriptor /FontName /" + baseName + " /Flags "
                      + (font.cff ? "32" : "4") + " /FontBBox [" + box
                      + "] /ItalicAngle 0 /Ascent " + perEm(raw.ascent()) + " /Descent "
                      + perEm(-raw.descent()) + " /CapHeight " + perEm(raw.capHeight())
                      + " /StemV 80 " + (font.cff ? "/FontFile3 " : "/FontFile2 ") + reference(file)
                      + ">>");
    const int toUnicode = m_file.reserve();
    m_file.stream(toUnicode, QByteArray(), toUnicodeMap(font));

    QList<int> byCode(font.codes.size());
    for (auto it = font.codes.cbegin(); it != font.codes.cend(); ++it)
        byCode[it.value() - 1] = font.widths.value(it.key());
    QByteArray widths;
    for (const int width : std::as_const(byCode))
        widths += QByteArray::number(width) + ' ';
    QByteArray encoding;
    if (font.cff) {
        encoding = " /Encoding <</Type /Encoding /Differences [1";
        for (const QByteArray &glyph : font.glyphNames)
            encoding += " /" + glyph;
        encoding += "]>>";
    }
    m_file.object(font.id, "<</Type /Font /Subtype " + QByteArray(font.cff ? "/Type1" : "/TrueType")
                               + " /BaseFont /" + baseName + " /FirstChar 1 /LastChar "
                               + QByteArray::number(font.codes.size()) + " /Widths [" + widths + ']'
                               + encoding + " /FontDescriptor " + reference(descriptor)
                               + " /ToUnicode " + reference(toUnicode) + ">>");
}

void Exporter::finish()
{
    for (const std::unique_ptr<PdfFont> &font : m_fonts)
        writeFont(*font);

    QByteArray fonts;
    for (const std::unique_ptr<PdfFont> &font : m_fonts)
        fonts += '/' + font->name + ' ' + reference(font->id) + ' ';
    QByteArray images;
    for (const auto &image : std::as_const(m_images))
        images += '/' + image.first + ' ' + reference(image.second) + ' ';
    QByteArray forms;
    for (const auto &form : std::as_const(m_forms))
        forms += '/' + form.first + ' ' + reference(form.second) + ' ';
    m_file.object(m_formResources, "<</Font <<" + fonts + ">> /XObject <<" + images + ">>>>");
    m_file.object(m_pageResources, "<</Font <<" + fonts + ">> /XObject <<" + images + forms + ">>>>");

    QByteArray kids;
    for (const int page : std::as_const(m_pages))
        kids += reference(page) + ' ';
    m_file.object(m_pageTree, "<</Type /Pages /Kids [" + kids + "] /Count "
                                  + QByteArray::number(m_pages.size()) + ">>");
    m_file.object(m_catalog, "<</Type /Catalog /Pages " + reference(m_pageTree) + ">>");
    m_file.object(m_info, "<</Title " + pdfString(m_run.layout().documentName)
                              + " /Creator (Numerella) /Producer (Numerella)>>");
    m_file.finish(m_catalog, m_info);
}

} // namespace

bool writePdf(const ReportRun &run, const QList<int> &pageIndexes, QIODevice &out,
              const PageProgress &progress)
{
    if (pageIndexes.isEmpty())
        throw Failure(QStringLiteral("Nessuna pagina da scrivere nel PDF"));
    if (!run.isLaidOut())
        throw Failure(QStringLiteral("Le pagine non sono ancora pronte"));
    for (const int index : pageIndexes) {
        if (index < 0 || index >= run.pageCount())
            throw Failure(QStringLiteral("La pagina %1 non esiste").arg(index + 1));
    }
    if (!out.isOpen() || !out.isWritable())
        throw Failure(QStringLiteral("Impossibile scrivere il PDF: %1").arg(out.errorString()));

    Exporter exporter(out, run);
    for (qsizetype i = 0; i < pageIndexes.size(); ++i) {
        exporter.addPage(run.page(pageIndexes.at(i)));
        if (progress && !progress(int(i + 1), int(pageIndexes.size())))
            return false;
    }
    exporter.finish();
    return true;
}

void writePdf(const ReportRun &run, const QList<int> &pageIndexes, QIODevice &out)
{
    writePdf(run, pageIndexes, out, PageProgress());
}

} // namespace report
