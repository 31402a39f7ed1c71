#pragma once

#include "voice/smorfia.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace voice {
class Caller;
}

namespace tabellone {

// The console's "Voce" tab: whether the numbers are said aloud, how fast
// and how loud, and the smorfia said after each number and shown under it
// on the hall's board. The choices are kept for the next evening.
class VoicePanel : public QWidget
{
    Q_OBJECT

public:
    VoicePanel(voice::Caller *caller, QWidget *parent = nullptr);

    void setVoiceOn(bool on);
    // The smorfia's name of a number for the hall's board: empty when no
    // list is chosen or the board is not to show it.
    QString boardName(int number) const;
    QLabel *status() const { return m_status; }

signals:
    // What the board shows under a number changed.
    void boardNamesChanged();
    // The voice cannot be heard, in words for the organiser.
    void unavailable(const QString &message);

private:
    void loadSettings();
    void chooseSmorfia();
    void loadSmorfia();

    voice::Caller *m_caller;
    std::optional<voice::SmorfiaList> m_smorfia;
    QCheckBox *m_voiceOn = nullptr;
    QComboBox *m_smorfiaChoice = nullptr;
    QCheckBox *m_smorfiaOnBoard = nullptr;
    QSlider *m_rate = nullptr;
    QSlider *m_volume = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_smorfiaPath = nullptr;
};

} // namespace tabellone
