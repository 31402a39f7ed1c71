/*
 * Collects one number for each tied card of a tie-break request, in spin boxes inside a scroll
 * area. OK stays enabled only while tieBreakProblem finds nothing wrong. Every field's
 * valueChanged runs check, which reads numbers() in card order, shows the problem sentence and
 * enables or disables OK. The constructor calls check once, so the dialog opens with OK disabled,
 * because every field starts at 0.
 */
#include "tabellone/tiebreakdialog.h"

#include "game/wording.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tabellone {

// Returns the first problem met in list order. {12, 0, 12} stops at the 0 with the sentence asking
// for every number; {12, 30, 12} stops at the second 12 and names it. An empty list gives an empty
// string.
QString tieBreakProblem(const QList<int> &numbers)
{
    QSet<int> seen;
    for (int number : numbers) {
        if (number <= 0)
            return TieBreakDialog::tr("Scrivete il numero estratto per ogni cartella");
        if (seen.contains(number))
            return TieBreakDialog::tr("%1 è scritto due volte: dal sacchetto ogni numero esce una volta sola")
                .arg(game::numberWithArticleCapitalised(number));
        seen.insert(number);
    }
    return {};
}

TieBreakDialog::TieBreakDialog(const game::TieBreakRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tieBreakDialog"));
    setWindowTitle(tr("Spareggio"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(request.title() + u'.', this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    auto *how = new QLabel(tr("Estraete dal sacchetto un numero per ogni cartella, nell'ordine, e scrivetelo qui: "
                              "vince il numero più alto. Annullando, il numero che ha causato lo spareggio non "
                              "viene inserito."),
                           this);
    how->setWordWrap(true);
    layout->addWidget(how);
    // Sixty cards tied on one number is rare but happens in a big hall:
    // their fields scroll, and the buttons stay in view.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tiedCards"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *cards = new QWidget(scroll);
    auto *form = new QFormLayout(cards);
    for (game::CardId card : request.cards) {
        auto *field = new QSpinBox(cards);
        // 0 is shown as "-" and stands for a number not written yet; tieBreakProblem rejects it,
        // so OK cannot be pressed while any field still shows "-".
        field->setRange(0, request.highest);
        field->setSpecialValueText(tr("-"));
        connect(field, &QSpinBox::valueChanged, this, &TieBreakDialog::check);
        form->addRow(tr("Cartella %1:").arg(card), field);
        m_fields.append(field);
    }
    scroll->setWidget(cards);
    layout->addWidget(scroll, 1);
    m_problem = new QLabel(this);
    m_problem->setTextFormat(Qt::PlainText);
    layout->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    check();
    const QRect room = screen()->availableGeometry();
    // The dialog's height with the scroll area's own hint swapped for the full height of the form,
    // plus 8 of slack, so every field shows when the screen has room.
    const int wanted = sizeHint().height() - scroll->sizeHint().height() + cards->sizeHint().height() + 8;
    // The width is at least the form's width plus 60. The height never exceeds the screen's
    // available height less 80; beyond that, the fields scroll.
    resize(qMax(sizeHint().width(), cards->sizeHint().width() + 60), qMin(wanted, room.height() - 80));
}

QList<int> TieBreakDialog::numbers() const
{
    QList<int> numbers;
    for (const QSpinBox *field : m_fields)
        numbers.append(field->value());
    return numbers;
}

void TieBreakDialog::check()
{
    const QString problem = tieBreakProblem(numbers());
    m_problem->setText(problem);
    // The button box is found by search rather than kept in a member. It exists before the
    // constructor's first call to check.
    if (auto *buttons = findChild<QDialogButtonBox *>())
        buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

} // namespace tabellone
