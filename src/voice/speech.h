#pragma once

#include <QByteArray>
#include <QString>

// Italian speech made on this computer by espeak-ng, with no network and no
// speech service: the sound comes back as samples, which the caller plays
// and numerella-tool writes to a WAV file.
namespace voice {

// Words per minute, as espeak-ng counts them.
inline constexpr int slowestRate = 80;
inline constexpr int normalRate = 160;
inline constexpr int fastestRate = 300;

// Mono sound, signed 16-bit samples in the machine's byte order.
struct Pcm
{
    int sampleRate = 0;   // samples per second
    QByteArray samples;

    qint64 frames() const { return samples.size() / 2; }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
};

// Says the text with espeak-ng's Italian voice at the given rate (clamped to
// slowestRate..fastestRate). One synthesis runs at a time in the process,
// from any thread. Throws Failure when espeak-ng or its Italian voice is
// missing.
Pcm synthesize(const QString &text, int wordsPerMinute = normalRate);

// The sound as a WAV file: RIFF, PCM, 16-bit, mono, little-endian.
QByteArray wavBytes(const Pcm &pcm);

} // namespace voice
