/*
 * Plays one game of tombola and judges claims against it. Each number is added to the draw. settle
 * then walks the plan's lines in order, finds the cards that meet the prize in play earliest, and
 * records awards, breaking ties with numbers when a line's rule asks for it. Awards and tie breaks
 * are appended in the order they are made, each tagged with its extraction, so undo can take back
 * exactly those of the last number. verify and judge only read that record, to tell a claimant
 * whether a card won and, if not, why.
 */
#include "game/game.h"

#include "base/failure.h"
#include "game/wording.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace game {

namespace {

// Who has won a row prize so far, for the rule of repeated awards: table
// index -> rows that won the category.
QHash<int, unsigned> rowsWonOf(const QList<Award> &awards, const CardTable &cards, Prize prize)
{
    // Bit r of a card's mask is set when its row r won an award of this prize; a card whose rows
    // won in different awards gets all those bits.
    QHash<int, unsigned> result;
    for (const Award &award : awards) {
        if (award.prize != prize)
            continue;
        for (const CardWin &win : award.winners)
            result[cards.indexOf(win.cardId)] |= 1u << win.completion.row;
    }
    return result;
}

// "cartella 5", "cartelle 5, 9 e 12".
QString cardsNoun(const QList<CardId> &cards)
{
    // One card gives the singular noun with its id; more use cardListText for the list.
    return cards.size() == 1 ? QStringLiteral("cartella %1").arg(QString::number(cards.first()))
                             : QStringLiteral("cartelle %1").arg(cardListText(cards));
}

// "la cartella 5", "le cartelle 5, 9 e 12".
QString cardsWord(const QList<CardId> &cards)
{
    return (cards.size() == 1 ? QStringLiteral("la ") : QStringLiteral("le ")) + cardsNoun(cards);
}

QList<CardId> idsOf(const QList<CardWin> &wins)
{
    QList<CardId> ids;
    for (const CardWin &win : wins)
        ids.append(win.cardId);
    return ids;
}

// "dalla cartella 142", "dalle cartelle 142 e 300".
QString byCards(const QList<CardId> &cards)
{
    return cards.size() == 1 ? QStringLiteral("dalla cartella %1").arg(QString::number(cards.first()))
                             : QStringLiteral("dalle cartelle %1").arg(cardListText(cards));
}

} // namespace

QString awardTitle(const Award &award, const Plan &plan)
{
    // lineAwards falls back to 1 when award.line is outside the plan.
    const int lineAwards = award.line >= 0 && award.line < plan.lines.size() ? plan.lines.at(award.line).awards : 1;
    if (award.count == 1)
        return awardTitle(award.prize, award.ordinal, lineAwards);
    QStringList words;
    // A shared award of count 2 from ordinal 3 lists the third and fourth ordinal words, then the
    // prize key.
    for (int i = 0; i < award.count; ++i)
        words.append(ordinalWord(award.ordinal + i, isFeminine(award.prize)));
    return capitalised(listText(words)) + u' ' + prizeKey(award.prize);
}

QString awardOrdinals(const Award &award)
{
    QStringList words;
    for (int i = 0; i < award.count; ++i)
        words.append(ordinalWithArticle(award.ordinal + i, isFeminine(award.prize)));
    return listText(words);
}

QString prizeInPlayText(const PlanLine &line, int made)
{
    if (line.awards == 1)
        return prizeName(line.prize);
    // made + 1 is the ordinal of the award now in play, shown against the line's total.
    return QStringLiteral("%1, %2 di %3")
        .arg(prizeName(line.prize), ordinalWithArticle(made + 1, isFeminine(line.prize)), QString::number(line.awards));
}

QString TieBreakRequest::title() const
{
    const QString award = lineAwards > 1 ? ordinalWithArticle(ordinal, isFeminine(prize)) + u' ' + prizeKey(prize)
                                         : prizeWithArticle(prize);
    return QStringLiteral("Spareggio per %1 tra %2").arg(award, cardsWord(cards));
}

