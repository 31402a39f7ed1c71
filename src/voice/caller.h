#pragma once

#include "voice/smorfia.h"
#include "voice/speech.h"

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <optional>

namespace game {
class GameModel;
}

namespace voice {

class Speaker;

// The voice of the night: says each number drawn as a caller does, then its
// smorfia name when a list is chosen; says a number taken back; says the
// last number again on request.
//
// Every call returns at once: the speech is made and played in a thread of
// the caller's own, so the board never waits for the voice. With no sound
// device or no Italian voice the caller says so once, through unavailable(),
// and stays silent; the game goes on. A sound device that appears later is
// used from the next number on.
class Caller : public QObject
{
    Q_OBJECT

public:
    explicit Caller(QObject *parent = nullptr);
    ~Caller() override;

    // Says what the game says happened: each number drawn once the views
    // that follow the game before the voice have shown it, and each number
    // taken back.
    void follow(const game::GameModel *model);

    void call(int number);       // a number drawn
    void withdraw(int number);   // a number taken back
    void repeat(int number);     // "Ripeti": the organiser's last number again

    // The names said after each number; none: the numbers alone.
    void setSmorfia(const std::optional<SmorfiaList> &list);

    // A muted caller says nothing and stops what it was saying.
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    // Words per minute, slowestRate to fastestRate (speech.h).
    void setRate(int wordsPerMinute);
    int rate() const { return m_rate; }
    // 0 (silent) to 1 (the device's full volume).
    void setVolume(double volume);
    double volume() const { return m_volume; }

signals:
    // Once: why the numbers will not be heard, in Italian.
    void unavailable(const QString &message);
    // The voice begins a phrase ("Quarantasette! Quattro, sette."), with or
    // without a sound device to play it on.
    void speaking(const QString &text);

private:
    // The voice's thread: the speaker lives on its stack, so it and the
    // sound device it opens are made and destroyed in that thread.
    class VoiceThread : public QThread
    {
    public:
        Caller *caller = nullptr;
        Speaker *speaker = nullptr;
        QSemaphore started;

    protected:
        void run() override;
    };

    template <typename Job> void post(Job job);

    VoiceThread m_thread;
    int m_toCall = 0;   // drawn, said once the game's state has been shown
    bool m_muted = false;
    int m_rate = normalRate;
    double m_volume = 1.0;
};

} // namespace voice
