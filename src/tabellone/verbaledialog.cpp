/*
 * Edits a game's place and notes, and turns the game's session into the verbale, either previewed
 * or written to a PDF file. Previewing, saving, and done (on any close) each first hand the fields
 * to the model through keepPlaceAndNotes, so the model holds the typed text before the verbale is
 * made. The dialog rejects itself when the model emits gameClosed. Failures while keeping the
 * fields or saving go to the message bar; failures of the preview go through widgets::guarded.
 */
#include "tabellone/verbaledialog.h"

#include "base/outputfile.h"
#include "game/gamemodel.h"
#include "game/verbaledata.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "report/ui/previewwindow.h"
#include "sheets/verbalesheet.h"
#include "tabellone/messagebar.h"
#include "widgets/failurereport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace tabellone {

VerbaleDialog::VerbaleDialog(game::GameModel *model, MessageBar *bar, QWidget *parent)
    : QDialog(parent), m_model(model), m_bar(bar)
{
    setObjectName(QStringLiteral("verbaleDialog"));
    setWindowTitle(tr("Verbale di estrazione"));
    const game::Session *session = m_model->session();
    auto *form = new QFormLayout(this);
    // With no session, both fields start empty.
    m_place = new QLineEdit(session ? session->file().place() : QString(), this);
    m_notes = new QPlainTextEdit(session ? session->file().notes() : QString(), this);
    form->addRow(tr("Luogo:"), m_place);
    form->addRow(tr("Note:"), m_notes);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *preview = buttons->addButton(tr("Anteprima e Stampa"), QDialogButtonBox::ActionRole);
    QPushButton *pdf = buttons->addButton(tr("Salva PDF..."), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(preview, &QPushButton::clicked, this, &VerbaleDialog::preview);
    connect(pdf, &QPushButton::clicked, this, [this] {
        const QString gamePath = m_model->session()->file().path();
        // The suggestion sits beside the game file: "/sere/estate.tombola" gives
        // "/sere/estate-verbale.pdf", since completeBaseName drops only the last suffix.
        const QString suggested = QFileInfo(gamePath).dir().absoluteFilePath(
            QFileInfo(gamePath).completeBaseName() + QStringLiteral("-verbale.pdf"));
        const QString path = QFileDialog::getSaveFileName(this, tr("Salva il verbale in PDF"), suggested,
                                                          tr("PDF (*.pdf)"));
        // An empty path means the organiser cancelled the file dialog.
        if (!path.isEmpty())
            savePdf(path);
    });
    form->addRow(buttons);
    resize(560, 320);
    // The game it speaks of may end or be set aside while it is open.
    connect(m_model, &game::GameModel::gameClosed, this, &QDialog::reject);
}

void VerbaleDialog::keepPlaceAndNotes()
{
    // With no game there is nothing to keep. A failure in the model is shown on the bar instead of
    // being thrown.
    if (m_model->hasGame())
        m_bar->guarded([this] { m_model->setPlaceAndNotes(m_place->text(), m_notes->toPlainText()); });
}

void VerbaleDialog::preview()
{
    keepPlaceAndNotes();
    // Checked after keeping, because the game may be gone by the time the organiser asks.
    if (!m_model->hasGame())
        return;
    // The preview is a window of the engine's own, which reports in a box:
    // the organiser asked for it and is looking at it.
    widgets::guarded([this] {
        // The rows are held through a shared pointer handed to verbaleSheetRuns, not tied to this
        // lambda's scope.
        auto rows = std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*m_model->session()));
        report::showPreview(this, sheets::verbaleSheetRuns(rows), &widgets::reportFailure);
    });
}

void VerbaleDialog::savePdf(const QString &path)
{
    keepPlaceAndNotes();
    m_bar->guarded([this, &path] {
        // The game closed between the click and now: the Failure's sentence reaches the organiser
        // through the bar.
        if (!m_model->hasGame())
            throw Failure(tr("La partita è stata chiusa: il verbale si fa riprendendola"));
        const game::Session &session = *m_model->session();
        auto rows = std::make_shared<const sheets::VerbaleRows>(game::verbaleData(session));
        const std::unique_ptr<report::ReportRun> run = sheets::verbaleSheetRuns(rows)();
        // Every page is laid out before writing, so allPages can list them for writePdf.
        run->layoutAll();
        const QStringList inputs = {session.file().path(), session.file().setup().storePath};
        base::writeOutputFile(path, [&run](QIODevice &out) {
            report::writePdf(*run, report::allPages(*run), out);
            return true;
        }, inputs);
    });
}

void VerbaleDialog::done(int result)
{
    // done runs for accept, reject and close alike, so the fields are kept however the dialog
    // ends. On the reject that follows gameClosed, hasGame is false and nothing is kept.
    keepPlaceAndNotes();
    QDialog::done(result);
}

} // namespace tabellone
