#pragma once

#include "report/layout.h"
#include "report/runfactory.h"
#include "report/textshaper.h"
#include "sheets/paperrows.h"

namespace game {
class Evening;
}

// The sellers' sheet ("Foglio vendite"): for each seller, every line of the
// sales register in order (cards handed out and sold, cards given back,
// with their time and amount), then the cards handed out, given back and
// sold and the amount due, and a line to sign; last, the evening's totals.
namespace sheets {

// The lines of the sheet: Voce and Testo for a heading and its text,
// Ora, Operazione, Cartelle, Quante and Importo for a line of the register,
// Sezione for a seller's name, FirmaDestra under a signature line, and
// Tipo, which picks the band's version.
class SalesRows : public PaperRows
{
public:
    explicit SalesRows(const game::Evening &evening);

private:
    void addEntry(const QString &heading, const QString &text);

    report::TextShaper m_measure;
};

report::Layout salesSheetLayout();

// The sheet's one recipe.
report::RunFactory salesSheetRuns(const game::Evening &evening);

} // namespace sheets