QList<int> systemTieBreak(const TieBreakRequest &request)
{
    // The first cards.size() of a shuffled bag of 1..highest.
    QList<int> bag(request.highest);
    std::iota(bag.begin(), bag.end(), 1);
    QList<int> numbers;
    for (qsizetype i = 0; i < request.cards.size(); ++i) {
        // Partial Fisher-Yates: each step swaps a uniformly chosen entry from the part not yet
        // taken into place i, so the numbers are distinct and lie in 1..highest. This needs
        // highest at least cards.size(), which awardGroup ensures.
        const quint32 pick = Draw::systemUniformBelow(quint32(bag.size() - i));
        std::swap(bag[i], bag[i + qsizetype(pick)]);
        numbers.append(bag.at(i));
    }
    return numbers;
}

TieBreakSource recordedTieBreaks(const QList<TieBreak> &recorded)
{
    // The recorded list is captured in the returned source. A request matches only by the same
    // extraction, line and ordinal and the same cards in the same order; with no match it throws,
    // and Game::add then rolls the number back.
    return [recorded](const TieBreakRequest &request) {
        for (const TieBreak &tie : recorded) {
            if (tie.extraction == request.extraction && tie.line == request.line && tie.ordinal == request.ordinal
                && tie.cards == request.cards) {
                return tie.numbers;
            }
        }
        throw Failure(QStringLiteral("manca lo spareggio dell'estrazione n. %1 tra %2")
                          .arg(QString::number(request.extraction), cardsWord(request.cards)));
    };
}

Game::Game(GameSetup setup, CardTable cards)
    : m_setup(std::move(setup)), m_cards(std::move(cards)), m_excluded(size_t(m_cards.size()), false)
{
    // A plan that fails check stops construction before any card is marked.
    m_setup.plan.check();
    for (int index = 0; index < m_cards.size(); ++index) {
        const CardId id = m_cards.id(index);
        // A card is left out of play when it is not among the setup's cards, is void (printed but
        // not sold once sales are closed), or has a cell that could not be read.
        m_excluded[size_t(index)] = !m_setup.cards.contains(id) || isVoid(id) || m_cards.badCell(index).has_value();
    }
}

Settlement Game::add(int number, const QDateTime &time, const TieBreakSource &tieBreaks)
{
    // The number goes into the draw first, so settle sees it. On any exception the awards, the tie
    // breaks and the number are taken back to what they were before the call, and the exception
    // goes on.
    m_draw.add(number, time);
    const qsizetype awards = m_awards.size();
    const qsizetype ties = m_tieBreaks.size();
    try {
        return settle(tieBreaks);
    } catch (...) {
        m_awards.resize(awards);
        m_tieBreaks.resize(ties);
        m_draw.undo();
        throw;
    }
}

Withdrawal Game::undo()
{
    Withdrawal withdrawal;
    // The count before undo is the extraction of the number being withdrawn. Its awards and tie
    // breaks sit at the ends of the lists, since each is appended when its number settles; prepend
    // keeps their order.
    withdrawal.extraction = m_draw.count();
    withdrawal.number = m_draw.undo();
    while (!m_awards.isEmpty() && m_awards.last().extraction == withdrawal.extraction)
        withdrawal.awards.prepend(m_awards.takeLast());
    while (!m_tieBreaks.isEmpty() && m_tieBreaks.last().extraction == withdrawal.extraction)
        withdrawal.tieBreaks.prepend(m_tieBreaks.takeLast());
    return withdrawal;
}

int Game::awardsMade(int line) const
{
    int made = 0;
    for (const Award &award : m_awards) {
        if (award.line == line)
            made += award.count;
    }
    return made;
}

int Game::lineInPlay() const
{
    // The first line with awards still to give. When every line is given it returns -1, which ends
    // settle's loop and makes currentPrize empty.
    for (qsizetype line = 0; line < m_setup.plan.lines.size(); ++line) {
        if (awardsMade(int(line)) < m_setup.plan.lines.at(line).awards)
            return int(line);
    }
    return -1;
}

std::optional<Prize> Game::currentPrize() const
{
    const int line = lineInPlay();
    return line < 0 ? std::nullopt : std::optional(m_setup.plan.lines.at(line).prize);
}

QString Game::prizeInPlayText() const
{
    const int line = lineInPlay();
    return line < 0 ? QString() : game::prizeInPlayText(m_setup.plan.lines.at(line), awardsMade(line));
}

