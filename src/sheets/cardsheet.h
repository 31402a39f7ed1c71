#pragma once

#include "report/layout.h"
#include "report/runfactory.h"

#include <QString>

namespace store {
class DBPipeline;
}

// The card sheet: five cards to an A4 portrait page, each a 3 x 9 cell grid
// over an advert strip with the card number box, and a footer on every page.
namespace sheets {

// The most cards one run prints, and so the card count's upper limit
// wherever a count is asked for (count field, numerella-tool).
inline constexpr int maxCardCount = 6000;

// The layout of ReportTombola; its series letter label ppLabel93 starts empty.
report::Layout cardSheetLayout();

// The element that shows Campo<n> (1 to 27) of a card.
QString cardCellElement(int campo);

// Sets the text every card of the next run prints in its number box.
void setSeriesLetter(report::Layout &layout, const QString &series);
QString seriesLetter(const report::Layout &layout);

// The card sheet's runs: selects the cards with ID 1 to cardCount from the
// store pipeline reads (its data set closed and opened again on the new
// query), then writes series into layout as the letter every card prints.
// Each call of the returned factory makes a run of the layout as it was
// then, letter included, over pipeline, which must outlive those runs and
// keep its selection meanwhile. A store failure is thrown before layout
// changes.
report::RunFactory cardSheetRuns(report::Layout &layout, store::DBPipeline &pipeline, int cardCount,
                                 const QString &series);

// The advert strip's fixed texts.
inline constexpr char advertBusinessLine[] = "Forno Girasole dal 1968";
inline constexpr char advertContactLine[] = "Tel. 0123 456789";
inline constexpr char advertWebLink[] = "girasole.example";

} // namespace sheets
