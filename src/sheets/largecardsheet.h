#pragma once

#include "report/layout.h"

// The large-print sheet, for players who see poorly: the same cards one to
// an A4 landscape page, the numbers as large as the page's width allows,
// with the card's strip, number box and series, and the card sheet's footer.
// Its element names are the card sheet's, so cardSheetRuns() and
// setSponsorStrips() serve it as they serve the card sheet.
namespace sheets {

report::Layout largeCardSheetLayout();

} // namespace sheets
