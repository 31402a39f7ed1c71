/*
 * PaperRows keeps each row as a list of strings indexed by its field list. The rows are filled
 * through append, or through appendColumns for texts set side by side, and the class answers the
 * pipeline's queries by field index. wrappedLines and fittedFont measure text in millimetres
 * through a TextShaper, so callers can size lines to their boxes before those lines become rows.
 */
#include "sheets/paperrows.h"

namespace sheets {

PaperRows::PaperRows(QStringList fields) : m_fields(std::move(fields))
{
}

// Names match case-insensitively and the first match wins. The result is -1 when no field has the
// name.
int PaperRows::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString PaperRows::text(int row, int field) const
{
    // A row or field out of range gives an empty string rather than failing.
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows.at(row).at(field);
}

void PaperRows::append(const QHash<QString, QString> &values)
{
    // A new row starts with one empty string per field. A name that is not a field asserts in
    // debug builds and is dropped otherwise.
    QStringList row(m_fields.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int field = fieldIndex(it.key());
        Q_ASSERT(field >= 0);
        if (field >= 0)
            row[field] = it.value();
    }
    m_rows.append(row);
}

void PaperRows::appendColumns(const QList<std::pair<QString, QStringList>> &columns, const QHash<QString, QString> &fixed)
{
    // lines starts at 1, so a call with no columns, or with only empty lists, still adds one row
    // that carries the fixed values. texts.value(line) gives an empty string past the end of a
    // column.
    qsizetype lines = 1;
    for (const auto &column : columns)
        lines = std::max(lines, column.second.size());
    for (qsizetype line = 0; line < lines; ++line) {
        QHash<QString, QString> values = fixed;
        for (const auto &[field, texts] : columns)
            values.insert(field, texts.value(line));
        append(values);
    }
}

namespace {

qreal widthOf(report::TextShaper &measure, const report::FontStyle &font, const QString &text)
{
    // widthMm returns millimetres; multiplying by 1000 lets the result be compared with widths
    // held in thousandths of a millimetre.
    return measure.widthMm(font, text) * 1000;
}

} // namespace

QStringList wrappedLines(report::TextShaper &measure, const QString &text, const report::FontStyle &font, int widthUm)
{
    QStringList lines;
    // The split keeps empty parts, so an empty text or a blank line between two lines gives an
    // empty line. Every call therefore returns at least one line, which callers rely on when they
    // call first(). Words are split on single spaces, so a run of spaces acts as one.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (widthOf(measure, font, longer) <= widthUm) {
                line = longer;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line = word;
            // A word wider than a line (a file's path, a long number) is
            // broken where the line is full.
            while (widthOf(measure, font, line) > widthUm && line.size() > 1) {
                // fits starts at 1, so each pass takes at least one character, even one wider than
                // the line, and the loop always ends.
                qsizetype fits = 1;
                while (fits < line.size() && widthOf(measure, font, line.first(fits + 1)) <= widthUm)
                    ++fits;
                lines.append(line.first(fits));
                line = line.sliced(fits);
            }
        }
        lines.append(line);
    }
    return lines;
}

QStringList wrappedLines(report::TextShaper &measure, const QString &text, const report::FontStyle &font, int widthUm,
                         int maxLines)
{
    // maxLines must be at least 1, because the last kept line is taken and changed.
    QStringList lines = wrappedLines(measure, text, font, widthUm);
    if (lines.size() <= maxLines)
        return lines;
    lines = lines.mid(0, maxLines);
    const QString ellipsis = QStringLiteral("...");
    QString &last = lines.last();
    // Characters are chopped from the last kept line until it fits together with "...". Trailing
    // spaces are then trimmed off before the ellipsis is added.
    while (!last.isEmpty() && widthOf(measure, font, last + ellipsis) > widthUm)
        last.chop(1);
    last = last.trimmed() + ellipsis;
    return lines;
}

report::FontStyle fittedFont(report::TextShaper &measure, const QString &text, report::FontStyle font, int widthUm,
                             qreal smallestPoints)
{
    // The size drops in steps of 0.5 points and never goes below smallestPoints. A font already at
    // or below smallestPoints is returned unchanged. Going from 13 down to 8 points takes at most
    // ten steps.
    while (font.pointSize > smallestPoints && widthOf(measure, font, text) > widthUm)
        font.pointSize = std::max(smallestPoints, font.pointSize - 0.5);
    return font;
}

} // namespace sheets