QList<Award> Game::lastAwards() const
{
    QList<Award> last;
    // Walks back from the latest award while it belongs to the last extraction, so only awards
    // made by the last number drawn are collected, in the order they were made.
    for (auto award = m_awards.crbegin(); award != m_awards.crend() && award->extraction == m_draw.count()
                                          && m_draw.count() > 0;
         ++award) {
        last.prepend(*award);
    }
    return last;
}

std::optional<Prize> Game::claimablePrize() const
{
    const QList<Award> last = lastAwards();
    // The prize just awarded comes first, then the line in play, and once all lines are given the
    // last line's prize. The result is empty only for an empty plan.
    if (!last.isEmpty())
        return last.last().prize;
    if (const std::optional<Prize> current = currentPrize())
        return current;
    if (m_setup.plan.lines.isEmpty())
        return std::nullopt;
    return m_setup.plan.lines.last().prize;
}

bool Game::mayWinFullCard(CardId cardId, qsizetype before) const
{
    const int index = m_cards.indexOf(cardId);
    if (index < 0 || m_excluded[size_t(index)])
        return false;
    // Only the first `before` awards are looked at. A card that has won a full-card prize cannot
    // win another, and a card that is excluded wins none.
    for (qsizetype i = 0; i < before && i < m_awards.size(); ++i) {
        const Award &award = m_awards.at(i);
        if (isFullCard(award.prize) && std::any_of(award.winners.cbegin(), award.winners.cend(),
                                                   [cardId](const CardWin &win) { return win.cardId == cardId; })) {
            return false;
        }
    }
    return true;
}

bool Game::isVoid(CardId cardId) const
{
    // A card is void only once sold is set: printed for the game but not sold. A card not printed
    // for it is out of play, not void.
    return m_setup.sold && m_setup.cards.contains(cardId) && !m_setup.sold->contains(cardId);
}

QList<CardId> Game::unplayableCards() const
{
    QList<CardId> cards;
    for (int index = 0; index < m_cards.size(); ++index) {
        // Cards in play and not void that have a bad cell, sorted by id.
        if (m_cards.badCell(index) && m_setup.cards.contains(m_cards.id(index)) && !isVoid(m_cards.id(index)))
            cards.append(m_cards.id(index));
    }
    std::sort(cards.begin(), cards.end());
    return cards;
}

Settlement Game::settle(const TieBreakSource &source)
{
    Settlement out;
    // The line in play before this number was met by no card that could
    // win it, so only cards holding this number can meet it now. A line
    // that comes into play on this number may be met already by any card.
    bool fresh = true;
    // After the first pass fresh turns false. A line that comes into play on this same number is
    // then searched among all cards meeting it, earliest completion first: a number that gives the
    // last ambo may also complete a terno a card already held.
    for (int line = lineInPlay(); line >= 0; line = lineInPlay(), fresh = false) {
        int left = m_setup.plan.lines.at(line).awards - awardsMade(line);
        while (left > 0) {
            const QList<CardWin> group = nextGroup(line, fresh);
            if (group.isEmpty())
                break;
            // With fresh, every card reaching the prize on this number is in the one group, so the
            // line takes no second group. Otherwise the loop goes on to the next-earliest group
            // while awards are left.
            left -= awardGroup(line, left, group, source, out);
            if (fresh)
                break;
        }
        // Awards still left mean the line stays in play, so later lines are not looked at for this
        // number.
        if (left > 0)
            break;
    }
    return out;
}

