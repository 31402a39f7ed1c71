#include "game/game.h"

namespace game {

Game::Game(GameSetup setup, CardTable cards)
    : m_setup(std::move(setup)), m_cards(std::move(cards))
{
}

QList<Award> Game::add(int number, const QDateTime &time)
{
    m_draw.add(number, time);
    return settle();
}

int Game::undo()
{
    const int extraction = m_draw.count();
    const int number = m_draw.undo();
    while (!m_awards.isEmpty() && m_awards.last().extraction == extraction)
        m_awards.removeLast();
    return number;
}

std::optional<Prize> Game::currentPrize() const
{
    for (Prize prize : m_setup.prizes) {
        const bool given = std::any_of(m_awards.cbegin(), m_awards.cend(),
                                       [prize](const Award &award) { return award.prize == prize; });
        if (!given)
            return prize;
    }
    return std::nullopt;
}

int Game::tombolaExtraction() const
{
    for (const Award &award : m_awards) {
        if (award.prize == Prize::Tombola)
            return award.extraction;
    }
    return 0;
}

QList<Award> Game::settle()
{
    QList<Award> settled;
    while (const std::optional<Prize> prize = currentPrize()) {
        // A prize played before this number had no card meeting it, so only
        // the cards holding this number can meet it now; a prize that comes
        // into play on this number may be met already by any card.
        const QList<int> meeting = settled.isEmpty()
                                       ? cardsReaching(m_cards, *prize, m_draw.mask(), m_draw.last())
                                       : cardsMeeting(m_cards, *prize, m_draw.mask());
        Award award;
        award.prize = *prize;
        award.extraction = m_draw.count();
        award.number = m_draw.last();
        const int tombola = tombolaExtraction();
        for (int index : meeting) {
            const Completion completion = completionOf(m_cards.rows(index), *prize, m_draw);
            // Cards that completed on the tombola's number shared the tombola.
            if (*prize == Prize::Tombolino && completion.extraction <= tombola)
                continue;
            award.winners.append({m_cards.id(index), completion});
        }
        if (award.winners.isEmpty())
            break;
        m_awards.append(award);
        settled.append(award);
    }
    return settled;
}

Verdict Game::verify(int cardId, std::optional<Prize> prize, const QString &storeSha256) const
{
    const Prize asked = prize ? *prize : currentPrize().value_or(m_setup.prizes.isEmpty()
                                                                  ? Prize::Tombola
                                                                  : m_setup.prizes.last());
    if (storeSha256 != m_setup.storeSha256) {
        return refusal(cardId, asked,
                       QStringLiteral("Verifica impossibile: l'archivio delle cartelle è cambiato dall'inizio della partita"));
    }
    if (!m_setup.cards.contains(cardId)) {
        return refusal(cardId, asked, QStringLiteral("La cartella %1 non è in gioco (in gioco: %2)")
                                          .arg(cardId).arg(m_setup.cards.text()));
    }
    const int index = m_cards.indexOf(cardId);
    if (index < 0) {
        return refusal(cardId, asked,
                       QStringLiteral("La cartella %1 non è nell'archivio delle cartelle").arg(cardId));
    }
    if (m_cards.isRepeated(cardId)) {
        return refusal(cardId, asked,
                       QStringLiteral("Verifica impossibile: la cartella %1 compare più volte nell'archivio").arg(cardId));
    }
    return verdictFor(cardId, m_cards.rows(index), asked, m_draw, tombolaExtraction());
}

} // namespace game
