#include "report/pdfexport.h"

#include "base/failure.h"
#include "report/lineplacement.h"
#include "report/pdfcontent.h"
#include "report/pdffile.h"
#include "report/pdffonts.h"
#include "report/textshaper.h"

#include <QHash>
#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>

// The document as written:
//
//   catalog -> page tree -> pages, each with one content stream
//   every page shares one resource dictionary: fonts, pictures and forms;
//   the forms share one of their own that lists fonts and pictures alone,
//   so no form's resources hold a form
//
// The PDF objects are in pdffile.h, the fonts in pdffonts.h and the content
// streams in pdfcontent.h; this file turns pages of commands into them.

namespace report {

namespace {

using pdf::Content;
using pdf::number;
using pdf::reference;
using pdf::units;

constexpr qreal pointsPerMm = 72 / 25.4;
constexpr qreal mmPerScreenPixel = 25.4 / 96;
constexpr qreal unitsPerDot = TextShaper::mmPerDot * pdf::unitsPerMm;
// A twentieth of a millimetre: a fitted box meets its glyphs within this.
constexpr qreal fitToleranceMm = 0.05;
constexpr qreal bezierCircle = 0.5522847498;   // control point distance for a quarter circle

enum class Part { All, Fixed, Changing };

class Exporter
{
public:
    Exporter(QIODevice &out, const ReportRun &run);
    void addPage(const Page &page);
    void finish();

private:
    struct BandPlan;
    const BandPlan &bandPlan(const Page &page, const BandSpan &span);
    void drawBand(Content &content, const Page &page, const BandSpan &span);
    void drawCommand(Content &content, const Command &command, const QPointF &offsetMm, Part part);
    void drawRect(Content &content, const Command &command, const QRectF &boxMm);
    void drawTexts(Content &content, const Command &command, const QRectF &textBoxMm);
    void drawLine(Content &content, const TextShaper::Line &line, const QString &text,
                  const QPointF &originMm);
    void drawPicture(Content &content, const Command &command, const QRectF &boxMm);
    bool isFixedText(const Page &page, const Command &command);
    static bool hasChangingPart(const Command &command, bool fixedText);
    static QRectF reach(const Command &command);
    static void appendFixedKey(QByteArray &key, const Command &command, const QPointF &originMm,
                               bool fixedText);
    QByteArray imageName(const QImage &image);

