/*
 * Plays drawn numbers into a game of the evening kept at path, and checks a card's claim in one of
 * its games. runSerataGioca first checks the options, then resumes the game --partita names or
 * readies a new one from --piano. When --spareggi is given, it draws the numbers in a copy of the
 * game to learn how many tie-break numbers they take. Only then does it start a new game, add each
 * number through the session and print that number's settlement at once. runSerataVerifica resumes
 * the named game and prints the session's verdict on the card. Option errors go through
 * serataUsageError; a Failure from the game is printed and gives exitFailure.
 */
#include "commands.h"

#include "base/failure.h"
#include "drawarguments.h"
#include "game/eveningtext.h"
#include "game/session.h"
#include "game/wording.h"
#include "serataoptions.h"

#include <QDateTime>

#include <cstdio>
#include <memory>

namespace {

// Written at once, not when the buffer of a pipe fills: whoever reads the
// tool's output as it goes (a script, a screen in the hall) learns of a
// number only once it is on the disk, and learns of it then.
void printNow(const QString &text)
{
    printOut(terminalSafe(text));
    std::fflush(stdout);
}

// Splits text on commas and reads each trimmed part as an int, failing at the first bad part with
// message naming option and that part. For example, "5, 12,+3" fails on "+3". An empty text gives
// one empty part, which fails too.
std::optional<QList<int>> numbersFromText(const QString &text, const char *option, QString &message)
{
    QList<int> numbers;
    for (const QString &part : text.split(u',')) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        // toInt takes a leading plus sign, so it is refused here by hand.
        if (!ok || part.trimmed().startsWith(u'+')) {
            message = QStringLiteral("%1 non valido: \"%2\"").arg(QLatin1String(option), part.trimmed());
            return std::nullopt;
        }
        numbers.append(number);
    }
    return numbers;
}

// A negative completion.row stands for no row, and then only the card id is shown. For card 17
// with row 2, the text is "17 (" followed by the ordinal of row 2 and " riga)".
QString winnerText(const game::CardWin &win)
{
    return win.completion.row >= 0 ? QStringLiteral("%1 (%2 riga)").arg(QString::number(win.cardId), game::rowOrdinal(win.completion.row))
                                   : QString::number(win.cardId);
}

// Prints every tie-break of the settlement before its awards, each on its own line and flushed at
// once. This is called only after session->add, so the draw count already includes number: the
// first number of a game prints as "Estrazione n. 1".
void printSettlement(const game::Session &session, int number, const game::Settlement &settlement)
{
    printNow(QStringLiteral("Estrazione n. %1: %2").arg(QString::number(session.game().draw().count()), QString::number(number)));
    for (const game::TieBreak &tie : settlement.tieBreaks) {
        QStringList draws;
        // tie.cards and tie.numbers pair by index, so numbers must hold at least one entry for
        // each card.
        for (qsizetype i = 0; i < tie.cards.size(); ++i)
            draws.append(QStringLiteral("cartella %1: %2").arg(QString::number(tie.cards.at(i)), QString::number(tie.numbers.at(i))));
        // A TieBreakRequest is built from the tie only to reuse its title. The line's awards come
        // from the plan, so tie.line must be a valid index into plan.lines.
        game::TieBreakRequest stake;
        stake.prize = tie.prize;
        stake.line = tie.line;
        stake.ordinal = tie.ordinal;
        stake.awards = tie.awards;
        stake.lineAwards = session.game().setup().plan.lines.at(tie.line).awards;
        stake.extraction = tie.extraction;
        stake.cards = tie.cards;
        QString winners;
        for (game::CardId winner : tie.winners)
            winners += (winners.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(winner);
        printNow(QStringLiteral("  %1: %2; %3 %4")
                     .arg(stake.title(), draws.join(QStringLiteral(", ")),
                          tie.winners.size() == 1 ? QStringLiteral("vince la") : QStringLiteral("vincono le"), winners));
    }
    for (const game::Award &award : settlement.awards) {
        QStringList winners;
        for (const game::CardWin &win : award.winners)
            winners.append(winnerText(win));
        QString text = QStringLiteral("  %1: %2 %3").arg(game::awardTitle(award, session.game().setup().plan),
                                                         winners.size() == 1 ? QStringLiteral("cartella") : QStringLiteral("cartelle"),
                                                         winners.join(QStringLiteral(", ")));
        // One award line can carry both suffixes.
        if (award.isShared())
            text += QStringLiteral(" (premio diviso)");
        if (award.byTieBreak)
            text += QStringLiteral(" (allo spareggio)");
        printNow(text);
    }
}

// The tie-breaks --spareggi gives: one number a tied card, in the order of
// the cards, taken from the front of left.
game::TieBreakSource givenTieBreaks(const std::shared_ptr<QList<int>> &left)
{
    // The lambda holds left by shared_ptr, so every call, and every copy of the source, takes from
    // the same list. With left [4, 9, 1] and a request for 2 cards, it returns [4, 9] and leaves
    // [1]. When fewer numbers are left than there are tied cards, it throws and takes nothing.
    return [left](const game::TieBreakRequest &request) {
        if (left->size() < request.cards.size()) {
            throw Failure(QStringLiteral("%1 all'estrazione n. %2: --spareggi non ha abbastanza numeri (uno per "
                                         "cartella, nell'ordine delle cartelle)")
                              .arg(request.title(), QString::number(request.extraction)));
        }
        const QList<int> drawn = left->mid(0, request.cards.size());
        left->remove(0, request.cards.size());
        return drawn;
    };
}

// How many tie-break numbers the ties of these numbers take. Which cards
// tie follows from the numbers, so they are drawn first in a copy of the
// game: a command refused for its tie-breaks leaves the evening as it was.
// Throws Failure as drawing them in the game would.
qsizetype tieNumbersTaken(game::Game game, const QList<int> &numbers, const QList<int> &tieNumbers)
{
    // The game arrives by value, so these draws never reach the evening. A shortage of tie numbers
    // throws from here, just as it would in the real draw.
    const auto left = std::make_shared<QList<int>>(tieNumbers);
    const game::TieBreakSource ties = givenTieBreaks(left);
    for (int drawn : numbers) {
        // Stops at the end of the game, as the real loop does, so both loops take the same ties.
        if (game.isOver())
            break;
        game.add(drawn, QDateTime::currentDateTime(), ties);
    }
    // Given minus left. For example, 3 numbers given with 2 used leaves 1, so 2 are taken.
    return tieNumbers.size() - left->size();
}

} // namespace

