#pragma once

#include "report/layout.h"
#include "report/pipeline.h"
#include "report/textshaper.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the papers of the evening share: their rows as a pipeline of named
// text fields, and the breaking of texts into lines that fit their boxes.
// A paper's data band holds one line of text, so a longer text becomes
// several rows; nothing a paper prints is clipped by its box.
namespace sheets {

// Rows of named fields; a field not set in a row is empty.
class PaperRows : public report::DataPipeline
{
public:
    explicit PaperRows(QStringList fields);

    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override;
    QString text(int row, int field) const override;

    // A row with these fields set; every name must be one of the fields.
    void append(const QHash<QString, QString> &values);
    // One row per line of the longest column: each column's lines go down
    // its own field, so a heading and its text broken into lines stay side
    // by side.
    void appendColumns(const QList<std::pair<QString, QStringList>> &columns,
                       const QHash<QString, QString> &fixed = {});

private:
    QStringList m_fields;
    QList<QStringList> m_rows;
};

// The text broken into lines no wider than widthUm in that font: between
// words where it can, inside a word wider than a whole line, and at each
// line break of the text. An empty text is one empty line.
QStringList wrappedLines(report::TextShaper &measure, const QString &text, const report::FontStyle &font, int widthUm);

// The same, at most maxLines lines: the last line kept ends with "..." when
// the text goes on.
QStringList wrappedLines(report::TextShaper &measure, const QString &text, const report::FontStyle &font, int widthUm,
                         int maxLines);

// The font at the largest size, from its own down to smallestPoints, at
// which the text fits widthUm on one line; at smallestPoints when none does.
report::FontStyle fittedFont(report::TextShaper &measure, const QString &text, report::FontStyle font, int widthUm,
                             qreal smallestPoints);

} // namespace sheets
