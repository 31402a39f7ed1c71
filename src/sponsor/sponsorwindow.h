#pragma once

#include "sheets/sponsors.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sponsor {

// A card of the sheet drawn at its real size on the screen, with the
// strip being set: what the organiser shows a sponsor before printing.
class CardPreview : public QWidget
{
    Q_OBJECT

public:
    explicit CardPreview(QWidget *parent = nullptr);

    void setCard(const sheets::Sponsor &sponsor, int cardNumber);
    QSize sizeHint() const override;
    // The card as the preview paints it.
    QImage image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

// The organiser's window for the sponsors of an event: the list of strips,
// each strip's logo and three lines, the cards it is given (ranges or a
// share of the rest), and a card at real size showing it. A line that does
// not fit its box is shown as such, with a smaller size offered, and the
// plan is not saved until every line fits and the rule holds.
class SponsorWindow : public QWidget
{
    Q_OBJECT

public:
    // storePath: the event's card store; the sponsors live beside it.
    explicit SponsorWindow(const QString &storePath, QWidget *parent = nullptr);

    const sheets::SponsorPlan &plan() const { return m_plan; }
    // Saves the plan; false, with the reason shown, when it cannot.
    bool save();

private:
    void load();
    void showSponsor(int index);
    void readFields();
    void refresh();
    void addSponsor();
    void removeSponsor();
    void chooseLogo();
    void shrink(int line);
    void showFailure(const QString &message);

    QString m_storePath;
    sheets::SponsorPlan m_plan;
    QList<QString> m_logoSources;   // a chosen logo's file until it is saved beside the store
    int m_current = -1;
    bool m_filling = false;

    QListWidget *m_list;
    QLineEdit *m_name;
    QLabel *m_logoName;
    QLineEdit *m_lines[3];
    QLabel *m_lineWarnings[3];
    QPushButton *m_shrink[3];
    QRadioButton *m_byRanges;
    QRadioButton *m_byShare;
    QLineEdit *m_ranges;
    QSpinBox *m_share;
    QLabel *m_ruleWarning;
    CardPreview *m_preview;
    QPushButton *m_save;
};

} // namespace sponsor
