/*
 * Holds the setup for the next game and, once a game begins, a Session that owns the game and its
 * file; every change goes through the Session, and signals follow only after it returns. Each
 * start path (start, startInEvening, resume, or the first draw) ends in adopt, which copies the
 * setup back from the session's game. Drawing tries Session::add again and again with a growing
 * list of answered ties, asking the tie-break source between trials. close concludes the game and
 * drops the session, so the next draw starts a fresh game from the kept setup. The free hallState
 * function turns a game into the single value the hall's views read.
 */
#include "game/gamemodel.h"

#include "base/failure.h"

namespace game {

namespace {

// Thrown out of a trial of the number to stop it at a tie not yet asked.
struct Unanswered
{
    // The tie that stopped the trial, handed back to draw so it can be asked and answered.
    TieBreakRequest request;
};

struct Answer
{
    TieBreakRequest request;
    QList<int> numbers;
};

// Answers the ties already asked; any other stops the trial.
TieBreakSource answersGiven(const QList<Answer> &answers)
{
    // The answers are captured by copy, so each trial sees the list as it was built. A tie matches
    // only when extraction, line, ordinal and cards are all equal, and the first match wins.
    return [answers](const TieBreakRequest &request) {
        for (const Answer &answer : answers) {
            if (answer.request.extraction == request.extraction && answer.request.line == request.line
                && answer.request.ordinal == request.ordinal && answer.request.cards == request.cards) {
                return answer.numbers;
            }
        }
        // A plain struct rather than a Failure, so only the loop in draw catches it by its type.
        throw Unanswered{request};
    };
}

} // namespace

GameModel::GameModel(QObject *parent)
    : QObject(parent)
{
}

GameModel::~GameModel() = default;

void GameModel::setSetup(const GameSetup &setup)
{
    // adopt also overwrites m_setup, so setting it while a session exists would go unseen by the
    // game in play.
    if (m_session)
        throw Failure(QStringLiteral("La partita è in corso: il suo piano dei premi e le sue cartelle non cambiano più"));
    m_setup = setup;
    emit setupChanged();
    emit stateChanged();
}

void GameModel::setGameFilePath(const QString &path)
{
    m_gameFilePath = path;
}

void GameModel::adopt(std::unique_ptr<Session> session)
{
    m_session = std::move(session);
    // From here on m_setup mirrors the game being played, so after close the next game reuses this
    // plan and cards.
    m_setup = m_session->game().setup();
}

void GameModel::start()
{
    // Unlike startInEvening and resume, a second start is quietly ignored rather than refused.
    if (m_session)
        return;
    GameSetup setup = m_setup;
    setup.started = QDateTime::currentDateTime();
    adopt(Session::start(setup, m_gameFilePath));
    emit gameStarted();
    emit stateChanged();
}

void GameModel::startInEvening(const QString &eveningPath, const Plan &plan, bool sixBlocks)
{
    if (m_session)
        throw Failure(QStringLiteral("Una partita è in corso: chiudetela prima di cominciarne un'altra"));
    adopt(Session::startInEvening(eveningPath, plan, sixBlocks));
    emit gameStarted();
    emit stateChanged();
}

void GameModel::resume(const QString &gameFilePath, int game)
{
    if (m_session)
        throw Failure(QStringLiteral("Una partita è in corso: chiudetela prima di riprenderne un'altra"));
    std::unique_ptr<Session> session = Session::resume(gameFilePath, game);
    adopt(std::move(session));
    // After a resume the model's path names the resumed file, whatever path had been set before.
    m_gameFilePath = m_session->file().path();
    emit gameResumed();
    emit stateChanged();
}

Settlement GameModel::draw(int number, const QDateTime &time)
{
    bool started = false;
    if (!m_session) {
        // A number refused leaves no game file behind.
        Draw probe;
        probe.add(number, time);
        GameSetup setup = m_setup;
        setup.started = time;
        adopt(Session::start(setup, m_gameFilePath));
        started = true;
    }
    if (started)
        emit gameStarted();
    // A tie not yet answered stops the number before anything is written,
    // and Game::add takes back all it did: the organiser is asked with the
    // game standing as it was, then the number is tried again with the
    // answer. A number that causes no tie goes in at the first try.
    QList<Answer> answers;
    Settlement settlement;
    // A number causing two ties takes three trials: the first stops at tie A, the second passes A
    // and stops at B, the third goes in. A Failure thrown by the source leaves the loop and the
    // call.
    for (;;) {
        try {
            settlement = m_session->add(number, time, answersGiven(answers));
            break;
        } catch (const Unanswered &pending) {
            // With no source set, systemTieBreak answers.
            answers.append({pending.request, m_tieBreaks ? m_tieBreaks(pending.request) : systemTieBreak(pending.request)});
        }
    }
    // The extraction is the count after the add: the fifth number drawn gives 5.
    emit numberDrawn(number, m_session->game().draw().count());
    for (const TieBreak &tie : settlement.tieBreaks)
        emit tieBroken(tie);
    for (const Award &award : settlement.awards)
        emit awardMade(award);
    // gameEnded fires only when this number made awards and they finished the game.
    if (!settlement.awards.isEmpty() && m_session->game().isOver())
        emit gameEnded();
    emit stateChanged();
    return settlement;
}

int GameModel::randomNumber() const
{
    // Before any game, a fresh Draw offers every number.
    return m_session ? m_session->game().draw().randomRemaining() : Draw().randomRemaining();
}

Withdrawal GameModel::undo(const QDateTime &time)
{
    if (!m_session)
        throw Failure(QStringLiteral("Non è stato estratto nessun numero"));
    const Withdrawal withdrawal = m_session->undo(time);
    emit numberTakenBack(withdrawal.number, withdrawal.extraction, withdrawal.awards);
    emit stateChanged();
    return withdrawal;
}

Verdict GameModel::verify(CardId cardId, std::optional<Prize> prize, const QDateTime &time)
{
    if (!m_session)
        throw Failure(QStringLiteral("La partita non è ancora cominciata: nessun numero estratto"));
    const Verdict verdict = m_session->verify(cardId, prize, time);
    emit verificationMade(verdict);
    return verdict;
}

void GameModel::setPlaceAndNotes(const QString &place, const QString &notes)
{
    if (!m_session)
        throw Failure(QStringLiteral("La partita non è ancora cominciata"));
    m_session->setPlaceAndNotes(place, notes);
}

void GameModel::close()
{
    if (!m_session)
        return;
    // The conclusion reaches the file before the session is dropped; m_setup stays for the next
    // game.
    m_session->conclude();
    m_session.reset();
    m_gameFilePath.clear();
    emit gameClosed();
    emit setupChanged();
    emit stateChanged();
}

std::optional<Prize> GameModel::claimablePrize() const
{
    if (m_session)
        return m_session->game().claimablePrize();
    if (m_setup.plan.lines.isEmpty())
        return std::nullopt;
    return m_setup.plan.lines.first().prize;
}

HallState GameModel::hallState() const
{
    HallState state;
    state.sixBlocks = m_setup.sixBlocks;
    state.gameNumber = m_setup.number;
    // In an evening the title is "Partita 2" when the evening has no title, "Tombola di San Rocco,
    // partita 2" otherwise.
    if (m_session && m_session->file().isEvening()) {
        const QString evening = m_session->file().evening().title;
        state.title = evening.isEmpty() ? QStringLiteral("Partita %1").arg(QString::number(m_setup.number))
                                        : QStringLiteral("%1, partita %2").arg(evening, QString::number(m_setup.number));
    }
    // Before the first number the state carries only title, game number, layout and the first
    // line's prize.
    if (!m_session) {
        if (!m_setup.plan.lines.isEmpty())
            state.prize = prizeInPlayText(m_setup.plan.lines.first(), 0);
        return state;
    }
    // The game's own setup supplies number and layout here; only the title built above is carried
    // over.
    return game::hallState(m_session->game(), state.title);
}

HallState hallState(const Game &game, const QString &title)
{
    HallState state;
    state.title = title;
    state.gameNumber = game.setup().number;
    state.sixBlocks = game.setup().sixBlocks;
    for (const DrawnNumber &drawn : game.draw().numbers())
        state.numbers.append(drawn.number);
    state.last = game.draw().last();
    state.drawn = game.draw().mask();
    state.prize = game.prizeInPlayText();
    state.over = game.isOver();
    for (const Award &award : game.awards()) {
        HallAward seen;
        seen.title = awardTitle(award, game.setup().plan);
        for (const CardWin &win : award.winners)
            seen.cards.append(win.cardId);
        seen.extraction = award.extraction;
        seen.number = award.number;
        seen.shared = award.isShared();
        seen.byTieBreak = award.byTieBreak;
        state.awards.append(seen);
    }
    return state;
}

} // namespace game
