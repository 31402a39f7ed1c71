#pragma once

#include "game/verbaledata.h"
#include "report/layout.h"
#include "report/pipeline.h"
#include "report/run.h"
#include "report/runfactory.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The record of a draw ("Verbale di estrazione"): who, where and with which
// cards, the prize plan with goods and values, every number in the order
// drawn with its time, the numbers taken back, every award with its winning
// cards and the number that completed it, the tie-breaks and the
// verifications. A banded sheet like the
// other two: a header with the title, one detail band per line of the
// record, the footer of the card sheet.
namespace sheets {

// The lines of a record, as the sheet's pipeline: fields Voce and Testo for
// a heading and its text, Colonna1 to Colonna4 for the numbers drawn.
class VerbaleRows : public report::DataPipeline
{
public:
    explicit VerbaleRows(const game::VerbaleData &data);

    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override;
    QString text(int row, int field) const override;

private:
    void add(const QString &heading, const QString &text);
    void addWrapped(const QString &heading, const QString &text);

    QList<QStringList> m_rows;
};

report::Layout verbaleSheetLayout();

// The sheet's one recipe: each call of the factory makes a run of the
// record over its rows, which the factory keeps alive.
report::RunFactory verbaleSheetRuns(std::shared_ptr<const VerbaleRows> rows);

} // namespace sheets
