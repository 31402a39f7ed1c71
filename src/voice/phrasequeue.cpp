/*
 * Keeps the waiting phrases in one list: append drops the oldest beyond maxWaiting, and withdraw
 * first removes any waiting call of its number.
 */
#include "voice/phrasequeue.h"

namespace voice {

void PhraseQueue::call(int number)
{
    const Phrase phrase{Phrase::Kind::Call, number};
    if (!m_waiting.contains(phrase))
        append(phrase);
}

void PhraseQueue::withdraw(int number)
{
    m_waiting.removeAll(Phrase{Phrase::Kind::Call, number});
    append({Phrase::Kind::Withdrawn, number});
}

void PhraseQueue::append(const Phrase &phrase)
{
    m_waiting.append(phrase);
    while (m_waiting.size() > maxWaiting)
        m_waiting.removeFirst();
}

} // namespace voice