QList<CardWin> Game::nextGroup(int line, bool fresh) const
{
    const Prize prize = m_setup.plan.lines.at(line).prize;
    // For a row prize, a card that has won keeps only its other rows when the plan allows repeat
    // wins, and none otherwise.
    const QHash<int, unsigned> rowsWon = isRowPrize(prize) ? rowsWonOf(m_awards, m_cards, prize) : QHash<int, unsigned>();
    const auto allowed = [&](int index) -> unsigned {
        if (isFullCard(prize))
            return mayWinFullCard(m_cards.id(index), m_awards.size()) ? allRows : 0;
        if (m_excluded[size_t(index)])
            return 0;
        const auto won = rowsWon.constFind(index);
        if (won == rowsWon.cend())
            return allRows;
        return m_setup.plan.repeatWins ? allRows & ~*won : 0;
    };

    QList<CardWin> group;
    const int number = m_draw.last();
    if (fresh) {
        for (int index : cardsReaching(m_cards, prize, m_draw.mask(), number)) {
            const unsigned rows = allowed(index);
            if (!rows)
                continue;
            int row = -1;
            if (isRowPrize(prize)) {
                const NumberMask *cardRows = m_cards.rows(index);
                // The row holding the new number is the one it completed. If that row has already
                // won, the card is skipped.
                row = cardRows[0].contains(number) ? 0 : cardRows[1].contains(number) ? 1 : 2;
                if (!(rows >> row & 1))
                    continue;
            }
            group.append(CardWin{m_cards.id(index), Completion{m_draw.count(), row, number}});
        }
    } else {
        // Only the cards whose completion has the earliest extraction are kept. Say card A meets
        // the prize at extraction 12 and is collected, with first 12; card B then meets it at 9,
        // the group is cleared and becomes {B}, with first 9.
        const Extractions at = extractionsOf(m_draw);
        int first = 0;
        for (int index : cardsMeeting(m_cards, prize, m_draw.mask())) {
            const unsigned rows = allowed(index);
            if (!rows)
                continue;
            const Completion completion = completionOf(m_cards.rows(index), prize, m_draw, at, rows);
            if (!completion.isMet() || (first && completion.extraction > first))
                continue;
            if (completion.extraction < first)
                group.clear();
            first = completion.extraction;
            group.append({m_cards.id(index), completion});
        }
    }
    // Sorted by card id, so ordinals and the card order of a tie break follow the ids.
    std::sort(group.begin(), group.end(), [](const CardWin &a, const CardWin &b) { return a.cardId < b.cardId; });
    return group;
}

int Game::awardGroup(int line, int left, QList<CardWin> group, const TieBreakSource &source, Settlement &out)
{
    const PlanLine &planLine = m_setup.plan.lines.at(line);
    const int made = awardsMade(line);
    Award award;
    award.line = line;
    award.prize = planLine.prize;
    award.extraction = m_draw.count();
    award.number = m_draw.last();
    const auto give = [&](Award made) {
        m_awards.append(made);
        out.awards.append(made);
    };

    // With enough awards left, each card gets its own award, with ordinals in card-id order: 2
    // left after 1 made, cards 5 and 9, gives card 5 ordinal 2 and card 9 ordinal 3.
    if (group.size() <= left) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            award.ordinal = made + int(i) + 1;
            award.winners = {group.at(i)};
            give(award);
        }
        return int(group.size());
    }
    // Shared ties give one award of count left, with every card of the group among its winners.
    if (planLine.ties == TieRule::Shared) {
        award.ordinal = made + 1;
        award.count = left;
        award.winners = group;
        give(award);
        return left;
    }

    TieBreakRequest request;
    request.prize = planLine.prize;
    request.line = line;
    request.ordinal = made + 1;
    request.awards = left;
    request.lineAwards = planLine.awards;
    request.extraction = m_draw.count();
    request.number = m_draw.last();
    request.cards = idsOf(group);
    // highest is at least the group size, so every card can get a distinct number.
    request.highest = std::max(highestNumber, int(group.size()));
    const QList<int> numbers = source ? source(request) : systemTieBreak(request);
    // Numbers from a source are checked: one per card, each within 1..highest, none twice. A
    // Failure here reaches add, which rolls the number back.
    if (numbers.size() != group.size()) {
        throw Failure(QStringLiteral("Spareggio non valido: servono %1 numeri, uno per cartella, non %2")
                          .arg(QString::number(group.size()), QString::number(numbers.size())));
    }
    QSet<int> seen;
    for (int number : numbers) {
        if (number < 1 || number > request.highest || seen.contains(number)) {
            throw Failure(QStringLiteral("Spareggio non valido: i numeri vanno da 1 a %1, ognuno una volta sola")
                              .arg(QString::number(request.highest)));
        }
        seen.insert(number);
    }
    QList<int> ranking(group.size());
    std::iota(ranking.begin(), ranking.end(), 0);
    // The highest number wins. ranking holds group indices by falling number: cards 5, 9 and 12
    // with 40, 77 and 3, and one award left, give ranking 1, 0, 2, so card 9 wins.
    std::sort(ranking.begin(), ranking.end(), [&numbers](int a, int b) { return numbers.at(a) > numbers.at(b); });

    TieBreak tie;
    tie.extraction = request.extraction;
    tie.line = line;
    tie.ordinal = request.ordinal;
    tie.awards = left;
    tie.prize = planLine.prize;
    tie.cards = request.cards;
    tie.numbers = numbers;
    for (int i = 0; i < left; ++i)
        tie.winners.append(group.at(ranking.at(i)).cardId);
    // The numbers of every card are kept, the losers' too, so judge can tell a losing card what it
    // drew.
    m_tieBreaks.append(tie);
    out.tieBreaks.append(tie);

    award.byTieBreak = true;
    // The top left cards of the ranking get one award each, marked byTieBreak.
    for (int i = 0; i < left; ++i) {
        award.ordinal = made + i + 1;
        award.winners = {group.at(ranking.at(i))};
        give(award);
    }
    return left;
}

