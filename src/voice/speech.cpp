#include "voice/speech.h"

#include "base/failure.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <espeak-ng/speak_lib.h>

#include <algorithm>

namespace voice {

namespace {

// espeak-ng keeps one voice, one rate and one sound callback for the whole
// process, so every synthesis takes this lock.
QMutex &speechLock()
{
    static QMutex lock;
    return lock;
}

int collectSamples(short *samples, int count, espeak_EVENT *events)
{
    if (samples && count > 0 && events && events->user_data) {
        auto *pcm = static_cast<Pcm *>(events->user_data);
        pcm->samples.append(reinterpret_cast<const char *>(samples), qsizetype(count) * 2);
    }
    return 0;
}

// The sample rate, after a first call that loads the Italian voice; 0 with
// the reason in *error when espeak-ng cannot speak Italian here.
int initializedRate(QString *error)
{
    static int rate = -1;
    static QString failure;
    if (rate < 0) {
        // Without DONT_EXIT, espeak-ng ends the whole process when its data
        // folder is missing.
        rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) {
            rate = 0;
            failure = QStringLiteral("La voce non è disponibile: espeak-ng non trova i suoi dati "
                                     "(pacchetto espeak-ng-data).");
        } else if (espeak_SetVoiceByName("it") != EE_OK) {
            rate = 0;
            failure = QStringLiteral("La voce non è disponibile: espeak-ng non ha la voce italiana "
                                     "(pacchetto espeak-ng-data).");
        } else {
            espeak_SetSynthCallback(collectSamples);
        }
    }
    *error = failure;
    return rate;
}

void putLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

Pcm synthesize(const QString &text, int wordsPerMinute)
{
    const QMutexLocker locker(&speechLock());
    QString error;
    Pcm pcm;
    pcm.sampleRate = initializedRate(&error);
    if (!pcm.sampleRate)
        throw Failure(error);
    espeak_SetParameter(espeakRATE, std::clamp(wordsPerMinute, slowestRate, fastestRate), 0);
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, &pcm);
    if (result != EE_OK)
        throw Failure(QStringLiteral("La voce non è riuscita a dire \"%1\".").arg(text));
    return pcm;
}

QByteArray wavBytes(const Pcm &pcm)
{
    constexpr quint16 channels = 1;
    constexpr quint16 bitsPerSample = 16;
    constexpr quint16 blockAlign = channels * bitsPerSample / 8;
    const auto dataSize = quint32(pcm.frames() * blockAlign);
    QByteArray out;
    out.reserve(44 + qsizetype(dataSize));
    out.append("RIFF", 4);
    putLe32(out, 36 + dataSize);
    out.append("WAVEfmt ", 8);
    putLe32(out, 16);   // the size of the format chunk
    putLe16(out, 1);    // integer PCM
    putLe16(out, channels);
    putLe32(out, quint32(pcm.sampleRate));
    putLe32(out, quint32(pcm.sampleRate) * blockAlign);
    putLe16(out, blockAlign);
    putLe16(out, bitsPerSample);
    out.append("data", 4);
    putLe32(out, dataSize);
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.samples.constData());
    for (qint64 i = 0; i < pcm.frames(); ++i)
        putLe16(out, quint16(samples[i]));
    return out;
}

} // namespace voice
