#include "tabellone/claimpanel.h"

#include "game/gamemodel.h"
#include "game/storecards.h"
#include "game/wording.h"
#include "tabellone/messagebar.h"
#include "tabellone/verdictview.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tabellone {

namespace {

// Only the digits 0 to 9: other scripts' digits are not what toInt() reads.
bool allDigits(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isDigitKey(const QKeyEvent *event)
{
    return event->text().size() == 1 && event->text().at(0) >= u'0' && event->text().at(0) <= u'9'
           && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

void CardNumberField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A click places the cursor as its button comes up: select after it.
    if (event->reason() == Qt::MouseFocusReason)
        m_selectOnRelease = true;
    else
        selectAll();
}

void CardNumberField::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease && !hasSelectedText())
        selectAll();
    m_selectOnRelease = false;
}

void CardNumberField::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QString awardText(const game::Award &award)
{
    QStringList cards;
    for (const game::CardWin &win : award.winners) {
        cards.append(win.completion.row >= 0
                         ? QObject::tr("%1 (%2 riga)").arg(win.cardId).arg(game::rowOrdinal(win.completion.row))
                         : QString::number(win.cardId));
    }
    const QString who = award.winners.size() == 1
                            ? QObject::tr("cartella %1").arg(cards.first())
                            : QObject::tr("premio diviso tra %1 cartelle: %2").arg(award.winners.size()).arg(cards.join(QStringLiteral(", ")));
    return QObject::tr("%1 con %2 (estrazione n. %3): %4")
        .arg(game::prizeName(award.prize), game::numberWithArticle(award.number))
        .arg(award.extraction)
        .arg(who);
}

ClaimPanel::ClaimPanel(game::GameModel *model, MessageBar *bar, QWidget *parent)
    : QWidget(parent), m_model(model), m_bar(bar)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    auto *awards = new QWidget(m_pages);
    auto *awardsLayout = new QVBoxLayout(awards);
    awardsLayout->setContentsMargins(0, 0, 0, 0);
    awardsLayout->addWidget(new QLabel(tr("Premi assegnati (il più recente in alto):"), awards));
    m_winners = new QListWidget(awards);
    m_winners->setWordWrap(true);
    // Read, never typed into: its keyboard search would swallow the digits
    // of a card or a number.
    m_winners->setFocusPolicy(Qt::NoFocus);
    awardsLayout->addWidget(m_winners, 1);
    m_pages->addWidget(awards);
    m_verdict = new VerdictView(m_pages);
    m_pages->addWidget(m_verdict);
    connect(m_verdict, &VerdictView::printLargeRequested, this, &ClaimPanel::printLargeRequested);
    layout->addWidget(m_pages, 1);

    auto *check = new QFormLayout;
    m_cardField = new CardNumberField(this);
    m_cardField->setObjectName(QStringLiteral("cardField"));
    m_cardField->setPlaceholderText(tr("Alt+C, il numero, Invio"));
    connect(m_cardField, &QLineEdit::returnPressed, this, &ClaimPanel::checkCard);
    // Alt+C is the console's own key for a claim, said where the card is
    // typed: a longer label would widen the console past a small screen.
    m_cardField->setToolTip(tr("Alt+C da qualunque punto della console e dal tabellone"));
    check->addRow(tr("Cartella:"), m_cardField);
    m_prize = new QComboBox(this);
    m_prize->setObjectName(QStringLiteral("checkPrize"));
    m_prize->addItem(tr("Qualunque premio vinto"), -1);
    m_prize->setItemData(0, tr("Tutti i premi che si possono ancora reclamare: quelli dell'ultimo numero, poi "
                               "quello in gioco"),
                         Qt::ToolTipRole);
    for (game::Prize prize : game::allPrizes)
        m_prize->addItem(game::prizeName(prize), int(prize));
    // Its keyboard search would take a card's digits, and Enter nothing.
    m_prize->installEventFilter(this);
    auto *prizeLabel = new QLabel(tr("&Premio:"), this);
    prizeLabel->setBuddy(m_prize);
    check->addRow(prizeLabel, m_prize);
    layout->addLayout(check);
    auto *buttons = new QHBoxLayout;
    auto *checkButton = new QPushButton(tr("&Verifica cartella"), this);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    connect(checkButton, &QPushButton::clicked, this, &ClaimPanel::checkCard);
    // A window of its own, whose buttons open more: by a click or Alt+B
    // only, so a key typed for the next card never lands there.
    auto *verbale = new QPushButton(tr("Ver&bale di estrazione..."), this);
    verbale->setObjectName(QStringLiteral("verbaleButton"));
    verbale->setFocusPolicy(Qt::NoFocus);
    connect(verbale, &QPushButton::clicked, this, &ClaimPanel::verbaleRequested);
    buttons->addWidget(checkButton);
    buttons->addWidget(verbale);
    layout->addLayout(buttons);

    connect(m_model, &game::GameModel::stateChanged, this, &ClaimPanel::showAwards);
    connect(m_model, &game::GameModel::numberDrawn, this, &ClaimPanel::backToDefaultPrize);
    connect(m_model, &game::GameModel::numberTakenBack, this, &ClaimPanel::backToDefaultPrize);
    for (auto changed : {&game::GameModel::gameStarted, &game::GameModel::gameResumed, &game::GameModel::gameClosed})
        connect(m_model, changed, this, &ClaimPanel::backToDefaultPrize);
}

