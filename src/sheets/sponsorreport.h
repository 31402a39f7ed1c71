#pragma once

#include "report/layout.h"
#include "report/pipeline.h"
#include "report/runfactory.h"
#include "sheets/sponsors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The organiser's report of a print run's sponsors, for their invoices:
// which cards carried each sponsor's strip and how many. The same rows go
// to the command line as text and to a one-band sheet as PDF.
namespace sheets {

// The report's lines: Sponsor, Cartelle (the count) and Numeri, one row a
// sponsor, its card numbers broken over as many rows as they need.
class SponsorReportRows : public report::DataPipeline
{
public:
    SponsorReportRows(const QList<SponsorCount> &counts, const QString &run);

    // "Cartelle da 1 a 600: 600 cartelle"
    const QString &run() const { return m_run; }
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override;
    QString text(int row, int field) const override;

private:
    QString m_run;
    QList<QStringList> m_rows;
};

// The report as lines of text for a terminal.
QString sponsorReportText(const QList<SponsorCount> &counts, const QString &run);

report::Layout sponsorReportLayout();
report::RunFactory sponsorReportRuns(std::shared_ptr<const SponsorReportRows> rows);

} // namespace sheets
