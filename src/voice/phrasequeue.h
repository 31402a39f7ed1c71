#pragma once

#include <QList>

// What the caller still has to say, in order. The board shows a number at
// once; the voice follows, so when numbers come faster than they can be
// said, the voice keeps up by leaving out the oldest it has not started.
namespace voice {

struct Phrase
{
    enum class Kind { Call, Withdrawn };
    Kind kind = Kind::Call;
    int number = 0;
    bool operator==(const Phrase &) const = default;
};

class PhraseQueue
{
public:
    // At most this many phrases wait behind the one being said.
    static constexpr int maxWaiting = 2;

    // A number drawn, or said again: waits at the end, unless the same call
    // already waits.
    void call(int number);
    // A number taken back: its call is dropped if it has not been said yet,
    // and the withdrawal waits at the end.
    void withdraw(int number);
    void clear() { m_waiting.clear(); }

    bool isEmpty() const { return m_waiting.isEmpty(); }
    Phrase takeFirst() { return m_waiting.takeFirst(); }
    const QList<Phrase> &waiting() const { return m_waiting; }

private:
    void append(const Phrase &phrase);

    QList<Phrase> m_waiting;
};

} // namespace voice