void ClaimPanel::startClaim()
{
    m_cardField->setFocus(Qt::ShortcutFocusReason);
    m_cardField->selectAll();
}

bool ClaimPanel::checkCard()
{
    const auto refuse = [this](const QString &text) {
        // The last card's verdict must not stand beside another card's number.
        m_pages->setCurrentIndex(0);
        m_bar->showMessage(text);
        startClaim();
        return false;
    };
    if (!m_model->hasGame())
        return refuse(tr("La partita non è ancora cominciata: nessun numero estratto"));
    const QString typed = m_cardField->text().trimmed();
    bool number = false;
    const int cardId = allDigits(typed) ? typed.toInt(&number) : 0;
    if (!number || cardId <= 0) {
        return refuse(typed.isEmpty() ? tr("Scrivete il numero della cartella da verificare")
                      : !allDigits(typed) ? tr("«%1» non è un numero di cartella: scrivete solo le cifre, "
                                               "per esempio 1234").arg(typed.left(40))
                      : number ? tr("Non c'è una cartella %1: le cartelle si contano da 1").arg(typed)
                               : tr("Non c'è una cartella %1: il numero è troppo grande").arg(typed.left(40)));
    }
    const int prizeValue = m_prize->currentData().toInt();
    const std::optional<game::Prize> prize = prizeValue < 0 ? std::nullopt : std::optional(game::Prize(prizeValue));
    const bool judged = m_bar->guarded([this, cardId, prize] {
        const game::Verdict verdict = m_model->verify(cardId, prize);
        const game::Game &game = *m_model->game();
        std::optional<QStringList> texts;
        if (verdict.kind != game::Verdict::Kind::Refused) {
            try {
                texts = game::storecards::readCardTexts(game.setup().storePath, verdict.cardId);
            } catch (const Failure &) {
                // The verdict stands on the game's own copy of the cards;
                // the picture of the card is only shown when it can be read.
            }
        }
        m_verdict->showVerdict(verdict, game, texts);
        m_lastVerdict = verdict.text;
        m_pages->setCurrentWidget(m_verdict);
    });
    if (judged)
        m_bar->clearMessage();
    else
        m_pages->setCurrentIndex(0);
    // The next shout is for another card: its digits replace this one's.
    startClaim();
    return judged;
}

void ClaimPanel::showAwards()
{
    m_winners->clear();
    if (const game::Game *game = m_model->game()) {
        const QList<game::Award> &awards = game->awards();
        for (auto award = awards.crbegin(); award != awards.crend(); ++award)
            m_winners->addItem(awardText(*award));
    }
}

void ClaimPanel::backToDefaultPrize()
{
    m_prize->setCurrentIndex(0);
    // A verdict speaks of the numbers it was given on.
    m_pages->setCurrentIndex(0);
}

bool ClaimPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_prize && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isDigitKey(key)) {
            // Digits at the claim's form are a card's.
            m_cardField->setFocus(Qt::OtherFocusReason);
            m_cardField->setText(key->text());
            return true;
        }
        if (isEnterKey(key) && !m_prize->view()->isVisible()) {
            checkCard();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tabellone
