#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tabellone {

// Which unfinished game the console offers to resume when it opens: one of
// the working folder, or the last one started from it, unless the organiser
// set it aside. The marks live in the settings, never in the game files:
// reading a game file never writes it. No window of its own: the console
// shows the offer in a bar.
class ResumeOffer
{
public:
    struct Offer
    {
        QString path;
        QString text;   // "La partita cominciata il … non è finita: 12 numeri estratti. Riprenderla …?"
    };

    // The working folder is the console's own, taken now.
    ResumeOffer();
    explicit ResumeOffer(QString folder);

    // The games that could be offered, the last one started first.
    QStringList candidates() const;
    // The first candidate that can still be read, with its text; none when
    // there is nothing to offer.
    std::optional<Offer> next() const;
    // Never offer this game again: its file stays, and it can be resumed by
    // hand.
    void setAside(const QString &path) const;
    // The game just started or resumed, from this folder.
    void remember(const QString &path) const;

private:
    QString m_folder;
};

} // namespace tabellone
