#pragma once

#include "report/pdffile.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QString>

#include <memory>
#include <vector>

struct hb_face_t;

// The fonts of a PDF document: the glyphs the pages use, embedded so that
// a viewer, a printer's filters and a text tool all read them.
//
// Every font goes in as a simple font, one byte a glyph, up to 255 glyphs
// each (a face that needs more gets a second font), holding those glyphs
// alone: codes count the glyphs in the order the document first uses them.
// Composite (CID) fonts would spare the splitting, but Ghostscript, which
// print filters run on every job, handles them several times slower.
//
// Print filters run a document through Ghostscript's PostScript writer and
// back, which keeps no ToUnicode map: the text then comes back from the
// glyphs' names alone. So every font carries its glyphs' names: TrueType
// faces keep their 'post' table's names, and PostScript-outline (CFF)
// faces, which that writer would turn into bitmaps, go in as Type 1 fonts
// built from their outlines, each glyph under its own name.
namespace report::pdf {

struct HbFaceDeleter
{
    void operator()(hb_face_t *face) const;
};
using HbFace = std::unique_ptr<hb_face_t, HbFaceDeleter>;

class Font
{
public:
    Font(int id, QByteArray resourceName, const QRawFont &raw);

    int id() const { return m_id; }
    const QByteArray &resourceName() const { return m_resourceName; }
    const QRawFont &raw() const { return m_raw; }

    // Whether the glyphs not yet in the font fit in it.
    bool hasRoomFor(const QList<quint32> &glyphs) const;
    // Takes the glyphs of a run in, with the characters of the text they
    // set: one glyph per character when oneToOne, else each glyph stands
    // for the characters the face maps onto it.
    void add(const QList<quint32> &glyphs, const QString &text, bool oneToOne);
    // The glyph's code as two hexadecimal digits, and its advance in
    // thousandths of an em.
    QByteArray code(quint32 glyph) const;
    void appendCode(QByteArray &out, quint32 glyph) const;
    int width(quint32 glyph) const { return m_widths.value(glyph); }

    // Writes the font program, its descriptor, its ToUnicode map and the
    // font itself under the number given at the start.
    void write(File &file) const;

private:
    QByteArray subsetTag() const;
    QByteArray toUnicodeMap() const;
    QByteArray trueTypeProgram() const;
    QByteArray type1Program(const QByteArray &fontName, int *clearLength, int *encryptedLength,
                            int *trailerLength) const;

    int m_id = 0;
    QByteArray m_resourceName;
    QRawFont m_raw;
    bool m_cff = false;
    HbFace m_face;                     // the face rebuilt from Qt's tables
    QHash<quint32, int> m_codes;       // glyph -> character code, from 1
    QList<quint32> m_glyphsByCode;     // code - 1 -> glyph
    QList<QByteArray> m_glyphNames;    // CFF faces, by code - 1
    QMap<quint32, int> m_widths;       // glyph -> advance in thousandths of an em
    QMap<quint32, QString> m_characters;
};

class Fonts
{
public:
    // The font of the face that takes all the glyphs of a run.
    Font &forRun(File &file, const QRawFont &raw, const QList<quint32> &glyphs);
    void writeAll(File &file) const;
    // "/F1 7 0 R /F2 9 0 R ..." for a resource dictionary.
    QByteArray resourceEntries() const;

private:
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, int> m_indexes;   // by family, style and part
    Font *m_last = nullptr;
};

} // namespace report::pdf