QString Game::goneText(int line) const
{
    const PlanLine &planLine = m_setup.plan.lines.at(line);
    const Prize prize = planLine.prize;
    QStringList parts;
    for (const Award &award : m_awards) {
        if (award.line != line)
            continue;
        const QString who = QStringLiteral("%1 all'estrazione n. %2")
                                .arg(byCards(idsOf(award.winners)), QString::number(award.extraction));
        // With a single award on the line only the winners and the extraction are named; with
        // several, each part starts with its ordinals.
        parts.append(planLine.awards == 1 ? who : QStringLiteral("%1 %2").arg(awardOrdinals(award), who));
    }
    if (planLine.awards == 1) {
        return QStringLiteral("Non valida: %1 è già %2 %3 %4")
            .arg(prizeWithArticle(prize), agreeing(prize, QStringLiteral("stat")),
                 agreeing(prize, QStringLiteral("vint")), parts.join(QString()));
    }
    return QStringLiteral("Non valida: %1 sono già %2 %3: %4")
        .arg(prizeCountWithArticle(prize, planLine.awards), agreeingPlural(prize, QStringLiteral("stat")),
             agreeingPlural(prize, QStringLiteral("vint")), parts.join(QStringLiteral("; ")));
}

Verdict Game::verify(CardId cardId, std::optional<Prize> asked, const QString &storeSha256) const
{
    // With no prize named the claimable one is judged, or Tombola for an empty plan.
    const Prize prize = asked ? *asked : claimablePrize().value_or(Prize::Tombola);
    // Checked in order: the store's hash, the card being in play, the card being in the store, its
    // cells being readable. The first check that fails refuses with its reason before anything is
    // judged.
    if (storeSha256 != m_setup.storeSha256) {
        return refusal(cardId, prize,
                       QStringLiteral("Verifica impossibile: l'archivio delle cartelle è cambiato dall'inizio della partita"));
    }
    if (!m_setup.cards.contains(cardId)) {
        return refusal(cardId, prize, QStringLiteral("La cartella %1 non è in gioco (in gioco: %2)")
                                          .arg(QString::number(cardId), m_setup.cards.text()));
    }
    const int index = m_cards.indexOf(cardId);
    if (index < 0) {
        return refusal(cardId, prize, QStringLiteral("La cartella %1 non è nell'archivio delle cartelle")
                                          .arg(QString::number(cardId)));
    }
    if (const std::optional<BadCell> bad = m_cards.badCell(index)) {
        return refusal(cardId, prize,
                       QStringLiteral("Verifica impossibile: la cartella %1 ha sulla %2 riga una casella con "
                                      "\"%3\", che non è un numero da 1 a 90")
                           .arg(QString::number(cardId), rowOrdinal(bad->cell / cellsPerRow), bad->text));
    }

    return asked ? judge(cardId, index, *asked) : judgeClaimable(cardId, index);
}

