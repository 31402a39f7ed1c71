/*
 * Turns the glyphs that text runs use into embedded PDF subset fonts. Fonts::forRun gives each run
 * a Font for its face, and opens another part of the same face when a font's 255 one-byte codes
 * would overflow. Font::add gives each new glyph the next code from 1, records its width in
 * thousandths of an em, records a glyph name for CFF faces, and remembers the text the glyph
 * stands for. Fonts::writeAll then writes each font: a HarfBuzz TrueType subset whose character
 * map goes from codes to glyphs, or, for CFF faces, a Type 1 font rebuilt from outlines, followed
 * by its descriptor, ToUnicode map and font dictionary. Each Font's object number is reserved when
 * the Font is created, so pages can refer to it before it is written.
 */
#include "report/pdffonts.h"

#include "base/failure.h"

#include <QCryptographicHash>
#include <QPainterPath>

#include <hb-ot.h>
#include <hb-subset.h>

#include <algorithm>

namespace report::pdf {

void HbFaceDeleter::operator()(hb_face_t *face) const
{
    hb_face_destroy(face);
}

namespace {

// Codes are single bytes and start at 1, which leaves 255 codes per font.
constexpr int maxCodes = 255;

// The font program rebuilt from the tables Qt reads out of the font file:
// those a PDF reader draws glyphs with, and the names.
HbFace rebuiltFace(const QRawFont &raw)
{
    // Each table is copied into its own blob, so the QByteArray may go away. The builder holds its
    // own reference, so the local blob is released at once. Tables this face lacks are skipped.
    HbFace builder(hb_face_builder_create());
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
    // The builder is turned into one blob and parsed again, which gives an ordinary face that the
    // subsetter and the name lookups can read.
    hb_blob_t *program = hb_face_reference_blob(builder.get());
    HbFace face(hb_face_create(program, 0));
    hb_blob_destroy(program);
    return face;
}

qint16 bigEndian16(const QByteArray &table, int offset)
{
    // A short or missing table reads as 0; the callers raise the units per em to at least 16.
    if (table.size() < offset + 2)
        return 0;
    // sfnt tables are big-endian, so the bytes 0x03 0xE8 read as 1000.
    return qint16((quint8(table.at(offset)) << 8) | quint8(table.at(offset + 1)));
}

void appendBigEndian16(QByteArray &bytes, quint16 value)
{
    bytes += char(value >> 8);
    bytes += char(value & 0xff);
}

// A glyph name that a PostScript program and a PDF both take as it is:
// letters, digits, '.' and '_'; any other gets a name of its index.
QByteArray plainGlyphName(const char *name, quint32 glyph)
{
    QByteArray written(name);
    // A name that is empty, 60 characters or longer, or holds any other character is replaced.
    const bool plain = !written.isEmpty() && written.size() < 60
                       && std::all_of(written.cbegin(), written.cend(), [](char ch) {
                              return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')
                                     || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_';
                          });
    return plain ? written : "g" + QByteArray::number(glyph);
}

// A character map from our codes to the subset's glyphs (format 6, the
// Macintosh Roman slot that a PDF reader consults for a symbolic TrueType
// font), in place of the face's own map from Unicode.
QByteArray codeMap(const QList<quint16> &glyphsByCode)
{
    // The layout is a 4-byte header, one 8-byte encoding record whose offset 12 points just past
    // it, then the format-6 subtable. With three glyphs, the length is 10 + 6 = 16 and the entry
    // count is 3, covering codes 1 to 3.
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
    // Codes start at 1, as in Font::add. Code 0 falls outside the table.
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
    HbFace written(hb_face_create(file, 0));
    hb_blob_destroy(file);
    HbFace builder(hb_face_builder_create());
    // At most 64 tags are read. On return, count holds the number actually stored.
    hb_tag_t tags[64];
    unsigned int count = 64;
    hb_face_get_table_tags(written.get(), 0, &count, tags);
    for (unsigned int i = 0; i < count; ++i) {
        // The subset's own cmap is left out, so the code map added below is the only one.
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
    // The bytes are copied out before the blob is released, because the data pointer belongs to
    // the blob.
    const QByteArray font(bytes, int(length));
    hb_blob_destroy(program);
    return font;
}

// Type 1 charstrings and the font program's private part are encrypted
// with these keys, four bytes of the charstrings' own going first.
constexpr quint16 eexecKey = 55665;
constexpr quint16 charStringKey = 4330;
constexpr int charStringPrefix = 4;

// Each plain byte is XORed with the high byte of the running key. The key then advances from the
// cipher byte just written, so each output byte depends on every byte before it. Zero bytes go
// first as the prefix.
QByteArray encrypted(const QByteArray &plain, quint16 key, int prefix)
{
    QByteArray out;
    out.reserve(plain.size() + prefix);
    quint16 r = key;
    const auto put = [&out, &r](quint8 p) {
        const quint8 c = p ^ quint8(r >> 8);
        r = quint16((c + r) * 52845u + 22719u);
        out += char(c);
    };
    for (int i = 0; i < prefix; ++i)
        put(0);
    for (const char ch : plain)
        put(quint8(ch));
    return out;
}

void charStringNumber(QByteArray &charString, int value)
{
    // This is the Type 1 number encoding: one byte for -107 to 107, two bytes up to ±1131, and
    // otherwise 255 followed by four big-endian bytes. For example, 500 becomes 392 after
    // subtracting 108, written as bytes 248 and 136; -5 becomes the single byte 134.
    if (value >= -107 && value <= 107) {
        charString += char(value + 139);
    } else if (value >= 108 && value <= 1131) {
        value -= 108;
        charString += char((value >> 8) + 247);
        charString += char(value & 0xff);
    } else if (value >= -1131 && value <= -108) {
        value = -value - 108;
        charString += char((value >> 8) + 251);
        charString += char(value & 0xff);
    } else {
        charString += char(255);
        // Casting to quint32 writes a negative value as its two's-complement bytes.
        for (int shift = 24; shift >= 0; shift -= 8)
            charString += char((quint32(value) >> shift) & 0xff);
    }
}

enum CharStringCommand : char {
    closePath = 9,
    returnFromSubr = 11,
    hsbw = 13,
    endChar = 14,
    rLineTo = 5,
    rrCurveTo = 8,
    rMoveTo = 21,
};

// One glyph's outline as a Type 1 charstring, in the face's own units.
QByteArray charString(const QPainterPath &outline, int advance)
{
    QByteArray result;
    // hsbw takes the side bearing 0 and the advance, so every glyph starts at x = 0.
    charStringNumber(result, 0);
    charStringNumber(result, advance);
    result += hsbw;
    // Points are rounded where they lie and moves taken between rounded
    // points, so no error adds up along a contour. A Type 1 closepath
    // leaves the current point where it was.
    QPoint current;
    const auto units = [](const QPainterPath::Element &element) {
        // y is negated because a QPainterPath's y grows downward, while font units grow upward.
        return QPoint(qRound(element.x), qRound(-element.y));
    };
    // Values are written relative to the last rounded point. From (10,0) to (25,-7), this writes
    // 15 and -7.
    const auto moveBy = [&result, &current](const QPoint &to) {
        charStringNumber(result, to.x() - current.x());
        charStringNumber(result, to.y() - current.y());
        current = to;
    };
    bool open = false;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element element = outline.elementAt(i);
        if (element.isMoveTo()) {
            // A new move first closes the contour it ends.
            if (open)
                result += closePath;
            moveBy(units(element));
            result += rMoveTo;
            open = true;
        } else if (element.isLineTo()) {
            const QPoint to = units(element);
            // A line that rounds to zero length is skipped.
            if (to == current)
                continue;
            moveBy(to);
            result += rLineTo;
        } else if (element.isCurveTo() && i + 2 < outline.elementCount()) {
            moveBy(units(element));
            moveBy(units(outline.elementAt(i + 1)));
            moveBy(units(outline.elementAt(i + 2)));
            result += rrCurveTo;
            i += 2;
        }
    }
    if (open)
        result += closePath;
    result += endChar;
    return result;
}

// The four subroutines every Type 1 font has for its hints; ours call none,
// but readers look for them.
QList<QByteArray> standardSubrs()
{
    // The Subrs are indexed by position, so the order of this list matters.
    QByteArray flexEnd;
    charStringNumber(flexEnd, 3);
    charStringNumber(flexEnd, 0);
    flexEnd += QByteArray("\x0c\x10\x0c\x11\x0c\x11\x0c\x21", 8);   // callothersubr pop pop setcurrentpoint
    flexEnd += returnFromSubr;
    QByteArray flexStart;
    charStringNumber(flexStart, 0);
    charStringNumber(flexStart, 1);
    flexStart += QByteArray("\x0c\x10", 2);
    flexStart += returnFromSubr;
    QByteArray flexPoint;
    charStringNumber(flexPoint, 0);
    charStringNumber(flexPoint, 2);
    flexPoint += QByteArray("\x0c\x10", 2);
    flexPoint += returnFromSubr;
    return {flexEnd, flexStart, flexPoint, QByteArray(1, returnFromSubr)};
}

} // namespace

// m_cff decides everything written later: CFF faces become Type 1 fonts rebuilt from outlines, and
// all other faces become TrueType subsets.
Font::Font(int id, QByteArray resourceName, const QRawFont &raw)
    : m_id(id), m_resourceName(std::move(resourceName)), m_raw(raw),
      m_cff(!raw.fontTable("CFF ").isEmpty()), m_face(rebuiltFace(raw))
{
}

bool Font::hasRoomFor(const QList<quint32> &glyphs) const
{
    // Glyphs that already have a code, and repeats within the run, are counted once.
    QList<quint32> added;
    for (const quint32 glyph : glyphs) {
        if (!m_codes.contains(glyph) && !added.contains(glyph))
            added.append(glyph);
    }
    return m_codes.size() + added.size() <= maxCodes;
}

void Font::add(const QList<quint32> &glyphs, const QString &text, bool oneToOne)
{
    QList<quint32> missing;
    for (const quint32 glyph : glyphs) {
        if (!m_codes.contains(glyph) && !missing.contains(glyph))
            missing.append(glyph);
    }
    if (missing.isEmpty())
        return;
    // Glyph names are needed only for a Type 1 font, where the encoding refers to glyphs by name.
    hb_font_t *names = m_cff ? hb_font_create(m_face.get()) : nullptr;
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(missing, QRawFont::UseDesignMetrics);
    for (qsizetype i = 0; i < missing.size(); ++i) {
        const quint32 glyph = missing.at(i);
        // The n-th new glyph gets code n. This keeps m_glyphsByCode and m_glyphNames at index n-1
        // in step with the codes.
        m_codes.insert(glyph, int(m_codes.size()) + 1);
        m_glyphsByCode.append(glyph);
        // The advance becomes thousandths of an em: 12 pixels at a pixel size of 24 gives 500.
        m_widths.insert(glyph, qRound(advances.at(i).x() / m_raw.pixelSize() * 1000));
        if (names) {
            char name[64] = {};
            hb_font_get_glyph_name(names, glyph, name, sizeof name);
            QByteArray plain = plainGlyphName(name, glyph);
            // Repeated names and .notdef, which type1Program defines itself, get index names so
            // that each CharStrings key is unique.
            if (m_glyphNames.contains(plain) || plain == ".notdef")
                plain = "g" + QByteArray::number(glyph);
            m_glyphNames.append(plain);
        }
    }
    hb_font_destroy(names);
    // With oneToOne, glyph i stands for character i. Otherwise each character is looked up alone
    // in the face, and a glyph no single character reaches gets no text. Text is set only for
    // newly coded glyphs.
    if (oneToOne) {
        for (qsizetype i = 0; i < glyphs.size() && i < text.size(); ++i) {
            if (missing.contains(glyphs.at(i)))
                m_characters.insert(glyphs.at(i), text.at(i));
        }
    } else {
        for (const QChar ch : text) {
            const quint32 glyph = m_raw.glyphIndexesForString(QString(ch)).value(0);
            if (missing.contains(glyph))
                m_characters.insert(glyph, QString(ch));
        }
    }
}

void Font::appendCode(QByteArray &out, quint32 glyph) const
{
    static constexpr char hex[] = "0123456789abcdef";
    // A glyph without a code is written as "00".
    const int code = m_codes.value(glyph);
    out += hex[(code >> 4) & 0xf];
    out += hex[code & 0xf];
}

QByteArray Font::code(quint32 glyph) const
{
    // Codes never exceed 255, so two hex digits are enough.
    return QByteArray::number(m_codes.value(glyph), 16).rightJustified(2, '0');
}

// The six capital letters that mark a subset font, the same for the same glyphs.
QByteArray Font::subsetTag() const
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(m_raw.familyName().toUtf8() + m_raw.styleName().toUtf8());
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
        hash.addData(QByteArray::number(it.key()) + ',');
    const QByteArray digest = hash.result();
    QByteArray tag;
    // Each of the digest's first six bytes, taken modulo 26, gives one letter from 'A' to 'Z'.
    for (int i = 0; i < 6; ++i)
        tag += char('A' + quint8(digest.at(i)) % 26);
    return tag;
}

