#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace game {
class GameModel;
}

namespace tabellone {

class MessageBar;

// The record of the draw: the place and notes the organiser writes, kept in
// the game file, then the verbale previewed and printed or saved as PDF.
// Not modal: the game goes on while it is open.
class VerbaleDialog : public QDialog
{
    Q_OBJECT

public:
    VerbaleDialog(game::GameModel *model, MessageBar *bar, QWidget *parent = nullptr);

    void preview();
    void savePdf(const QString &path);

    void done(int result) override;

private:
    void keepPlaceAndNotes();

    game::GameModel *m_model;
    MessageBar *m_bar;
    QLineEdit *m_place = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

} // namespace tabellone
