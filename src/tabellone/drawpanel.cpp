/*
 * Builds the "Estrazione" panel: two large labels, the number field with its "Inserisci" button, a
 * row with the draw, undo and new-game commands, and the small board. Each time the model emits
 * stateChanged, the panel redraws everything from the model's hallState. Every button, the field's
 * Enter and a click on the board only re-emit one of the panel's own signals. The panel holds the
 * model as const and never changes it. Buttons and board never take keyboard focus, and the field
 * takes it only by a click or by its label's Alt+N buddy.
 */
#include "tabellone/drawpanel.h"

#include "game/gamemodel.h"
#include "tabellone/smallboard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabellone {

void NumberField::keyPressEvent(QKeyEvent *event)
{
    // With Alt or Meta held, the event is ignored and so travels on to the parent widgets. If it
    // reached QLineEdit, the letter would be typed into the number.
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    // Digits, Enter and editing keys go through QLineEdit's usual handling.
    QLineEdit::keyPressEvent(event);
}

DrawPanel::DrawPanel(const game::GameModel *model, QWidget *parent)
    : QGroupBox(tr("Estrazione"), parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    m_prizeLabel = new QLabel(this);
    // Plain text, so a prize name from the model is shown as written and never read as rich text.
    m_prizeLabel->setTextFormat(Qt::PlainText);
    QFont big = m_prizeLabel->font();
    // The one enlarged bold font is shared by both labels and the field. For example, a 10-point
    // default becomes 14 points.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_prizeLabel->setFont(big);
    layout->addWidget(m_prizeLabel);
    m_lastLabel = new QLabel(this);
    m_lastLabel->setTextFormat(Qt::PlainText);
    m_lastLabel->setFont(big);
    layout->addWidget(m_lastLabel);

    auto *entryRow = new QHBoxLayout;
    // No validator: it would swallow "91", "0" or a pasted "12 45" without a
    // word, where the organiser must hear why nothing was entered.
    m_entry = new NumberField(this);
    // The object names give tests and style sheets a fixed handle on each control.
    m_entry->setObjectName(QStringLiteral("entryField"));
    m_entry->setFont(big);
    m_entry->setPlaceholderText(tr("1-90, poi Invio"));
    // Reached by Alt+N or a click, never by Tab: a card's digits typed after
    // a Tab too many must not become a number drawn.
    m_entry->setFocusPolicy(Qt::ClickFocus);
    // Enter in the field and a click on "Inserisci" emit the same signal, so the receiver has one
    // path for a typed number.
    connect(m_entry, &QLineEdit::returnPressed, this, &DrawPanel::enterRequested);
    auto *entryLabel = new QLabel(tr("&Numero estratto:"), this);
    entryLabel->setBuddy(m_entry);
    entryRow->addWidget(entryLabel);
    entryRow->addWidget(m_entry, 1);
    auto *enter = new QPushButton(tr("Inserisci"), this);
    enter->setObjectName(QStringLiteral("enterButton"));
    entryRow->addWidget(enter);
    layout->addLayout(entryRow);

    auto *commands = new QHBoxLayout;
    m_random = new QPushButton(tr("Estrai"), this);
    m_random->setObjectName(QStringLiteral("randomButton"));
    m_random->setToolTip(tr("Estrae a caso uno dei numeri non ancora usciti"));
    m_undo = new QPushButton(tr("Annulla l'ultimo numero"), this);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    auto *newGame = new QPushButton(tr("Nuova partita"), this);
    newGame->setObjectName(QStringLiteral("newGameButton"));
    connect(enter, &QPushButton::clicked, this, &DrawPanel::enterRequested);
    connect(m_random, &QPushButton::clicked, this, &DrawPanel::randomRequested);
    connect(m_undo, &QPushButton::clicked, this, &DrawPanel::undoRequested);
    connect(newGame, &QPushButton::clicked, this, &DrawPanel::newGameRequested);
    // All four buttons lose focus, so no keystroke can press them. The entry button is skipped
    // when filling the command row because it already sits beside the field.
    for (QPushButton *button : {enter, m_random, m_undo, newGame}) {
        button->setFocusPolicy(Qt::NoFocus);
        if (button != enter)
            commands->addWidget(button);
    }
    layout->addLayout(commands);

    m_board = new SmallBoard(this);
    m_board->setFocusPolicy(Qt::NoFocus);
    // A click on a board number is passed on unchanged as the panel's own numberClicked.
    connect(m_board, &SmallBoard::numberClicked, this, &DrawPanel::numberClicked);
    layout->addWidget(m_board, 1);

    // The labels and the board are filled only by this slot. They show the model's state from its
    // first stateChanged onward.
    connect(m_model, &game::GameModel::stateChanged, this, &DrawPanel::refresh);
}

void DrawPanel::refresh()
{
    const game::HallState hall = m_model->hallState();
    // The label checks in order: all prizes assigned, then a chosen prize, then no prize chosen.
    m_prizeLabel->setText(hall.over ? tr("Tutti i premi sono assegnati")
                          : !hall.prize.isEmpty() ? tr("Si gioca: %1").arg(hall.prize)
                                                  : tr("Nessun premio scelto"));
    // The count shown is the size of hall.numbers, the list of numbers drawn so far.
    m_lastLabel->setText(hall.numbers.isEmpty()
                             ? tr("Nessun numero estratto")
                             : tr("Ultimo numero: %1 - estratti: %2").arg(hall.last).arg(hall.numbers.size()));
    // The board gets the drawn set and the last number, so it can mark the newest one apart.
    m_board->setDrawn(hall.drawn, hall.last);
    // Undo is offered only while at least one number has been drawn.
    m_undo->setEnabled(!hall.numbers.isEmpty());
    // The random draw is disabled once as many numbers have been drawn as game::highestNumber, so
    // there is none left to pick.
    m_random->setEnabled(hall.numbers.size() < game::highestNumber);
}

} // namespace tabellone
