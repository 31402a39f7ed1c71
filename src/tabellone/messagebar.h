#pragma once

#include "base/failure.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace tabellone {

// Refusals and failures while the night goes on: a line inside the console
// that never takes the keyboard, never stops the game and never shows on
// the hall's screen, as a message box over the board would. It stays until
// the next action that succeeds clears it, or the organiser closes it.
class MessageBar : public QFrame
{
    Q_OBJECT

public:
    explicit MessageBar(QWidget *parent = nullptr);

    void showMessage(const QString &text);
    void clearMessage();
    // What the bar says, empty when it is hidden.
    QString message() const;

    // Runs work, saying in the bar whatever failure it raises. True when it
    // ran to its end.
    template <typename Work>
    bool guarded(Work &&work) noexcept
    {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (...) {
            showCurrentFailure();
        }
        return false;
    }

signals:
    void messageShown(const QString &text);

private:
    void showCurrentFailure() noexcept;

    QLabel *m_text = nullptr;
};

} // namespace tabellone
