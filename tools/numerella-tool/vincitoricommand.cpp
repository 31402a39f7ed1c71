/*
 * Implements the vincitori command. After the shared option parsing it either lists the cards that
 * meet one prize, via listOnePrize, or plays the whole plan and lists its awards, tie-breaks and
 * still unassigned awards, via listPlan. When --piano is given it takes precedence, and --premio
 * then only filters the plan listing. Both listings build their whole output in one string, drop
 * the trailing newline and print once. They return exitSuccess when they list at least one winner
 * or award and exitFailure otherwise. Bad arguments and any Failure give exitUsage.
 */
#include "commands.h"

#include "drawarguments.h"
#include "game/rules.h"
#include "game/storecards.h"
#include "game/wording.h"
#include "base/failure.h"

#include <algorithm>

namespace {

// The three-line synopsis shown in help and under usage errors.
QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool vincitori --estratti N,N,... (--premio PREMIO | --piano PIANO)\n"
        "                              [--ripetute] [--spareggi N,N,...]\n"
        "                              [--cartelle INTERVALLI] [--vendute INTERVALLI] [--store FILE]");
}

// Synopsis followed by the full Italian help text that --help prints.
QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Con --premio elenca le cartelle in gioco che vincono quel premio con i\n"
        "numeri estratti: quelle che lo hanno raggiunto per prime, con la riga e il\n"
        "numero che lo ha completato (più cartelle arrivate con lo stesso numero\n"
        "dividono il premio), poi quelle che lo hanno raggiunto dopo.\n"
        "Il tombolino va alle prime cartelle che completano tutti i numeri tra\n"
        "quelle che non hanno vinto una tombola: chi perde lo spareggio della\n"
        "tombola, completata con lo stesso numero, vince il tombolino con quel\n"
        "numero; una tombola divisa va a tutte le cartelle che l'hanno completata\n"
        "con quel numero, e il tombolino alle successive.\n"
        "Con --piano gioca la partita con quel piano dei premi ed elenca ogni premio\n"
        "assegnato, in ordine: le cartelle vincenti, la riga, il numero che lo ha\n"
        "completato e a quale estrazione, e gli spareggi; poi i premi non ancora\n"
        "assegnati. Con --piano e --premio elenca solo i premi di quella categoria.\n\n"
        "  --estratti N,N,...     i numeri estratti, nell'ordine di estrazione\n"
        "  --premio PREMIO        ambo, terno, quaterna, cinquina, tombola o tombolino\n"
        "  --piano PIANO          i premi in ordine, con quanti se ne danno, per\n"
        "                         esempio \"ambo, 2 terno, 3 cinquina, tombola\";\n"
        "                         \"spareggio\" dopo un premio lo assegna con uno\n"
        "                         spareggio quando più cartelle lo fanno insieme\n"
        "  --ripetute             una cartella può vincere più premi della stessa\n"
        "                         categoria, con righe diverse\n"
        "  --spareggi N,N,...     i numeri estratti negli spareggi, in ordine: per\n"
        "                         ogni spareggio uno per cartella, nell'ordine delle\n"
        "                         cartelle\n"
        "  --cartelle INTERVALLI  le cartelle in gioco, per esempio 1-600,701-720\n"
        "                         (predefinite tutte quelle dell'archivio)\n"
        "  --vendute INTERVALLI   le cartelle vendute: le altre in gioco sono\n"
        "                         annullate e non vincono\n"
        "  --store FILE           l'archivio delle cartelle (predefinito Data.prm\n"
        "                         nella cartella corrente)\n"
        "\n"
        "Codici di uscita: 0 c'è almeno un vincitore, 1 nessuno, 2 argomenti\n"
        "sbagliati o archivio illeggibile.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool vincitori --estratti 5,12,47,33,81,60 --premio ambo\n"
        "  numerella-tool vincitori --store Data.prm --estratti 5,12,47,33,81 \\\n"
        "      --premio cinquina --cartelle 1-600\n"
        "  numerella-tool vincitori --estratti 5,12,47,33,81,60 \\\n"
        "      --piano \"ambo, 2 terno spareggio, tombola\" --vendute 1-450 --spareggi 45,12");
}

// The message goes through terminalSafe before printing; returns exitUsage so the caller can
// return it directly.
int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool vincitori: ") + terminalSafe(message) + u'\n' + usageLine());
    return exitUsage;
}

// "completata" agrees with the row, or with the card for a full card.
QString winLine(const game::CardWin &win)
{
    // A negative completion row marks a full-card win, which names no row.
    const QString where = win.completion.row >= 0
                              ? QStringLiteral(", %1 riga").arg(game::rowOrdinal(win.completion.row))
                              : QString();
    // Example output: "  cartella 27, <ordinal> riga, completata con <number with article>
    // (estrazione n. 5)".
    return QStringLiteral("  cartella %1%2, completata con %3 (estrazione n. %4)")
        .arg(QString::number(win.cardId), where,
             game::numberWithArticle(win.completion.number), QString::number(win.completion.extraction));
}

