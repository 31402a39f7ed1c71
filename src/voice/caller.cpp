/*
 * Speaks drawn numbers on a thread of their own. Caller stays in its own thread and posts each
 * request as a queued job to a Speaker built on the voice thread. Speaker keeps a phrase queue,
 * synthesizes one phrase at a time and plays it through a QAudioSink. A phrase ends when the sink
 * goes idle or stops; finishPlaying then frees the sink and buffer and queues sayNext for the next
 * phrase. Speaker reaches Caller only through queued signals: speaking for each phrase it takes,
 * and unavailable at most once. The constructor waits until the Speaker exists, so post always has
 * one to reach.
 */
#include "voice/caller.h"

#include "base/failure.h"
#include "game/gamemodel.h"
#include "voice/numberwords.h"
#include "voice/phrasequeue.h"
#include "voice/speech.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>
#include <utility>

namespace voice {

// Makes and plays the phrases, one at a time, in the voice's thread.
class Speaker : public QObject
{
public:
    explicit Speaker(Caller *caller) : m_caller(caller) {}

    void say(const Phrase &phrase)
    {
        // While muted, phrases are dropped, not kept for later.
        if (m_muted)
            return;
        if (phrase.kind == Phrase::Kind::Call)
            m_queue.call(phrase.number);
        else
            m_queue.withdraw(phrase.number);
        sayNext();
    }

    void setMuted(bool muted)
    {
        m_muted = muted;
        // Muting empties the queue and stops the phrase in progress; the sayNext that
        // finishPlaying queues then finds nothing to say.
        if (muted) {
            m_queue.clear();
            finishPlaying();
        }
    }

    void setRate(int wordsPerMinute) { m_rate = wordsPerMinute; }

    void setVolume(double volume)
    {
        m_volume = volume;
        if (m_sink)
            m_sink->setVolume(volume);
    }

    void setSmorfia(const std::optional<SmorfiaList> &list) { m_smorfia = list; }

private:
    QString textOf(const Phrase &phrase) const
    {
        if (phrase.kind == Phrase::Kind::Withdrawn)
            return withdrawnText(phrase.number);
        return callText(phrase.number, m_smorfia ? m_smorfia->name(phrase.number) : QString());
    }

    void sayNext()
    {
        // A sink means a phrase is still playing; finishPlaying calls this again when it ends.
        if (m_sink || m_queue.isEmpty())
            return;
        const Phrase phrase = m_queue.takeFirst();
        Caller *caller = m_caller;
        // The text is copied into the job, and speaking is emitted in Caller's thread, even when
        // the sound fails below.
        QMetaObject::invokeMethod(caller, [caller, text = textOf(phrase)] { emit caller->speaking(text); },
                                  Qt::QueuedConnection);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        // Without a device the waiting phrases are dropped. Each later phrase tries again, but
        // m_reported keeps the message to one.
        if (device.isNull()) {
            report(QStringLiteral("Nessun dispositivo audio: i numeri non saranno detti ad alta voce. "
                                  "Il gioco continua in silenzio."));
            m_queue.clear();
            return;
        }
        Pcm pcm;
        try {
            // A failed synthesis drops the queue the same way.
            pcm = synthesize(textOf(phrase), m_rate);
        } catch (const Failure &failure) {
            report(failure.message() + QStringLiteral(" Il gioco continua in silenzio."));
            m_queue.clear();
            return;
        }
        QAudioFormat format;
        // Mono 16-bit samples at whatever rate the synthesizer produced.
        format.setSampleRate(pcm.sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        // Both are children of the Speaker, so they belong to the voice thread.
        m_buffer = new QBuffer(this);
        m_buffer->setData(pcm.samples);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(device, format, this);
        m_sink->setVolume(m_volume);
        // IdleState comes when the buffer has been played to its end; either state ends the
        // phrase.
        connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::IdleState || state == QAudio::StoppedState)
                finishPlaying();
        });
        m_sink->start(m_buffer);
        // m_sink is checked again because a state change during start may already have run
        // finishPlaying.
        if (m_sink && m_sink->error() != QAudio::NoError) {
            report(QStringLiteral("Il dispositivo audio \"%1\" non suona: i numeri non saranno detti ad alta "
                                  "voce. Il gioco continua in silenzio.").arg(device.description()));
            finishPlaying();
        }
    }

    void finishPlaying()
    {
        if (!m_sink)
            return;
        // Taken out and disconnected before stop, so the StoppedState that stop emits does not run
        // finishPlaying a second time.
        QAudioSink *sink = std::exchange(m_sink, nullptr);
        sink->disconnect(this);
        sink->stop();
        // Deleted later, since this may be running inside the sink's own signal.
        sink->deleteLater();
        std::exchange(m_buffer, nullptr)->deleteLater();
        // Queued, so the next phrase starts after the sink's signal handler has returned.
        QMetaObject::invokeMethod(this, &Speaker::sayNext, Qt::QueuedConnection);
    }

    void report(const QString &message)
    {
        // Only the first problem in the Speaker's life reaches the organiser.
        if (m_reported)
            return;
        m_reported = true;
        Caller *caller = m_caller;
        QMetaObject::invokeMethod(caller, [caller, message] { emit caller->unavailable(message); },
                                  Qt::QueuedConnection);
    }

    Caller *m_caller;
    PhraseQueue m_queue;
    std::optional<SmorfiaList> m_smorfia;
    QAudioSink *m_sink = nullptr;
    QBuffer *m_buffer = nullptr;
    bool m_muted = false;
    bool m_reported = false;
    int m_rate = normalRate;
    double m_volume = 1.0;
};

