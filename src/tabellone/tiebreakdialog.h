#pragma once

#include "game/game.h"

#include <QDialog>
#include <QList>

class QLabel;
class QSpinBox;

namespace tabellone {

// The numbers of a tie-break drawn from a real bag, typed by the organiser:
// one for each tied card, in card order, each number at most once; the
// highest wins.
class TieBreakDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TieBreakDialog(const game::TieBreakRequest &request, QWidget *parent = nullptr);

    QList<int> numbers() const;
    QList<QSpinBox *> numberFields() const { return m_fields; }

private:
    void check();

    QList<QSpinBox *> m_fields;
    QLabel *m_problem = nullptr;
};

// Two numbers given twice, or none given: the sentence that says so, or
// nothing for numbers that can break the tie.
QString tieBreakProblem(const QList<int> &numbers);

} // namespace tabellone
