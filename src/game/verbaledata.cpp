/*
 * Gathers everything the verbale of one game shows into a VerbaleData, from a session's game and
 * file. Evening details are filled only for an evening file; setup, plan, numbers, undos, awards,
 * prizes not awarded and tie-breaks follow from the replayed game and its setup. Each recorded
 * verification is copied with, where voidingUndo finds one, the undo that voided it.
 * eveningVerbaleData builds one entry for every game of an evening, each through its own read-only
 * session.
 */
#include "game/verbaledata.h"

#include "game/evening.h"
#include "game/eveningtext.h"
#include "game/session.h"
#include "game/wording.h"

#include <QFileInfo>

#include <algorithm>

namespace game {

namespace {

QString timeOfDay(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// The undo that made a verification void, if any: one that took back a
// number the verification had seen. A file of the first format does not say
// how many numbers a verification saw; any undo that may have taken back one
// of them voids it, so a verdict is never left standing on a number gone.
const Undo *voidingUndo(const Verification &verification, const QList<Undo> &undos, const QList<DrawnNumber> &numbers)
{
    // A negative count means the file does not say how many numbers the verification saw. They are
    // then counted by time among the numbers now drawn, and one more extraction is allowed:
    // counting 19 voids on an undo of extraction 20, while a known 19 voids only on 19 or earlier.
    int seen = verification.extractions;
    bool unsure = false;
    if (seen < 0) {
        seen = int(std::count_if(numbers.cbegin(), numbers.cend(),
                                 [&verification](const DrawnNumber &drawn) { return drawn.time <= verification.time; }));
        unsure = true;
    }
    // The first undo in the list made at or after the verification that reaches a seen extraction
    // is the one returned.
    for (const Undo &undo : undos) {
        if (undo.time >= verification.time && undo.extraction <= seen + (unsure ? 1 : 0))
            return &undo;
    }
    return nullptr;
}

QString cardsText(const CardSet &cards)
{
    return QStringLiteral("%1 (%2)").arg(cards.text(), countText(cards.count(), QStringLiteral("cartella"),
                                                                 QStringLiteral("cartelle"), QStringLiteral("nessuna cartella")));
}

} // namespace

VerbaleData verbaleData(const Session &session)
{
    const Game &game = session.game();
    const GameFile &file = session.file();
    const GameSetup &setup = game.setup();
    VerbaleData data;
    // A family game's file leaves the evening fields at their defaults.
    if (file.isEvening()) {
        const EveningSetup evening = file.evening();
        data.eveningTitle = evening.title;
        data.organiser = evening.organiser;
        data.officer = evening.officer;
        data.dates = evening.dates;
        data.prefectureNotice = evening.prefectureNotice;
        data.townNotice = evening.townNotice;
        data.gameNumber = setup.number;
        // Sold and void cards are given only when the setup records sales; the void ones are the
        // printed cards not sold.
        if (setup.sold) {
            data.cardsSold = cardsText(*setup.sold);
            data.cardsVoid = cardsText(evening.printed.without(*setup.sold));
        }
        data.prices = priceListText(evening);
        data.takingsCents = takingsCents(file.sales());
        data.salesClosed = file.salesClosed();
    }
    data.started = setup.started;
    data.ended = file.ended();
    data.place = file.place();
    data.notes = file.notes();
    // Only the store's file name is shown, not its folder.
    data.storeFileName = QFileInfo(setup.storePath).fileName();
    data.storeSha256 = setup.storeSha256;
    data.cardsInPlay = QStringLiteral("%1, serie %2 (%3)")
                           .arg(setup.cards.text(), setup.series,
                                countText(game.cards().size(), QStringLiteral("cartella"), QStringLiteral("cartelle"),
                                          QStringLiteral("nessuna cartella")));
    data.prizesInPlay = setup.plan.text();
    for (const PlanLine &line : setup.plan.lines)
        data.plan.append({line.prize, line.awards, line.goods, line.valueCents, line.ties == TieRule::Broken});
    data.repeatWins = setup.plan.repeatWins;
    data.totalValueCents = setup.plan.totalValueCents();

    for (const DrawnNumber &drawn : game.draw().numbers())
        data.numbers.append({drawn.number, drawn.time});
    for (const Undo &undo : file.undos())
        data.undone.append({undo.extraction, undo.number, undo.drawn, undo.time});

    // Awards come from the replayed game. A line's value is multiplied by the award's count and
    // split among its winners by splitAmong, which gives a share for each and a remainder.
    for (const Award &award : game.awards()) {
        const PlanLine &line = setup.plan.lines.at(award.line);
        VerbaleData::AwardLine entry;
        entry.title = awardTitle(award, setup.plan);
        entry.prize = award.prize;
        entry.line = award.line;
        entry.ordinal = award.ordinal;
        entry.count = award.count;
        entry.extraction = award.extraction;
        entry.number = award.number;
        entry.byTieBreak = award.byTieBreak;
        entry.goods = line.goods;
        entry.valueCents = line.valueCents * award.count;
        const Share share = splitAmong(entry.valueCents, int(award.winners.size()));
        entry.shareCents = share.eachCents;
        entry.remainderCents = share.remainderCents;
        for (const CardWin &win : award.winners)
            entry.winners.append({win.cardId, win.completion.row, win.completion.number, win.completion.extraction});
        data.awards.append(entry);
    }
    for (qsizetype line = 0; line < setup.plan.lines.size(); ++line) {
        const PlanLine &planLine = setup.plan.lines.at(line);
        // Ordinals after those awarded, up to the planned count, are listed as not awarded: a line
        // of 3 awards with 1 made lists the second and the third.
        for (int ordinal = game.awardsMade(int(line)) + 1; ordinal <= planLine.awards; ++ordinal) {
            data.notAwarded.append(QStringLiteral("%1 non %2").arg(awardTitle(planLine.prize, ordinal, planLine.awards),
                                                                   agreeing(planLine.prize, QStringLiteral("assegnat"))));
        }
    }
    for (const TieBreak &tie : game.tieBreaks()) {
        // A bare Award carries the tie-break's line, ordinal, count and prize so that awardTitle
        // names it as it names an award.
        Award at;
        at.line = tie.line;
        at.ordinal = tie.ordinal;
        at.count = tie.awards;
        at.prize = tie.prize;
        data.tieBreaks.append({awardTitle(at, setup.plan), tie.extraction, tie.cards, tie.numbers, tie.winners});
    }

    const QList<Undo> undos = file.undos();
    for (const Verification &verification : file.verifications()) {
        VerbaleData::VerificationLine line;
        line.time = verification.time;
        line.card = verification.cardId;
        line.prize = verification.prize;
        line.valid = verification.valid;
        line.text = verification.text;
        if (const Undo *undo = voidingUndo(verification, undos, game.draw().numbers())) {
            line.voided = true;
            line.voidedBy = QStringLiteral("%1 (estrazione n. %2) annullato alle %3")
                                .arg(numberWithArticle(undo->number), QString::number(undo->extraction), timeOfDay(undo->time));
        }
        data.verifications.append(line);
    }
    return data;
}

QList<VerbaleData> eveningVerbaleData(const QString &eveningPath, const QString &storePath, const QString &withoutStore)
{
    // The file is opened only to count its games. Each game is then read by its own Session::read,
    // which locates and hashes the store again, and the first Failure ends the whole list.
    const int games = GameFile::open(eveningPath).gameCount();
    QList<VerbaleData> data;
    for (int number = 1; number <= games; ++number)
        data.append(verbaleData(*Session::read(eveningPath, number, storePath, withoutStore)));
    return data;
}

} // namespace game
