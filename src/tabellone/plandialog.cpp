/*
 * Edits a prize plan as a table with one row per prize in the console's order. Each row holds
 * whether it is played, how many awards, the tie rule, the goods, the value of each award and a
 * share of the pot. rows() reads the table back over a copy of the rows given and throws Failure
 * on a value that is not an amount. planOfRows keeps the played rows as the game::Plan that
 * check() judges. showNotice repeats that after each edit, splitPot fills the values from cards
 * sold times price, and OK accepts only a plan that passes.
 */
#include "tabellone/plandialog.h"

#include "base/failure.h"
#include "game/eveningtext.h"
#include "game/wording.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tabellone {

game::Plan planOfRows(const QList<PlanRow> &rows, bool repeatWins)
{
    game::Plan plan;
    plan.repeatWins = repeatWins;
    for (const PlanRow &row : rows) {
        // Unplayed rows drop out, so plan lines do not line up with row indices.
        if (row.played)
            plan.lines.append(row.line);
    }
    return plan;
}

PotSplit splitPotAmongRows(const QList<PlanRow> &rows, const QList<int> &hundredthsOfPercent, qint64 potCents)
{
    // Row indices of the played rows, so the i-th share and the i-th part go back to the right
    // row.
    QList<int> played;
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).played)
            played.append(row);
    }
    // splitPot builds the shares by skipping unplayed rows the same way; any other caller must do
    // likewise.
    if (played.size() != hundredthsOfPercent.size())
        throw Failure(QStringLiteral("Date una quota a ogni premio che si gioca"));
    const QList<qint64> parts = game::splitPot(potCents, hundredthsOfPercent);
    // A copy of every row with nothing left over yet; unplayed rows keep their values untouched.
    PotSplit split{rows, 0};
    for (int i = 0; i < played.size(); ++i) {
        game::PlanLine &line = split.rows[played.at(i)].line;
        const game::Share share = game::splitAmong(parts.at(i), line.awards);
        line.valueCents = share.eachCents;
        // What each line cannot split evenly is summed here, and the dialog asks the organiser to
        // assign it.
        split.leftOverCents += share.remainderCents;
    }
    return split;
}

namespace {

// "25", "12,5", "12.5" in hundredths of a percent; nothing otherwise.
std::optional<int> shareFromText(const QString &text)
{
    // The percent is read as if it were an amount: "25" gives 2500, "12,5" gives 1250; anything
    // above 10000, which is 100%, is refused.
    const std::optional<qint64> cents = game::centsFromText(text);
    if (!cents || *cents > 10000)
        return std::nullopt;
    return int(*cents);
}

} // namespace