Verdict Game::judgeClaimable(CardId cardId, int index) const
{
    QList<Prize> claimable;
    // Claimable are the prizes awarded on the last number, each once, in the order they were made,
    // and then the line in play.
    for (const Award &award : lastAwards()) {
        if (!claimable.contains(award.prize))
            claimable.append(award.prize);
    }
    const std::optional<Prize> inPlay = currentPrize();
    // A void card wins nothing, whatever is claimable: that alone is its verdict.
    if (isVoid(cardId))
        return judge(cardId, index, inPlay.value_or(claimablePrize().value_or(Prize::Tombola)));
    if (inPlay && !claimable.contains(*inPlay))
        claimable.append(*inPlay);
    // Every award made and none by the last number: the claim is of the last prize, as late as it may be.
    if (claimable.isEmpty())
        claimable.append(claimablePrize().value_or(Prize::Tombola));

    Verdict result;
    QStringList won;
    // Every valid verdict is merged: the first becomes the result, and each later one adds its
    // prize and award indices; the texts are joined.
    for (Prize prize : claimable) {
        const Verdict verdict = judge(cardId, index, prize);
        if (!verdict.isValid())
            continue;
        if (won.isEmpty()) {
            result = verdict;
        } else {
            result.prizes.append(prize);
            result.awards.append(verdict.awards);
        }
        won.append(verdict.text);
    }
    if (!won.isEmpty()) {
        // The award indices are sorted, so they follow the order in which the awards were made.
        std::sort(result.awards.begin(), result.awards.end());
        result.text = won.join(QStringLiteral("; "));
        return result;
    }

    const QString last = lastWonText();
    // With no line in play every award has been given. The card is judged for the first claimable
    // prize, and the last win is named in place of the plain reason.
    if (!inPlay) {
        result = judge(cardId, index, claimable.first());
        if (!last.isEmpty())
            result.text = QStringLiteral("Non valida: ") + last;
        return result;
    }
    result = judge(cardId, index, *inPlay);
    const QString plain = QStringLiteral("Non valida: ");
    // The prize is named, as the claim did not name it.
    if (result.text.startsWith(plain))
        result.text = QStringLiteral("Non valida per %1: %2").arg(prizeWithArticle(*inPlay), result.text.sliced(plain.size()));
    if (!last.isEmpty())
        result.text += QStringLiteral("; ") + last;
    return result;
}

QString Game::lastWonText() const
{
    if (m_awards.isEmpty())
        return {};
    // The latest award. With count above 1 the plural sentence lists its ordinals.
    const Award &award = m_awards.last();
    const QString by = QStringLiteral("%1 all'estrazione n. %2").arg(byCards(idsOf(award.winners)), QString::number(award.extraction));
    if (award.count > 1) {
        return QStringLiteral("gli ultimi premi, %1 %2, sono stati vinti %3")
            .arg(awardOrdinals(award), prizeKey(award.prize), by);
    }
    // award.line indexes the plan here with no bounds check, unlike awardTitle.
    const int lineAwards = m_setup.plan.lines.at(award.line).awards;
    const QString name = lineAwards == 1 ? prizeWithArticle(award.prize)
                                         : ordinalWithArticle(award.ordinal, isFeminine(award.prize)) + u' '
                                               + prizeKey(award.prize);
    return QStringLiteral("l'ultimo premio, %1, è stato vinto %2").arg(name, by);
}

