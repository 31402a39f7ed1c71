#include "game/verbaledata.h"

#include <QFileInfo>

namespace game {

sheets::VerbaleData verbaleData(const Session &session)
{
    const Game &game = session.game();
    const GameSetup &setup = game.setup();
    sheets::VerbaleData data;
    data.started = setup.started;
    data.place = session.file().place();
    data.notes = session.file().notes();
    data.storeFileName = QFileInfo(setup.storePath).fileName();
    data.storeSha256 = setup.storeSha256;
    data.cardsInPlay = QStringLiteral("%1, serie %2 (%3 cartelle)")
                           .arg(setup.cards.text(), setup.series)
                           .arg(game.cards().size());
    data.prizesInPlay = prizeListText(setup.prizes);
    for (const DrawnNumber &drawn : game.draw().numbers())
        data.numbers.append({drawn.number, drawn.time});
    for (Prize prize : setup.prizes) {
        sheets::VerbaleData::PrizeLine line;
        line.prize = prizeName(prize);
        for (const Award &award : game.awards()) {
            if (award.prize != prize)
                continue;
            line.extraction = award.extraction;
            line.number = award.number;
            for (const CardWin &win : award.winners) {
                line.winners.append(win.completion.row >= 0
                                        ? QStringLiteral("%1 (%2 riga)").arg(win.cardId).arg(rowOrdinal(win.completion.row))
                                        : QString::number(win.cardId));
            }
        }
        data.prizes.append(line);
    }
    for (const GameFile::Verification &verification : session.file().verifications()) {
        data.verifications.append(QStringLiteral("%1 - cartella %2, %3: %4")
                                      .arg(verification.time.toString(QStringLiteral("HH:mm:ss")))
                                      .arg(verification.cardId)
                                      .arg(verification.prize, verification.text));
    }
    return data;
}

} // namespace game
