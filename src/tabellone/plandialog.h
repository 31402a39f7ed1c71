#pragma once

#include "game/plan.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace tabellone {

// One category of the console's prize list: whether it is played, and its
// line of the plan (how many awards, ties, goods and value of each award).
struct PlanRow
{
    bool played = true;
    game::PlanLine line;

    bool operator==(const PlanRow &) const = default;
};

// The plan of a family game as the console's list holds it: the rows
// played, in the list's order.
game::Plan planOfRows(const QList<PlanRow> &rows, bool repeatWins);

// A cash pot split among the rows played by their shares (hundredths of a
// percent, adding up to 100%): each award of a row gets its row's part
// split among its awards to the cent. Returns the rows with their values
// set and the cents that splitting among several awards of a row leaves
// over, which the organiser gives as they choose. Throws Failure on shares
// that do not add up.
struct PotSplit
{
    QList<PlanRow> rows;
    qint64 leftOverCents = 0;
};
PotSplit splitPotAmongRows(const QList<PlanRow> &rows, const QList<int> &hundredthsOfPercent, qint64 potCents);

// The plan's details, edited in a table, one row per category in the
// console's order: how many awards, shared or broken ties, goods, value of
// each award, and a share of a cash pot (cards sold times the price) that
// fills the values. The rows that surprise (a lower prize after a higher
// one) are named as the organiser edits.
class PlanDialog : public QDialog
{
    Q_OBJECT

public:
    PlanDialog(const QList<PlanRow> &rows, bool repeatWins, QWidget *parent = nullptr);

    // The rows as edited; throws Failure on a value or count that is not one.
    QList<PlanRow> rows() const;
    bool repeatWins() const;

    QTableWidget *table() const { return m_table; }
    QSpinBox *cardsSoldField() const { return m_cardsSold; }
    QLineEdit *priceField() const { return m_price; }
    QLabel *noticeLabel() const { return m_notice; }
    // Fills the values from the pot; failures are shown in the notice.
    void splitPot();

    enum Column { PrizeColumn, AwardsColumn, TiesColumn, GoodsColumn, ValueColumn, ShareColumn, ColumnCount };

private:
    void showNotice();

    QList<PlanRow> m_rows;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_repeatWins = nullptr;
    QSpinBox *m_cardsSold = nullptr;
    QLineEdit *m_price = nullptr;
    QLabel *m_notice = nullptr;
};

} // namespace tabellone
