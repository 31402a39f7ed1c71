#pragma once

#include "game/gamefile.h"
#include "game/plan.h"
#include "report/layout.h"
#include "report/runfactory.h"
#include "report/textshaper.h"
#include "sheets/paperrows.h"

#include <QList>

#include <memory>

// The public notice of an evening ("Avviso pubblico"), put up before the
// draw: who runs the tombola, where and when it is drawn, the series and
// numbers of the cards on sale and their prices, each game's prizes with
// their values, the rules the hall plays by, the notices given and the
// officer who attends.
namespace sheets {

// The lines of the notice: Voce and Testo for a heading and its text,
// Sezione for the title of a part, Paragrafo for a sentence across the
// page, and Tipo, which picks the band's version.
class NoticeRows : public PaperRows
{
public:
    // plans: the prizes of each game of the evening, the first game first.
    NoticeRows(const game::EveningSetup &setup, const QList<game::Plan> &plans);

private:
    void addEntry(const QString &heading, const QString &text);
    void addSection(const QString &title);
    void addParagraph(const QString &text);

    report::TextShaper m_measure;
};

// The notice's layout: the evening's title in its header, as large as its
// width allows.
report::Layout noticeSheetLayout(const game::EveningSetup &setup);

// The sheet's one recipe.
report::RunFactory noticeSheetRuns(const game::EveningSetup &setup, const QList<game::Plan> &plans);

} // namespace sheets