QByteArray Font::toUnicodeMap() const
{
    // The codespace <00> to <FF> declares one-byte codes.
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (auto it = m_characters.cbegin(); it != m_characters.cend(); ++it) {
        QByteArray target;
        for (const QChar ch : it.value())
            target += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
        // For example, code 3 standing for "A" gives the entry "<03> <0041>".
        entries.append('<' + code(it.key()).toUpper() + "> <" + target + ">\n");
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

// The face's glyphs that the document uses and nothing else, with their
// names, reached through our codes.
QByteArray Font::trueTypeProgram() const
{
    hb_subset_input_t *input = hb_subset_input_create_or_fail();
    if (!input)
        throw Failure(QStringLiteral("Memoria insufficiente per il PDF"));
    hb_set_t *glyphSet = hb_subset_input_glyph_set(input);
    // Glyph 0 is kept along with the coded glyphs.
    hb_set_add(glyphSet, 0);
    for (const quint32 glyph : m_glyphsByCode)
        hb_set_add(glyphSet, glyph);
    hb_subset_input_set_flags(input, hb_subset_input_get_flags(input) | HB_SUBSET_FLAGS_GLYPH_NAMES);
    hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    // Layout, kerning, baseline, justification, signature and name tables are left out of the
    // subset.
    for (const char *tag : {"GSUB", "GPOS", "GDEF", "kern", "BASE", "JSTF", "DSIG", "name"})
        hb_set_add(dropped, hb_tag_from_string(tag, 4));
    hb_subset_plan_t *plan = hb_subset_plan_create_or_fail(m_face.get(), input);
    hb_subset_input_destroy(input);
    HbFace subset(plan ? hb_subset_plan_execute_or_fail(plan) : nullptr);
    QList<quint16> glyphsByCode;
    if (plan) {
        // Subsetting renumbers the glyphs. Each code is mapped to its glyph's new number, in code
        // order, before the plan is destroyed.
        const hb_map_t *renumbered = hb_subset_plan_old_to_new_glyph_mapping(plan);
        for (const quint32 glyph : m_glyphsByCode)
            glyphsByCode.append(quint16(hb_map_get(renumbered, glyph)));
        hb_subset_plan_destroy(plan);
    }
    // A failure in any step leaves subset null.
    if (!subset) {
        throw Failure(QStringLiteral("Impossibile incorporare il carattere %1 nel PDF")
                          .arg(m_raw.familyName()));
    }
    return withCodeMap(subset.get(), codeMap(glyphsByCode));
}

// A Type 1 font of the glyphs used, drawn from the face's outlines in its
// own units: Ghostscript's PostScript writer keeps such a font as outlines.
QByteArray Font::type1Program(const QByteArray &fontName, int *clearLength, int *encryptedLength,
                              int *trailerLength) const
{
    const QByteArray head = m_raw.fontTable("head");
    // The units per em are read at offset 18 of head. Setting the pixel size to that value makes
    // paths and advances come out in font units: with 2048 units, FontMatrix scales by 1/2048.
    const int unitsPerEm = std::max<int>(16, bigEndian16(head, 18));
    QRawFont design = m_raw;
    design.setPixelSize(unitsPerEm);

    QByteArray clear = "%!PS-AdobeFont-1.0: " + fontName + " 001.000\n"
                       "11 dict begin\n/FontName /" + fontName + " def\n"
                       "/PaintType 0 def\n/FontType 1 def\n"
                       "/FontMatrix [" + QByteArray::number(1.0 / unitsPerEm, 'g', 10)
                       + " 0 0 " + QByteArray::number(1.0 / unitsPerEm, 'g', 10) + " 0 0] readonly def\n"
                       "/FontBBox {" + QByteArray::number(bigEndian16(head, 36)) + ' '
                       + QByteArray::number(bigEndian16(head, 38)) + ' '
                       + QByteArray::number(bigEndian16(head, 40)) + ' '
                       + QByteArray::number(bigEndian16(head, 42)) + "} readonly def\n"
                       "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
    for (qsizetype i = 0; i < m_glyphNames.size(); ++i)
        clear += "dup " + QByteArray::number(i + 1) + " /" + m_glyphNames.at(i) + " put\n";
    // Everything after eexec is the encrypted part.
    clear += "readonly def\ncurrentdict end\ncurrentfile eexec\n";

    QByteArray priv = "dup /Private 8 dict dup begin\n"
                      "/RD {string currentfile exch readstring pop} executeonly def\n"
                      "/ND {noaccess def} executeonly def\n"
                      "/NP {noaccess put} executeonly def\n"
                      "/BlueValues [] ND\n/MinFeature {16 16} ND\n/password 5839 def\n";
    const QList<QByteArray> subrs = standardSubrs();
    priv += "/Subrs " + QByteArray::number(subrs.size()) + " array\n";
    for (qsizetype i = 0; i < subrs.size(); ++i) {
        const QByteArray bytes = encrypted(subrs.at(i), charStringKey, charStringPrefix);
        priv += "dup " + QByteArray::number(i) + ' ' + QByteArray::number(bytes.size()) + " RD "
                + bytes + " NP\n";
    }
    // The dictionary is sized for every coded glyph plus .notdef.
    priv += "ND\n2 index /CharStrings " + QByteArray::number(m_glyphNames.size() + 1)
            + " dict dup begin\n";
    const auto addCharString = [&priv](const QByteArray &name, const QByteArray &plain) {
        const QByteArray bytes = encrypted(plain, charStringKey, charStringPrefix);
        priv += '/' + name + ' ' + QByteArray::number(bytes.size()) + " RD " + bytes + " ND\n";
    };
    const auto advance = [&design](quint32 glyph) {
        return qRound(design.advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics).value(0).x());
    };
    // .notdef is an empty outline with glyph 0's advance.
    addCharString(".notdef", charString(QPainterPath(), advance(0)));
    for (qsizetype i = 0; i < m_glyphsByCode.size(); ++i) {
        const quint32 glyph = m_glyphsByCode.at(i);
        addCharString(m_glyphNames.at(i), charString(design.pathForGlyph(glyph), advance(glyph)));
    }
    priv += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\n"
            "mark currentfile closefile\n";

    const QByteArray secret = encrypted(priv, eexecKey, 4);
    QByteArray trailer;
    // The trailer is eight lines of 64 zeros followed by cleartomark. The three lengths let the
    // stream state /Length1 to /Length3.
    for (int line = 0; line < 8; ++line)
        trailer += QByteArray(64, '0') + '\n';
    trailer += "cleartomark\n";
    *clearLength = int(clear.size());
    *encryptedLength = int(secret.size());
    *trailerLength = int(trailer.size());
    return clear + secret + trailer;
}

void Font::write(File &file) const
{
    char postScript[128] = {};
    unsigned int postScriptSize = sizeof postScript;
    // The PostScript name comes from the rebuilt face. If it is empty, family-style is used
    // instead.
    hb_ot_name_get_utf8(m_face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID,
                        &postScriptSize, postScript);
    QByteArray baseName = name(QByteArray(postScript));
    if (postScript[0] == 0)
        baseName = name((m_raw.familyName() + u'-' + m_raw.styleName()).toLatin1());
    // The tag and '+' mark the font as a subset.
    baseName = subsetTag() + '+' + baseName;

    const QByteArray head = m_raw.fontTable("head");
    const qreal unitsPerEm = std::max<qint16>(16, bigEndian16(head, 18));
    // Converts font units to thousandths of an em: with 2048 units per em, 1024 becomes 500.
    const auto em = [unitsPerEm](qreal value) { return number(value * 1000 / unitsPerEm); };
    const QByteArray box = em(bigEndian16(head, 36)) + ' ' + em(bigEndian16(head, 38)) + ' '
                           + em(bigEndian16(head, 40)) + ' ' + em(bigEndian16(head, 42));
    const QRawFont &raw = m_raw;
    // Converts pixel metrics to thousandths of an em: an ascent of 18 at a pixel size of 20
    // becomes 900.
    const auto perEm = [&raw](qreal pixels) { return number(pixels / raw.pixelSize() * 1000); };

    // The program, descriptor and ToUnicode map get new numbers here, while the font dictionary
    // uses m_id, which was reserved when the Font was created.
    const int program = file.reserve();
    if (m_cff) {
        int clear = 0, secret = 0, trailer = 0;
        const QByteArray bytes = type1Program(baseName, &clear, &secret, &trailer);
        file.stream(program, "/Length1 " + QByteArray::number(clear) + " /Length2 "
                                 + QByteArray::number(secret) + " /Length3 " + QByteArray::number(trailer),
                    bytes);
    } else {
        const QByteArray bytes = trueTypeProgram();
        file.stream(program, "/Length1 " + QByteArray::number(bytes.size()), bytes);
    }
    const int descriptor = file.reserve();
    // A Type 1 font's glyphs have the names the encoding gives; a TrueType
    // font's codes go straight through its own character map (symbolic).
    file.object(descriptor,
                "<</Type /FontDescriptor /FontName /" + baseName + " /Flags "
                    + (m_cff ? "32" : "4") + " /FontBBox [" + box + "] /ItalicAngle 0 /Ascent "
                    + perEm(raw.ascent()) + " /Descent " + perEm(-raw.descent()) + " /CapHeight "
                    + perEm(raw.capHeight()) + " /StemV 80 " + (m_cff ? "/FontFile " : "/FontFile2 ")
                    + reference(program) + ">>");
    const int toUnicode = file.reserve();
    file.stream(toUnicode, QByteArray(), toUnicodeMap());

    QByteArray widths;
    // Widths are listed in code order, from code 1 up to LastChar.
    for (const quint32 glyph : m_glyphsByCode)
        widths += QByteArray::number(m_widths.value(glyph)) + ' ';
    QByteArray encoding;
    if (m_cff) {
        // Differences starting at code 1 name each coded glyph. A TrueType font needs none,
        // because its cmap maps the codes.
        encoding = " /Encoding <</Type /Encoding /Differences [1";
        for (const QByteArray &glyph : m_glyphNames)
            encoding += " /" + glyph;
        encoding += "]>>";
    }
    file.object(m_id, "<</Type /Font /Subtype " + QByteArray(m_cff ? "/Type1" : "/TrueType")
                          + " /BaseFont /" + baseName + " /FirstChar 1 /LastChar "
                          + QByteArray::number(m_glyphsByCode.size()) + " /Widths [" + widths + ']'
                          + encoding + " /FontDescriptor " + reference(descriptor) + " /ToUnicode "
                          + reference(toUnicode) + ">>");
}

Font &Fonts::forRun(File &file, const QRawFont &raw, const QList<quint32> &glyphs)
{
    // Runs come in long stretches of one face: the cell numbers of a page.
    if (m_last && m_last->raw() == raw && m_last->hasRoomFor(glyphs))
        return *m_last;
    // Fonts are keyed by face and part number. The parts of a face are tried in order.
    const QString face = raw.familyName() + QLatin1Char('\n') + raw.styleName();
    for (int part = 0;; ++part) {
        const QString key = face + QLatin1Char('\n') + QString::number(part);
        auto found = m_indexes.constFind(key);
        if (found == m_indexes.cend()) {
            // The font's object number is reserved now so pages can refer to it; the font itself
            // is written only in writeAll.
            m_fonts.push_back(std::make_unique<Font>(
                file.reserve(), "F" + QByteArray::number(m_fonts.size() + 1), raw));
            found = m_indexes.insert(key, int(m_fonts.size() - 1));
        }
        // A newly made part has no codes yet.
        Font &font = *m_fonts.at(*found);
        // A run never spans two fonts: it goes whole into the next one.
        if (font.hasRoomFor(glyphs)) {
            // The font is remembered so the next run of the same face can skip the lookup.
            m_last = &font;
            return font;
        }
    }
}

void Fonts::writeAll(File &file) const
{
    // Fonts are written in creation order. Each writes only the glyphs it holds at that point, so
    // this runs after every run has been added.
    for (const std::unique_ptr<Font> &font : m_fonts)
        font->write(file);
}

QByteArray Fonts::resourceEntries() const
{
    QByteArray entries;
    for (const std::unique_ptr<Font> &font : m_fonts)
        entries += '/' + font->resourceName() + ' ' + reference(font->id()) + ' ';
    return entries;
}

} // namespace report::pdf