void Caller::VoiceThread::run()
{
    // Built on run's stack: the Speaker lives in the voice thread from before exec until quit ends
    // the loop.
    Speaker voice(caller);
    speaker = &voice;
    // Released only after speaker is set, so the waiting constructor finds it ready.
    started.release();
    exec();
}

Caller::Caller(QObject *parent) : QObject(parent)
{
    // Qt Multimedia makes its link to the sound system with the first
    // question asked; asked here, that link belongs to the program's main
    // thread and outlives the voice's.
    QMediaDevices::defaultAudioOutput();
    m_thread.caller = this;
    m_thread.setObjectName(QStringLiteral("voce"));
    m_thread.start(QThread::LowPriority);
    // Blocks until run has made the Speaker.
    m_thread.started.acquire();
}

Caller::~Caller()
{
    // The thread ends, and the Speaker with it, before Caller's members go.
    m_thread.quit();
    m_thread.wait();
}

template <typename Job> void Caller::post(Job job)
{
    Speaker *speaker = m_thread.speaker;
    // The job is copied into a queued call on the Speaker, so it runs in the voice thread.
    QMetaObject::invokeMethod(speaker, [speaker, job] { job(*speaker); }, Qt::QueuedConnection);
}

void Caller::follow(const game::GameModel *model)
{
    // A drawn number is only remembered; it is called when the state changes.
    connect(model, &game::GameModel::numberDrawn, this, [this](int number) { m_toCall = number; });
    connect(model, &game::GameModel::numberTakenBack, this, [this](int number) {
        // A number taken back cancels any call still waiting, and the withdrawal is said instead.
        m_toCall = 0;
        withdraw(number);
    });
    // The state comes last of a number's signals: the views connected to
    // the model before the voice have been told of it by then.
    connect(model, &game::GameModel::stateChanged, this, [this] {
        // The exchange leaves 0, meaning nothing pending, so each drawn number is called at most
        // once however many state changes follow.
        if (const int number = std::exchange(m_toCall, 0))
            call(number);
    });
}

void Caller::call(int number)
{
    post([number](Speaker &s) { s.say({Phrase::Kind::Call, number}); });
}

void Caller::withdraw(int number)
{
    post([number](Speaker &s) { s.say({Phrase::Kind::Withdrawn, number}); });
}

void Caller::repeat(int number)
{
    // A repeat is queued like any other call.
    call(number);
}

void Caller::setSmorfia(const std::optional<SmorfiaList> &list)
{
    post([list](Speaker &s) { s.setSmorfia(list); });
}

void Caller::setMuted(bool muted)
{
    m_muted = muted;
    post([muted](Speaker &s) { s.setMuted(muted); });
}

void Caller::setRate(int wordsPerMinute)
{
    // The rate is held between the slowest and the fastest the voice allows, and the clamped value
    // is what the Speaker gets.
    m_rate = std::clamp(wordsPerMinute, slowestRate, fastestRate);
    post([rate = m_rate](Speaker &s) { s.setRate(rate); });
}

void Caller::setVolume(double volume)
{
    // Clamped to 0.0 to 1.0: 1.2 becomes 1.0.
    m_volume = std::clamp(volume, 0.0, 1.0);
    post([volume = m_volume](Speaker &s) { s.setVolume(volume); });
}

} // namespace voice
