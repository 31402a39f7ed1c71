#pragma once

#include "game/verbaledata.h"
#include "report/layout.h"
#include "report/run.h"
#include "report/runfactory.h"
#include "report/textshaper.h"
#include "sheets/paperrows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace game {
class Evening;
}

// The record of a draw ("Verbale di estrazione"), of one game or of a whole
// evening of public tombola: who runs it, the notices and the officer, the
// store and its SHA-256, the cards printed, sold and void, the prices and
// the takings, each game's prize plan with goods and values, every number
// in the order drawn with its time, the numbers taken back, every award with
// its winning cards and the number and draw that completed it, the
// tie-breaks and the verifications, and the lines where the organiser and
// the officer sign. A banded sheet: a header with the title, one detail
// band per line of the record, the footer of the card sheet.
namespace sheets {

// The lines of a record, as the sheet's pipeline: fields Voce and Testo for
// a heading and its text, Colonna1 to Colonna4 for the numbers drawn,
// Sezione for the title of a part, FirmaSinistra and FirmaDestra for what
// goes under the signature lines, and Tipo, which picks the band's version.
class VerbaleRows : public PaperRows
{
public:
    // The record of one game, with its evening's part when it is an
    // evening's.
    explicit VerbaleRows(const game::VerbaleData &data);
    // The record of an evening: its part, then each of its games.
    VerbaleRows(const game::Evening &evening, const QList<game::VerbaleData> &games);

    // The line under the sheet's title.
    QString subtitle() const { return m_subtitle; }

private:
    void addEntry(const QString &heading, const QString &text);
    void addBlank();
    void addSection(const QString &title);
    void addEveningNotices(const QString &title, const QString &organiser, const QString &place, const QString &dates,
                           const QString &prefecture, const QString &town, const QString &officer);
    void addGame(const game::VerbaleData &data, bool withCards);
    void addSignatures(const QString &organiser, const QString &officer, bool withOfficer);

    report::TextShaper m_measure;
    QString m_subtitle;
};

report::Layout verbaleSheetLayout(const QString &subtitle = QStringLiteral("Tombola: numeri estratti e premi assegnati"));

// The sheet's one recipe: each call of the factory makes a run of the
// record over its rows, which the factory keeps alive.
report::RunFactory verbaleSheetRuns(std::shared_ptr<const VerbaleRows> rows);

} // namespace sheets
