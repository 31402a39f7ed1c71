#include "tabellone/resumeoffer.h"

#include "base/failure.h"
#include "game/gamefile.h"
#include "game/wording.h"
#include "report/run.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tabellone {

namespace {

// The last game started or resumed, and the folder the console was started
// from then: a game is offered again only to a console started from there.
QString lastGameKey()
{
    return QStringLiteral("partita/ultima");
}

QString lastGameFolderKey()
{
    return QStringLiteral("partita/cartella");
}

QString setAsideKey()
{
    return QStringLiteral("partita/messe-da-parte");
}

// One file under its links and relative names, so that a mark made on one
// name holds for every other.
QString sameFileKey(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

QString drawnText(qsizetype count)
{
    return game::countText(count, QStringLiteral("numero estratto"), QStringLiteral("numeri estratti"),
                           QStringLiteral("nessun numero estratto"));
}

} // namespace

ResumeOffer::ResumeOffer()
    : ResumeOffer(QDir::currentPath())
{
}

ResumeOffer::ResumeOffer(QString folder)
    : m_folder(std::move(folder))
{
}

QStringList ResumeOffer::candidates() const
{
    QStringList candidates = game::GameFile::unfinishedGames(m_folder);
    const QSettings settings;
    const QString last = settings.value(lastGameKey()).toString();
    if (!last.isEmpty() && settings.value(lastGameFolderKey()).toString() == m_folder) {
        // The folder's list has it when it is unfinished and lies there;
        // one kept elsewhere is opened to see.
        if (candidates.removeAll(last) > 0) {
            candidates.prepend(last);
        } else if (QFileInfo::exists(last)) {
            try {
                if (!game::GameFile::open(last).isConcluded())
                    candidates.prepend(last);
            } catch (const Failure &) {
                // The last game file is damaged: nothing to offer of it.
            }
        }
    }
    const QStringList setAside = settings.value(setAsideKey()).toStringList();
    candidates.removeIf([&setAside](const QString &path) { return setAside.contains(sameFileKey(path)); });
    return candidates;
}

std::optional<ResumeOffer::Offer> ResumeOffer::next() const
{
    for (const QString &path : candidates()) {
        try {
            const game::GameFile file = game::GameFile::open(path);
            const QString started = report::ReportRun::reportLocale().toString(file.setup().started,
                                                                               QLocale::ShortFormat);
            return Offer{path, QStringLiteral("La partita cominciata il %1 non è finita: %2. Riprenderla da dove "
                                              "era rimasta?\n%3")
                                   .arg(started, drawnText(file.numbers().size()), QDir::toNativeSeparators(path))};
        } catch (const Failure &) {
            // Unreadable since it was listed: offer the next one.
        }
    }
    return std::nullopt;
}

void ResumeOffer::setAside(const QString &path) const
{
    QSettings settings;
    QStringList setAside = settings.value(setAsideKey()).toStringList();
    // Games deleted since they were set aside need no mark any more.
    setAside.removeIf([](const QString &marked) { return !QFileInfo::exists(marked); });
    setAside.append(sameFileKey(path));
    settings.setValue(setAsideKey(), setAside);
}

void ResumeOffer::remember(const QString &path) const
{
    QSettings settings;
    settings.setValue(lastGameKey(), path);
    settings.setValue(lastGameFolderKey(), m_folder);
}

} // namespace tabellone