int runSerataGioca(const QString &path, const SerataOptions &options)
{
    if (!options.has("--estratti"))
        return serataUsageError(options.action, QStringLiteral("manca --estratti N,N,..."));
    // Exactly one of the two must be given: the two sides are equal when both are present or both
    // are absent.
    if (options.has("--partita") == options.has("--piano"))
        return serataUsageError(options.action, QStringLiteral("date --piano PIANO per una partita nuova, o --partita N per continuarne una"));
    if (options.has("--partita") && (options.has("--premi") || options.flag("--ripetute")))
        return serataUsageError(options.action, QStringLiteral("--premi e --ripetute valgono solo con --piano, per una partita nuova"));
    QString message;
    const std::optional<QList<int>> numbers = numbersFromText(options.value("--estratti"), "--estratti", message);
    if (!numbers)
        return serataUsageError(options.action, message);
    std::optional<QList<int>> tieNumbers;
    if (options.has("--spareggi")) {
        tieNumbers = numbersFromText(options.value("--spareggi"), "--spareggi", message);
        if (!tieNumbers)
            return serataUsageError(options.action, message);
    }
    game::Plan plan;
    std::optional<int> number;
    try {
        if (options.has("--piano")) {
            plan = game::Plan::fromText(options.value("--piano"));
            plan.repeatWins = options.flag("--ripetute");
            game::setPrizeGoods(plan, options.value("--premi"));
        } else {
            // gameNumberOption has already printed its own usage error when it returns nothing, so
            // none is printed again here.
            number = gameNumberOption(options);   // given: checked above
            if (!number)
                return exitUsage;
        }
    } catch (const Failure &failure) {
        // A bad plan text or prize list counts as a usage error, not as a failure.
        return serataUsageError(options.action, failure.message());
    }

    try {
        std::unique_ptr<game::Session> session;
        if (number) {
            // The game count is checked before resuming, so a number past the end gets its own
            // message.
            if (*number > game::GameFile::open(path).gameCount())
                throw Failure(QStringLiteral("La serata non ha la partita n. %1").arg(QString::number(*number)));
            session = game::Session::resume(path, *number);
            if (session->file().isConcluded())
                throw Failure(QStringLiteral("La partita n. %1 è conclusa: non si estraggono altri numeri").arg(QString::number(*number)));
            if (session->game().isOver())
                throw Failure(QStringLiteral("Tutti i premi della partita n. %1 sono già assegnati").arg(QString::number(*number)));
        }
        if (tieNumbers) {
            // For a new game, nextInEvening supplies the game that would start, and nothing is
            // written yet. Too few tie numbers throws, is caught below and gives exitFailure. Too
            // many gives the usage error that follows.
            const qsizetype taken = tieNumbersTaken(session ? session->game() : game::Session::nextInEvening(path, plan),
                                                    *numbers, *tieNumbers);
            if (taken < tieNumbers->size()) {
                const QString given = game::countText(tieNumbers->size(), QStringLiteral("numero"), QStringLiteral("numeri"), QString());
                return serataUsageError(
                    options.action,
                    taken == 0 ? QStringLiteral("--spareggi dà %1, ma con questi numeri estratti non c'è nessuno spareggio: "
                                                "non è registrato nulla").arg(given)
                               : QStringLiteral("--spareggi dà %1, ma gli spareggi di questi numeri estratti ne usano %2 "
                                                "(uno per cartella pari merito): non è registrato nulla")
                                     .arg(given, QString::number(taken)));
            }
        }
        // The new game is started only after the tie-break check has passed. Its plan warnings are
        // printed right after the start line.
        if (!session) {
            session = game::Session::startInEvening(path, plan);
            printNow(QStringLiteral("Partita n. %1 cominciata: %2")
                         .arg(QString::number(session->game().setup().number), session->game().setup().plan.text()));
            for (const QString &warning : planWarningLines(plan))
                printNow(warning);
        }
        // Without --spareggi the tie-breaks are drawn at random, as the
        // console does; with it, they take its numbers in order.
        const game::TieBreakSource ties = tieNumbers ? givenTieBreaks(std::make_shared<QList<int>>(*tieNumbers))
                                                     : game::TieBreakSource();
        QList<int> notDrawn;
        for (int drawn : *numbers) {
            // A game ends with its last award; the numbers written after
            // it (a whole draw's order, say) are left in the bag.
            if (session->game().isOver()) {
                // Numbers left over are still collected, so their count can be reported.
                notDrawn.append(drawn);
                continue;
            }
            const game::Settlement settlement = session->add(drawn, QDateTime::currentDateTime(), ties);
            printSettlement(*session, drawn, settlement);
        }
        // Leftover numbers are only a warning on the error stream; the command still succeeds.
        if (!notDrawn.isEmpty()) {
            printError(QStringLiteral("numerella-tool serata: ")
                       + (notDrawn.size() == 1 ? QStringLiteral("il numero dato dopo l'ultimo premio non è estratto")
                                               : QStringLiteral("i %1 numeri dati dopo l'ultimo premio non sono estratti")
                                                     .arg(QString::number(notDrawn.size()))));
        }
        const int gameNumber = session->game().setup().number;
        // The game is concluded once every prize is assigned, or earlier on --concludi. The
        // message then says either that all prizes are assigned or what was still in play.
        if (session->game().isOver() || options.flag("--concludi")) {
            session->conclude();
            printNow(QStringLiteral("Partita n. %1 conclusa: %2")
                         .arg(QString::number(gameNumber),
                              session->game().isOver() ? QStringLiteral("tutti i premi sono assegnati")
                                                       : QStringLiteral("in gioco restava: %1").arg(session->game().prizeInPlayText())));
        } else {
            printNow(QStringLiteral("Partita n. %1: %2, in gioco: %3")
                         .arg(QString::number(gameNumber),
                              game::countText(session->game().draw().count(), QStringLiteral("numero estratto"),
                                              QStringLiteral("numeri estratti"), QStringLiteral("nessun numero estratto")),
                              session->game().prizeInPlayText()));
        }
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(failure.message()));
        return exitFailure;
    }
    return exitSuccess;
}