    pdf::File m_file;
    const ReportRun &m_run;
    TextShaper m_shaper;
    pdf::Fonts m_fonts;
    int m_catalog = 0;
    int m_pageTree = 0;
    int m_info = 0;
    int m_pageResources = 0;
    int m_formResources = 0;
    QList<int> m_pages;
    QHash<qint64, std::pair<QByteArray, int>> m_images;   // by QImage::cacheKey()
    QHash<QByteArray, std::pair<QByteArray, int>> m_forms;  // by the fixed commands they draw
    QHash<QString, bool> m_fixedElements;
    struct BandPlan
    {
        QByteArray key;                         // of the band's form
        QList<std::pair<int, int>> overlaps;    // (fixed command, earlier text), within the band
        QList<int> changing;                    // the texts not the layout's own
    };
    QHash<const Band *, BandPlan> m_bandPlans;
    BandPlan m_lastPlan;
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
    const QByteArray scale = QByteArray::number(pointsPerMm / pdf::unitsPerMm, 'f', 10);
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

// A band's form key, which of its texts are the layout's own, and which of
// its fixed parts would lie over a text drawn before them, were that text
// there. A band whose only changing texts are data texts, in boxes of their
// own, has the same plan wherever it is drawn and is planned once.
const Exporter::BandPlan &Exporter::bandPlan(const Page &page, const BandSpan &span)
{
    if (span.band) {
        auto known = m_bandPlans.constFind(span.band);
        if (known != m_bandPlans.cend())
            return *known;
    }
    BandPlan plan;
    plan.key.reserve(64 * span.count);
    QList<bool> fixedTexts(span.count);
    bool samePlanEverywhere = span.band != nullptr;
    for (qsizetype i = 0; i < span.count; ++i) {
        const Command &command = page.commands.at(span.first + i);
        fixedTexts[i] = isFixedText(page, command);
        appendFixedKey(plan.key, command, span.originMm, fixedTexts.at(i));
        if (command.kind == Command::Kind::Text && !fixedTexts.at(i))
            plan.changing.append(int(i));
        if (samePlanEverywhere && command.kind == Command::Kind::Text && !fixedTexts.at(i)) {
            const Element *element = span.band->find(command.element);
            samePlanEverywhere = element && element->kind == ElementKind::DataText;
        }
    }
    for (qsizetype i = 0; i < span.count; ++i) {
        const Command &command = page.commands.at(span.first + i);
        const bool hasFixedPart = command.kind != Command::Kind::Text || command.borderPt > 0
                                  || fixedTexts.at(i);
        if (!hasFixedPart)
            continue;
        const QRectF area = reach(command);
        for (qsizetype j = 0; j < i; ++j) {
            const Command &below = page.commands.at(span.first + j);
            if (below.kind == Command::Kind::Text && !fixedTexts.at(j) && reach(below).intersects(area))
                plan.overlaps.append({int(i), int(j)});
        }
    }
    if (samePlanEverywhere)
        return *m_bandPlans.insert(span.band, plan);
    m_lastPlan = plan;
    return m_lastPlan;
}

// A band's fixed commands (shapes, pictures, text borders and the layout's
// own texts) go into a form the first time they are met and are drawn
// through it wherever the same commands come again; the changing texts are
// drawn on top. That keeps the drawing order wherever no fixed command
// drawn after a changing text overlaps it; a band where one does is drawn
// command by command.
void Exporter::drawBand(Content &content, const Page &page, const BandSpan &span)
{
    if (span.count == 0)
        return;
    const BandPlan &plan = bandPlan(page, span);
    bool liftable = true;
    for (const auto &[fixed, below] : plan.overlaps)
        liftable = liftable && !hasChangingPart(page.commands.at(span.first + below), false);
    if (!liftable) {
        for (qsizetype i = span.first; i < span.first + span.count; ++i)
            drawCommand(content, page.commands.at(i), QPointF(), Part::All);
        return;
    }

    auto form = m_forms.constFind(plan.key);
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
        form = m_forms.insert(plan.key, {name, id});
    }
    content.save();
    content.data += "1 0 0 1 ";
    pdf::appendUnits(content.data, span.originMm.x());
    content.data += ' ';
    pdf::appendUnits(content.data, span.originMm.y());
    content.data += " cm /";
    content.data += form->first;
    content.data += " Do\n";
    content.restore();
    for (const int i : plan.changing)
        drawCommand(content, page.commands.at(span.first + i), QPointF(), Part::Changing);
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
            // Drawn inward; a PDF has no device pixel to round up to.
            borderMm = borderWidthMm(command.borderPt, 0);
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
        content.setLineWidth(penMm * pdf::unitsPerMm);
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
        content.data += pdf::rectangle(inside) + '\n';
    }
    content.data += command.penPx > 0 ? (command.filled ? "B\n" : "S\n") : "f\n";
}

void Exporter::drawTexts(Content &content, const Command &command, const QRectF &textBoxMm)
{
    const TextShaper::Face &face = m_shaper.face(*command.font);
    for (qsizetype i = 0; i < command.lines.size(); ++i) {
        const QString &text = command.lines.at(i);
        if (text.isEmpty())
            continue;
        const TextShaper::Line line = m_shaper.shape(*command.font, text);
        const PlacedLine placed = placeLine(textBoxMm, command.align, face, line, int(i),
                                            command.lineHeightMm, fitToleranceMm);
        if (!placed.fits) {
            content.save();
            content.data += pdf::rectangle(textBoxMm) + " W n\n";
        }
        if (command.font->underline) {
            content.breakBatches();
            content.setFill(command.font->color);
            const QRectF underline(placed.originMm.x(),
                                   placed.originMm.y() + face.underlineOffset * TextShaper::mmPerDot,
                                   placed.widthMm,
                                   std::max<qreal>(0.01, face.underlineWidth * TextShaper::mmPerDot));
            content.data += pdf::rectangle(underline) + " f\n";
        }
        content.beginText();
        content.setFill(command.font->color);
        drawLine(content, line, text, placed.originMm);
        if (!placed.fits)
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
        pdf::Font &font = m_fonts.forRun(m_file, raw, glyphs);
        font.add(glyphs, text, oneToOne);
        const qreal sizeUnits = raw.pixelSize() * unitsPerDot;

        content.setFont(font.id(), font.resourceName(), sizeUnits);
        const QPointF start = originMm + positions.first() * TextShaper::mmPerDot;
        content.moveTextTo(qRound64(start.x() * pdf::unitsPerMm), qRound64(start.y() * pdf::unitsPerMm));
        QByteArray &out = content.data;
        out += "[<";
        qreal pen = 0;   // thousandths of an em from the run's first glyph
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const qreal target = (positions.at(i).x() - positions.first().x()) * unitsPerDot
                                 / sizeUnits * 1000;
            const qint64 adjustment = qRound64(pen - target);
            if (adjustment != 0) {
                out += '>';
                pdf::appendInteger(out, adjustment);
                out += '<';
                pen -= adjustment;
            }
            font.appendCode(out, glyphs.at(i));
            pen += font.width(glyphs.at(i));
        }
        out += ">] TJ\n";
    }
}

void Exporter::drawPicture(Content &content, const Command &command, const QRectF &boxMm)
{
    if (!command.picture || command.picture->isNull())
        return;
    const QImage &image = *command.picture;
    const QByteArray name = imageName(image);
    const QRectF target = pictureRectMm(command).translated(boxMm.topLeft() - command.box.topLeft());
    content.save();
    if (command.pictureMode == PictureMode::NaturalCenterClip)
        content.data += pdf::rectangle(boxMm) + " W n\n";
    // Pictures lie over white, where AND gives the picture and its
    // transparent parts show white: it goes in flattened onto white.
    content.data += units(target.width()) + " 0 0 " + units(-target.height()) + ' '
                    + units(target.left()) + ' ' + units(target.bottom()) + " cm /" + name + " Do\n";
    content.restore();
}

// The picture laid over white, pixel by pixel: QPainter hands a large
// picture to threads of its own, each taking megabytes of address space
// for its stack, which a tight limit (ulimit -v) refuses.
QImage onWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB888);
    if (flat.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < image.height(); ++y) {
        uchar *out = flat.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);   // not premultiplied, whatever the format
            const int alpha = qAlpha(pixel);
            const auto over = [alpha](int colour) { return uchar((colour * alpha + 255 * (255 - alpha) + 127) / 255); };
            out[3 * x] = over(qRed(pixel));
            out[3 * x + 1] = over(qGreen(pixel));
            out[3 * x + 2] = over(qBlue(pixel));
        }
    }
    return flat;
}

QByteArray Exporter::imageName(const QImage &image)
{
    auto found = m_images.constFind(image.cacheKey());
    if (found != m_images.cend())
        return found->first;
    const QImage flat = onWhite(image);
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

void Exporter::finish()
{
    m_fonts.writeAll(m_file);

    const QByteArray fonts = m_fonts.resourceEntries();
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
    m_file.object(m_info, "<</Title " + pdf::textString(m_run.layout().documentName)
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