// A count of zero gives "nessuna cartella" instead of a number.
QString cardsCount(qsizetype count)
{
    return game::countText(count, QStringLiteral("cartella"), QStringLiteral("cartelle"), QStringLiteral("nessuna cartella"));
}

// One prize, the cards that met it first and those after.
int listOnePrize(const DrawArguments &options, game::Prize prize)
{
    // Played with every prize, ties shared, for the tombola's winners that
    // the tombolino passes over.
    const game::Game played = [&options] {
        // Works on a copy so the caller's options keep their tie-break numbers.
        DrawArguments shared = options;
        shared.tieBreakNumbers.reset();
        return playedGame(shared);
    }();
    const game::CardTable &cards = played.cards();
    // The extraction position of each drawn number, which completionOf uses to date each win.
    const game::Extractions at = game::extractionsOf(options.draw);
    const QList<game::Award> &awards = played.awards();
    // The position of the first tombolino award. If there is none, find_if returns the end
    // iterator and the value is awards.size().
    const qsizetype beforeTombolino =
        std::find_if(awards.cbegin(), awards.cend(),
                     [](const game::Award &award) { return award.prize == game::Prize::Tombolino; })
        - awards.cbegin();
    QList<game::CardWin> reached;
    // Every card meeting the prize on the drawn numbers, filtered below by whether it may win at
    // all.
    for (int index : game::cardsMeeting(cards, prize, options.draw.mask())) {
        const game::CardId id = cards.id(index);
        // Tombolino eligibility is left to the played game, given the awards before it. Other
        // prizes only exclude void cards and cards with a bad cell.
        const bool mayWin = prize == game::Prize::Tombolino ? played.mayWinFullCard(id, beforeTombolino)
                                                            : !played.isVoid(id) && !cards.badCell(index);
        if (mayWin)
            reached.append({id, game::completionOf(cards.rows(index), prize, options.draw, at)});
    }
    // Earliest extraction first, then card id. For example, card 12 at extraction 7, card 5 at 9
    // and card 3 at 7 sort as 3, 12, 5.
    std::sort(reached.begin(), reached.end(), [](const game::CardWin &a, const game::CardWin &b) {
        return a.completion.extraction != b.completion.extraction ? a.completion.extraction < b.completion.extraction
                                                                  : a.cardId < b.cardId;
    });
    QString text;
    // The warning about unplayable cards comes first and is kept even when no card reaches the
    // prize.
    const QList<game::CardId> unplayable = played.unplayableCards();
    if (!unplayable.isEmpty()) {
        text += QStringLiteral("Attenzione: %1 in gioco non si possono verificare (una casella non è un numero da 1 "
                               "a 90) e non vincono: %2\n")
                    .arg(cardsCount(unplayable.size()), game::cardListText(unplayable));
    }
    // No eligible card reached the prize: one line, then exitFailure.
    if (reached.isEmpty()) {
        printOut(text + QStringLiteral("%1: nessuna cartella in gioco l'ha %2 con %3")
                            .arg(game::prizeName(prize), game::agreeing(prize, QStringLiteral("raggiunt")),
                                 game::countText(options.draw.count(), QStringLiteral("numero estratto"),
                                                 QStringLiteral("numeri estratti"), QStringLiteral("nessun numero estratto"))));
        return exitFailure;
    }
    // The sorted list puts the earliest extraction first, and later marks the first win after it.
    // In the example above first is 7, cards 3 and 12 share the prize and card 5 is listed as
    // reaching it later.
    const int first = reached.first().completion.extraction;
    const auto later = std::find_if(reached.cbegin(), reached.cend(),
                                    [first](const game::CardWin &win) { return win.completion.extraction > first; });
    const qsizetype winners = later - reached.cbegin();
    text += QStringLiteral("%1: %2 con %3 (estrazione n. %4) da %5\n")
                .arg(game::prizeName(prize), game::agreeing(prize, QStringLiteral("vint")),
                     game::numberWithArticle(reached.first().completion.number), QString::number(first),
                     winners == 1 ? QStringLiteral("una cartella")
                                  : QStringLiteral("%1 (premio diviso)").arg(cardsCount(winners)));
    // The cards that share the prize, one line each.
    for (auto win = reached.cbegin(); win != later; ++win)
        text += winLine(*win) + u'\n';
    if (later != reached.cend()) {
        const qsizetype after = reached.cend() - later;
        text += QStringLiteral("%1 %2 dopo %3:\n")
                    .arg(after == 1 ? QStringLiteral("L'ha") : QStringLiteral("L'hanno"),
                         game::agreeing(prize, QStringLiteral("raggiunt")), cardsCount(after));
        for (auto win = later; win != reached.cend(); ++win)
            text += winLine(*win) + u'\n';
    }
    // The text always ends with a newline here, since the header line was appended.
    text.chop(1);
    printOut(text);
    return exitSuccess;
}