int runSerataVerifica(const QString &path, const SerataOptions &options)
{
    if (!options.has("--cartella"))
        return serataUsageError(options.action, QStringLiteral("manca --cartella N"));
    const std::optional<game::CardId> card = game::cardIdFromText(options.value("--cartella"));
    if (!card)
        return serataUsageError(options.action, QStringLiteral("numero di cartella non valido: %1").arg(options.value("--cartella")));
    std::optional<game::Prize> prize;
    if (options.has("--premio")) {
        prize = game::prizeFromText(options.value("--premio"));
        if (!prize) {
            return serataUsageError(options.action, QStringLiteral("premio sconosciuto: \"%1\" (ambo, terno, quaterna, cinquina, tombola, tombolino)")
                                        .arg(options.value("--premio")));
        }
    }
    // When --partita is absent this gives 0, which is passed on to the size check and to resume
    // unchanged.
    const std::optional<int> chosen = gameNumberOption(options);
    if (!chosen)
        return exitUsage;
    const int number = *chosen;
    try {
        if (number > game::GameFile::open(path).gameCount())
            throw Failure(QStringLiteral("La serata non ha la partita n. %1").arg(QString::number(number)));
        const std::unique_ptr<game::Session> session = game::Session::resume(
            path, number, {},
            QStringLiteral("la cartella non si può verificare senza l'archivio con cui si è giocato; rimettetelo al suo "
                           "posto e ripetete la verifica"));
        const game::Verdict verdict = session->verify(*card, prize);
        printOut(QStringLiteral("Partita n. %1, cartella %2, premio: %3")
                     .arg(QString::number(session->game().setup().number), QString::number(*card), game::prizeKey(verdict.prize)));
        printOut(terminalSafe(verdict.text));
        // The verdict is printed first. Then a refused check gives exitUsage, a valid claim gives
        // exitSuccess and any other verdict gives exitFailure.
        if (verdict.kind == game::Verdict::Kind::Refused)
            return exitUsage;
        return verdict.isValid() ? exitSuccess : exitFailure;
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(failure.message()));
        return exitFailure;
    }
}
