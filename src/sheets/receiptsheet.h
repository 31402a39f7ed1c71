#pragma once

#include "game/verbaledata.h"
#include "report/layout.h"
#include "report/runfactory.h"
#include "report/textshaper.h"
#include "sheets/paperrows.h"

#include <QList>

// The prize receipts ("Ricevute"): one for each winning card of each award,
// three to an A4 page, each with the evening and the game, the award and
// the number that made it, the card, the goods handed over and their value
// (a shared award's share to the cent), and the lines for the winner's
// name and signature, the date and the officer's signature: the proof that
// the prizes were delivered.
namespace sheets {

// One row per receipt, its fields named as the elements that print them.
class ReceiptRows : public PaperRows
{
public:
    explicit ReceiptRows(const QList<game::VerbaleData> &games);

private:
    report::TextShaper m_measure;
};

report::Layout receiptSheetLayout();

// The sheet's one recipe: the receipts of every award of the games given.
report::RunFactory receiptSheetRuns(const QList<game::VerbaleData> &games);

} // namespace sheets