Verdict Game::judge(CardId cardId, int index, Prize prize) const
{
    // cardVerdict says what the card shows against the draw; the checks below may replace its kind
    // and text.
    Verdict verdict = cardVerdict(cardId, m_cards.rows(index), prize, m_draw);
    const auto notValid = [&verdict](const QString &text) {
        verdict.kind = Verdict::Kind::NotValid;
        verdict.text = text;
        return verdict;
    };
    if (isVoid(cardId))
        return notValid(QStringLiteral("Non valida: cartella non venduta (annullata alla chiusura delle vendite)"));
    const int line = m_setup.plan.lineOf(prize);
    if (line < 0)
        return notValid(QStringLiteral("Non valida: %1 non è tra i premi di questa partita").arg(prizeWithArticle(prize)));

    // Awards of this category the card won, each named.
    QStringList won;
    // Every award of this prize that the card is among is named. Its index goes into
    // verdict.awards, and the completion of the last award found stays.
    for (qsizetype i = 0; i < m_awards.size(); ++i) {
        const Award &award = m_awards.at(i);
        if (award.prize != prize)
            continue;
        const auto win = std::find_if(award.winners.cbegin(), award.winners.cend(),
                                      [cardId](const CardWin &w) { return w.cardId == cardId; });
        if (win == award.winners.cend())
            continue;
        verdict.awards.append(int(i));
        verdict.completion = win->completion;
        QString text = validText(award.count == 1 ? awardTitle(award, m_setup.plan) : prizeName(prize), prize,
                                 win->completion);
        if (award.count > 1) {
            text += QStringLiteral(": %1 %2 sono %3 tra %4")
                        .arg(awardOrdinals(award), prizeKey(prize),
                             isFeminine(prize) ? QStringLiteral("divise") : QStringLiteral("divisi"),
                             cardsWord(idsOf(award.winners)));
        } else if (award.isShared()) {
            QList<CardId> others = idsOf(award.winners);
            others.removeOne(cardId);
            text += QStringLiteral(", %1 con %2").arg(agreeing(prize, QStringLiteral("divis")), cardsWord(others));
        }
        if (award.byTieBreak) {
            const auto tie = std::find_if(m_tieBreaks.cbegin(), m_tieBreaks.cend(), [&award](const TieBreak &t) {
                // The tie break is found by extraction and line, and the card's own number in it
                // is shown.
                return t.extraction == award.extraction && t.line == award.line;
            });
            if (tie != m_tieBreaks.cend()) {
                text += QStringLiteral(", %1 allo spareggio con %2")
                            .arg(agreeing(prize, QStringLiteral("vint")),
                                 numberWithArticle(tie->numbers.at(tie->cards.indexOf(cardId))));
            }
        }
        won.append(text);
    }
    if (!won.isEmpty()) {
        verdict.kind = Verdict::Kind::Valid;
        verdict.prizes = {prize};
        verdict.text = won.join(QStringLiteral("; "));
        return verdict;
    }

    // A card that has made tombola is refused the tombolino, with the number and extraction of its
    // tombola.
    if (prize == Prize::Tombolino) {
        for (const Award &award : m_awards) {
            if (award.prize != Prize::Tombola)
                continue;
            for (const CardWin &win : award.winners) {
                if (win.cardId == cardId) {
                    return notValid(QStringLiteral("Non valida per il tombolino: questa cartella ha fatto tombola con %1 (estrazione n. %2)")
                                        .arg(numberWithArticle(win.completion.number), QString::number(win.completion.extraction)));
                }
            }
        }
    }
    const int inPlay = lineInPlay();
    // A later line with no awards yet is not in play. One already awarded on the same number as an
    // earlier line is judged as usual.
    if (inPlay >= 0 && line > inPlay && awardsMade(line) == 0) {
        const QString notYet = QStringLiteral("%1 non è ancora in gioco: si gioca %2")
                                   .arg(prizeWithArticle(prize), prizeWithArticle(m_setup.plan.lines.at(inPlay).prize));
        // What the card lacks says more than the order of play, when it lacks something.
        if (!verdict.completion.isMet())
            return notValid(QStringLiteral("%1 (%2)").arg(verdict.text, notYet));
        return notValid(QStringLiteral("Non valida: ") + notYet);
    }
    if (!verdict.completion.isMet())
        return verdict;

    // A card that met the prize but was in a tie break for this line and did not win it is told
    // every number drawn.
    for (const TieBreak &tie : m_tieBreaks) {
        const qsizetype at = tie.cards.indexOf(cardId);
        if (tie.line != line || at < 0)
            continue;
        QStringList winners;
        for (CardId winner : tie.winners) {
            winners.append(QStringLiteral("%1 alla cartella %2")
                               .arg(numberWithArticle(tie.numbers.at(tie.cards.indexOf(winner))), QString::number(winner)));
        }
        return notValid(QStringLiteral("Non valida: spareggio perso all'estrazione n. %1, questa cartella ha avuto %2 (%3)")
                            .arg(QString::number(tie.extraction), numberWithArticle(tie.numbers.at(at)),
                                 winners.join(QStringLiteral(", "))));
    }
    // The card met the prize, but the line's awards went to other cards.
    if (awardsMade(line) > 0)
        return notValid(goneText(line));
    return notValid(QStringLiteral("Non valida: %1 non è stat%2 assegnat%2 a questa cartella")
                        .arg(prizeWithArticle(prize), isFeminine(prize) ? QStringLiteral("a") : QStringLiteral("o")));
}

} // namespace game
