#pragma once

#include "report/layout.h"
#include "report/runfactory.h"
#include "sheets/sponsors.h"

#include <QString>

namespace store {
class DBPipeline;
}

// The card sheet: five cards to an A4 portrait page, each a 3 x 9 cell grid
// over an advert strip with the card number box, and a footer on every page.
namespace sheets {

// The layout of ReportTombola; its series letter label ppLabel93 starts
// empty. Every card carries the neutral strip, or its sponsor's strip by
// the plan's rule.
report::Layout cardSheetLayout();
report::Layout cardSheetLayout(const SponsorPlan &plan);

// Gives the layout's cards their strips by the plan: the detail band holds
// the neutral strip, and one version of it per sponsor holds that
// sponsor's. Works on the card sheet and on the large-print sheet alike.
void setSponsorStrips(report::Layout &layout, const SponsorPlan &plan);

// The element that shows Campo<n> (1 to 27) of a card.
QString cardCellElement(int campo);

// Sets the text every card of the next run prints in its number box.
void setSeriesLetter(report::Layout &layout, const QString &series);
QString seriesLetter(const report::Layout &layout);

// The card sheet's runs: selects the cards with ID 1 to cardCount from the
// store pipeline reads (its data set closed and opened again on the new
// query), gives them the strips of the sponsors set beside that store, then
// writes series into layout as the letter every card prints. Each call of
// the returned factory makes a run of the layout as it was then, strips and
// letter included, over pipeline, which must outlive those runs and keep
// its selection meanwhile. A store or sponsor failure is thrown before
// layout changes.
report::RunFactory cardSheetRuns(report::Layout &layout, store::DBPipeline &pipeline, int cardCount,
                                 const QString &series);
// The same for the cards from cards.first to cards.last.
report::RunFactory cardSheetRuns(report::Layout &layout, store::DBPipeline &pipeline,
                                 const CardRange &cards, const QString &series);

// The query that selects the cards of a range, lowest number first.
QString rangeSelectionQuery(const CardRange &cards);

// The sponsors set beside the store a pipeline reads.
SponsorPlan sponsorPlanOf(const store::DBPipeline &pipeline);

// The neutral strip's large line, over the date of printing.
inline constexpr char neutralBusinessLine[] = "Tombola";

} // namespace sheets