// Every award of the plan, in the order made.
int listPlan(const DrawArguments &options)
{
    // Unlike listOnePrize, this plays with the tie-break numbers as given.
    const game::Game played = playedGame(options);
    const game::Plan &plan = played.setup().plan;
    QString text = QStringLiteral("Piano dei premi: %1%2\n")
                       .arg(plan.text(), plan.repeatWins ? QStringLiteral(" (vincite ripetute)") : QString());
    // The plan's warning lines go under the plan header, one per line.
    for (const QString &warning : planWarningLines(plan))
        text += warning + u'\n';
    const QList<game::CardId> unplayable = played.unplayableCards();
    if (!unplayable.isEmpty()) {
        text += QStringLiteral("Attenzione: %1 in gioco non si possono verificare (una casella non è un numero da 1 "
                               "a 90) e non vincono: %2\n")
                    .arg(cardsCount(unplayable.size()), game::cardListText(unplayable));
    }
    // Counts only awards that pass the --premio filter, so a plan whose awards are all of other
    // categories exits with exitFailure.
    int listed = 0;
    for (const game::Award &award : played.awards()) {
        if (options.prize && award.prize != *options.prize)
            continue;
        ++listed;
        // A shared award shows its card count; otherwise it notes whether a tie-break decided the
        // single winner.
        const QString how = award.isShared()
                                ? QStringLiteral("%1 (premio diviso)").arg(cardsCount(award.winners.size()))
                                : award.byTieBreak ? QStringLiteral("una cartella, allo spareggio")
                                                   : QStringLiteral("una cartella");
        text += QStringLiteral("%1: %2 con %3 (estrazione n. %4) da %5\n")
                    .arg(game::awardTitle(award, plan),
                         award.count > 1 ? game::agreeingPlural(award.prize, QStringLiteral("vint"))
                                         : game::agreeing(award.prize, QStringLiteral("vint")),
                         game::numberWithArticle(award.number), QString::number(award.extraction), how);
        for (const game::CardWin &win : award.winners)
            text += winLine(win) + u'\n';
    }
    // Each tie-break lists every card with the number drawn for it; cards and numbers are paired
    // by index.
    for (const game::TieBreak &tie : played.tieBreaks()) {
        if (options.prize && tie.prize != *options.prize)
            continue;
        QStringList draws;
        for (qsizetype i = 0; i < tie.cards.size(); ++i)
            draws.append(QStringLiteral("cartella %1: %2").arg(QString::number(tie.cards.at(i)), QString::number(tie.numbers.at(i))));
        // The request is filled in only to produce its title, using the award count of the plan
        // line the tie-break belongs to.
        game::TieBreakRequest request;
        request.prize = tie.prize;
        request.ordinal = tie.ordinal;
        request.lineAwards = plan.lines.at(tie.line).awards;
        request.cards = tie.cards;
        text += QStringLiteral("%1 (estrazione n. %2): %3\n")
                    .arg(request.title(), QString::number(tie.extraction), draws.join(QStringLiteral(", ")));
    }
    for (qsizetype line = 0; line < plan.lines.size(); ++line) {
        const game::PlanLine &planLine = plan.lines.at(line);
        if (options.prize && planLine.prize != *options.prize)
            continue;
        // Lists each award not yet made. For example, a line of 3 awards with 1 made lists
        // ordinals 2 and 3.
        for (int ordinal = played.awardsMade(int(line)) + 1; ordinal <= planLine.awards; ++ordinal) {
            text += QStringLiteral("%1: non ancora %2\n")
                        .arg(game::awardTitle(planLine.prize, ordinal, planLine.awards),
                             game::agreeing(planLine.prize, QStringLiteral("assegnat")));
        }
    }
    // The plan header line guarantees a trailing newline to drop.
    text.chop(1);
    printOut(text);
    return listed > 0 ? exitSuccess : exitFailure;
}

} // namespace

int runVincitoriCommand(const QStringList &arguments)
{
    DrawArguments options;
    const QStringList allowed = {QStringLiteral("--store"),   QStringLiteral("--estratti"), QStringLiteral("--premio"),
                                 QStringLiteral("--cartelle"), QStringLiteral("--vendute"), QStringLiteral("--piano"),
                                 QStringLiteral("--ripetute"), QStringLiteral("--spareggi")};
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--help" || arguments.at(i) == u"-h") {
            printOut(help());
            return exitSuccess;
        }
        QString message;
        if (!readDrawOption(arguments, i, allowed, options, message))
            return usageError(message);
    }
    if (!options.given.contains(QStringLiteral("--estratti")))
        return usageError(QStringLiteral("manca --estratti N,N,..."));
    // One of --premio or --piano is required; both together are allowed.
    if (!options.prize && !options.plan)
        return usageError(QStringLiteral("manca --premio PREMIO o --piano PIANO"));

    try {
        // With both options given, the plan listing runs and --premio only filters it.
        return options.plan ? listPlan(options) : listOnePrize(options, *options.prize);
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool vincitori: ") + terminalSafe(failure.message()));
        // Failures exit with exitUsage, which the help lists for an unreadable store.
        return exitUsage;
    }
}