PlanDialog::PlanDialog(const QList<PlanRow> &rows, bool repeatWins, QWidget *parent)
    : QDialog(parent), m_rows(rows)
{
    setWindowTitle(tr("Piano dei premi"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("I premi si giocano nell'ordine della lista della console. Per ogni premio: quante "
                                "volte si assegna, se le cartelle che lo fanno con lo stesso numero lo dividono o "
                                "lo spareggiano, che cosa si vince e quanto vale ciascun premio."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table = new QTableWidget(int(rows.size()), ColumnCount, this);
    m_table->setHorizontalHeaderLabels({tr("Premio"), tr("Quanti"), tr("Pareggi"), tr("Che cosa si vince"),
                                        tr("Valore di ciascuno (€)"), tr("Quota del montepremi (%)")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(GoodsColumn, QHeaderView::Stretch);
    for (int row = 0; row < rows.size(); ++row) {
        const PlanRow &plan = rows.at(row);
        auto *name = new QTableWidgetItem(game::prizeName(plan.line.prize));
        // Checkable but not editable: the name is fixed, and the check state is the played flag
        // that rows() reads.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        name->setCheckState(plan.played ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, PrizeColumn, name);
        auto *awards = new QSpinBox(m_table);
        // Every line awards its prize at least once.
        awards->setRange(1, game::maxAwardsPerLine);
        awards->setValue(plan.line.awards);
        m_table->setCellWidget(row, AwardsColumn, awards);
        auto *ties = new QComboBox(m_table);
        // The rule travels as the item's data, and rows() turns it back into a TieRule.
        ties->addItem(tr("divisi"), int(game::TieRule::Shared));
        ties->addItem(tr("spareggio"), int(game::TieRule::Broken));
        // Any rule but Broken shows as divisi.
        ties->setCurrentIndex(plan.line.ties == game::TieRule::Broken ? 1 : 0);
        m_table->setCellWidget(row, TiesColumn, ties);
        m_table->setItem(row, GoodsColumn, new QTableWidgetItem(plan.line.goods));
        // Zero shows as empty, and rows() reads empty back as 0, so an unvalued prize stays
        // unvalued.
        m_table->setItem(row, ValueColumn, new QTableWidgetItem(plan.line.valueCents > 0
                                                                     ? game::centsInputText(plan.line.valueCents)
                                                                     : QString()));
        // Shares start empty every time: PlanRow has no field for them, and only splitPot reads
        // this column.
        m_table->setItem(row, ShareColumn, new QTableWidgetItem());
        // A spin box is a cell widget, not an item, so itemChanged never reports it.
        connect(awards, &QSpinBox::valueChanged, this, &PlanDialog::showNotice);
    }
    m_table->resizeColumnsToContents();
    // Covers the check box, goods, value and share cells; every edit rewrites the notice.
    connect(m_table, &QTableWidget::itemChanged, this, &PlanDialog::showNotice);
    layout->addWidget(m_table, 1);

    m_repeatWins = new QCheckBox(tr("Una cartella può vincere più volte lo stesso premio (con righe diverse)"), this);
    m_repeatWins->setChecked(repeatWins);
    layout->addWidget(m_repeatWins);

    auto *pot = new QHBoxLayout;
    pot->addWidget(new QLabel(tr("Montepremi in denaro: cartelle vendute"), this));
    m_cardsSold = new QSpinBox(this);
    m_cardsSold->setRange(0, 1'000'000);
    pot->addWidget(m_cardsSold);
    pot->addWidget(new QLabel(tr("a"), this));
    m_price = new QLineEdit(this);
    m_price->setPlaceholderText(tr("1,00"));
    m_price->setMaximumWidth(90);
    pot->addWidget(m_price);
    pot->addWidget(new QLabel(tr("€ l'una"), this));
    auto *split = new QPushButton(tr("&Dividi secondo le quote"), this);
    split->setObjectName(QStringLiteral("splitPot"));
    connect(split, &QPushButton::clicked, this, &PlanDialog::splitPot);
    pot->addWidget(split);
    pot->addStretch(1);
    layout->addLayout(pot);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("planNotice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // rows() and check() both throw Failure; either way the dialog stays open with the reason in
    // the notice.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        try {
            planOfRows(this->rows(), this->repeatWins()).check();
            accept();
        } catch (const Failure &failure) {
            m_notice->setText(failure.message());
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    showNotice();
    resize(860, 420);
}

QList<PlanRow> PlanDialog::rows() const
{
    // Starting from the rows given keeps each prize, which the table only shows.
    QList<PlanRow> rows = m_rows;
    for (int row = 0; row < rows.size(); ++row) {
        PlanRow &plan = rows[row];
        plan.played = m_table->item(row, PrizeColumn)->checkState() == Qt::Checked;
        // The casts rely on the cell widgets the constructor put in these columns.
        plan.line.awards = static_cast<QSpinBox *>(m_table->cellWidget(row, AwardsColumn))->value();
        plan.line.ties = game::TieRule(static_cast<QComboBox *>(m_table->cellWidget(row, TiesColumn))->currentData().toInt());
        // simplified collapses runs of spaces, so goods compare and print evenly.
        plan.line.goods = m_table->item(row, GoodsColumn)->text().simplified();
        const QString value = m_table->item(row, ValueColumn)->text().trimmed();
        if (value.isEmpty()) {
            plan.line.valueCents = 0;
        } else if (const std::optional<qint64> cents = game::centsFromText(value)) {
            plan.line.valueCents = *cents;
        } else {
            // The first row with an unreadable value stops the reading; each caller catches it
            // into the notice.
            throw Failure(tr("Il valore «%1» per %2 non è un importo: scrivete per esempio 25,00")
                              .arg(value, game::prizeName(plan.line.prize).toLower()));
        }
    }
    return rows;
}

bool PlanDialog::repeatWins() const
{
    return m_repeatWins->isChecked();
}

void PlanDialog::splitPot()
{
    try {
        const std::optional<qint64> price = game::centsFromText(m_price->text());
        if (!price)
            throw Failure(tr("Scrivete il prezzo di una cartella, per esempio 1,00"));
        // A bad value in any row stops the split with the same message as elsewhere.
        const QList<PlanRow> edited = rows();
        QList<int> shares;
        for (int row = 0; row < edited.size(); ++row) {
            // Skipped exactly as splitPotAmongRows skips them, so the counts agree.
            if (!edited.at(row).played)
                continue;
            const QString text = m_table->item(row, ShareColumn)->text().trimmed();
            const std::optional<int> share = shareFromText(text);
            if (!share)
                throw Failure(tr("Manca la quota del montepremi per %1: scrivete per esempio 25 per il 25%")
                                  .arg(game::prizeName(edited.at(row).line.prize).toLower()));
            shares.append(*share);
        }
        // Widened before multiplying: 120 cards at "1,00" give 120 * 100 = 12000 cents, while a
        // million cards at a high price would overflow an int.
        const qint64 pot = qint64(m_cardsSold->value()) * *price;
        const PotSplit split = splitPotAmongRows(edited, shares, pot);
        // Without this, each value written would rerun showNotice through itemChanged; it runs
        // once below instead.
        const QSignalBlocker quiet(m_table);
        for (int row = 0; row < split.rows.size(); ++row) {
            if (split.rows.at(row).played)
                m_table->item(row, ValueColumn)->setText(game::centsInputText(split.rows.at(row).line.valueCents));
        }
        // Run first, because the split's own text is then put before the notice it writes.
        showNotice();
        QString text = tr("Montepremi di %1 (%2 × %3) diviso secondo le quote.")
                           .arg(game::euroText(pot), game::cardCountText(m_cardsSold->value()), game::euroText(*price));
        if (split.leftOverCents > 0)
            text += u' ' + tr("Restano %1 che non si dividono in parti uguali tra i premi di una riga: "
                              "assegnateli voi.").arg(game::euroText(split.leftOverCents));
        // The split's summary comes first, followed by the count, total and warnings.
        m_notice->setText(text + u' ' + m_notice->text());
    } catch (const Failure &failure) {
        m_notice->setText(failure.message());
    }
}

void PlanDialog::showNotice()
{
    try {
        // A bad value, from rows(), and a plan check() refuses both end in the notice, in place of
        // the summary.
        const game::Plan plan = planOfRows(rows(), repeatWins());
        plan.check();
        const QStringList warnings = plan.warnings();
        // The count and the total are those of the played lines alone.
        QString text = tr("%1 premi, valore totale %2.").arg(plan.awardCount()).arg(game::euroText(plan.totalValueCents()));
        if (!warnings.isEmpty())
            text += u' ' + warnings.join(u' ');
        m_notice->setText(text);
    } catch (const Failure &failure) {
        m_notice->setText(failure.message());
    }
}

} // namespace tabellone
