/*
 * Edits an event's sponsor plan held in m_plan: the list picks a sponsor, showSponsor copies it
 * into the form, and every user edit runs refresh, which copies the form back through readFields,
 * checks each strip line's width and the plan's rule, enables Save only when all pass, and redraws
 * the preview. CardPreview::setCard lays out a card sheet for a one-sponsor plan filled by
 * SampleCard and paints the first card's area into an image at the screen's resolution.
 * m_logoSources runs index for index with m_plan.sponsors, and save copies each chosen logo into
 * the event folder before writing the plan.
 */
#include "sponsor/sponsorwindow.h"

#include "base/cardcount.h"
#include "base/failure.h"
#include "report/painter.h"
#include "report/run.h"
#include "sheets/cardsheet.h"
#include "widgets/failurereport.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sponsor {

namespace {

// The part of the card sheet's first page that holds the first card, in mm
// from the paper's corner: the band at the top margin, frame included.
constexpr qreal cropLeftMm = 7.0;
// These offsets are subtracted in setCard's translate, so the crop's corner lands on the image's
// origin.
constexpr qreal cropTopMm = 3.81;
constexpr qreal cropWidthMm = 149.0;
// With the screen's resolution these give the preview's pixel size: at 96 dpi, 3.78 dots a
// millimetre, 149 mm is 563 pixels and 54.5 mm is 206.
constexpr qreal cropHeightMm = 54.5;

// A card of our own numbers for the preview, shown with the number of a
// card the sponsor is given.
class SampleCard : public report::DataPipeline
{
public:
    // The number is what the ID field shows; the cells are the same for every number.
    explicit SampleCard(int number) : m_number(number) {}

    // A single row, so the layout fills exactly one card.
    int rowCount() const override { return 1; }
    // Case is ignored; "ID" is field 0 and "CampoN" is field N from the digits after the first
    // five characters, so "Campo12" gives 12, while "Campoxx" gives 0 because toInt fails; any
    // other name gives -1.
    int fieldIndex(const QString &name) const override
    {
        if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
            return 0;
        return name.startsWith(QStringLiteral("Campo"), Qt::CaseInsensitive) ? name.mid(5).toInt() : -1;
    }
    // The row argument is ignored because there is only one row.
    QString text(int, int field) const override
    {
        // Five numbers a row, one for each of five columns of the nine.
        static const int cells[27] = {3, 0, 22, 0, 41, 0, 63, 0, 84, 0, 17, 0, 35, 0, 56, 68, 0, 88,
                                      9, 0, 28, 0, 47, 0, 0, 76, 90};
        if (field == 0)
            return QString::number(m_number);
        // The table is row by row, so field 3 is 22, while field 2 holds 0 and comes back as an
        // empty cell; fields outside 1-27 are empty too.
        return field >= 1 && field <= 27 && cells[field - 1] ? QString::number(cells[field - 1]) : QString();
    }

private:
    int m_number;
};

// The first card number the plan gives the sponsor, or 1.
int firstCardOf(const sheets::SponsorPlan &plan, int sponsor)
{
    // Scans every card number in order and stops at the first given to this sponsor; refresh calls
    // this on every edit.
    for (int card = 1; card <= base::maxCardCount; ++card) {
        if (plan.sponsorFor(card) == sponsor)
            return card;
    }
    // Reached when the plan gives the sponsor no card at all.
    return 1;
}

} // namespace

CardPreview::CardPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AnteprimaCartella"));
    // A fixed policy keeps the widget at sizeHint, so the card is never stretched away from its
    // real size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The horizontal resolution is used for both axes.
QSize CardPreview::sizeHint() const
{
    // The card at its real size: the screen's dots per millimetre.
    const qreal dotsPerMm = logicalDpiX() / 25.4;
    return QSize(qRound(cropWidthMm * dotsPerMm), qRound(cropHeightMm * dotsPerMm));
}

void CardPreview::setCard(const sheets::Sponsor &sponsor, int cardNumber)
{
    // A plan of this sponsor alone, so the sheet's layout puts its strip on the one card shown.
    sheets::SponsorPlan plan;
    sheets::Sponsor shown = sponsor;
    // The card number becomes a one-card range, so 37 gives "37".
    shown.cards = QString::number(cardNumber);
    // Share 0 leaves the range as this copy's only rule, the same reading showSponsor gives share
    // 0.
    shown.share = 0;
    plan.sponsors = {shown};
    report::Layout layout = sheets::cardSheetLayout(plan);
    sheets::setSeriesLetter(layout, QStringLiteral("A"));
    SampleCard card(cardNumber);
    report::ReportRun run(layout, &card);
    run.layoutAll();

    const qreal dotsPerMm = logicalDpiX() / 25.4;
    m_image = QImage(sizeHint(), QImage::Format_ARGB32_Premultiplied);
    // The image's resolution matches the screen's, so the page painter's millimetres come out at
    // real size; 96 dpi gives 3780 dots a metre.
    m_image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    m_image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // The format has alpha, so without this fill whatever the page leaves unpainted would be
    // transparent.
    m_image.fill(Qt::white);
    QPainter painter(&m_image);
    painter.translate(-cropLeftMm * dotsPerMm, -cropTopMm * dotsPerMm);
    // The whole first page is painted, but after the translate only the crop's rectangle falls
    // inside the image.
    report::PagePainter(&m_image).paint(painter, run.page(0));
    painter.end();
    // The size can change with the screen's resolution, so the layout is told before the repaint.
    updateGeometry();
    update();
}

void CardPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Drawn unscaled: the image already has the widget's size.
    painter.drawImage(0, 0, m_image);
}

SponsorWindow::SponsorWindow(const QString &storePath, QWidget *parent)
    : QWidget(parent), m_storePath(storePath)
{
    setObjectName(QStringLiteral("SponsorCartelle"));
    setWindowTitle(tr("Sponsor delle cartelle - %1")
                       .arg(QDir::toNativeSeparators(sheets::eventFolder(storePath))));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ElencoSponsor"));
    auto *add = new QPushButton(tr("Aggiungi"), this);
    add->setObjectName(QStringLiteral("AggiungiSponsor"));
    auto *remove = new QPushButton(tr("Togli"), this);
    remove->setObjectName(QStringLiteral("TogliSponsor"));
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(tr("Sponsor"), this));
    listColumn->addWidget(m_list, 1);
    listColumn->addLayout(listButtons);

    auto *strip = new QGroupBox(tr("Striscia della cartella"), this);
    auto *form = new QFormLayout(strip);
    m_name = new QLineEdit(strip);
    m_name->setObjectName(QStringLiteral("NomeSponsor"));
    form->addRow(tr("Nome nel resoconto"), m_name);
    m_logoName = new QLabel(strip);
    m_logoName->setObjectName(QStringLiteral("NomeLogo"));
    auto *chooseLogo = new QPushButton(tr("Scegli il logo..."), strip);
    chooseLogo->setObjectName(QStringLiteral("ScegliLogo"));
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_logoName, 1);
    logoRow->addWidget(chooseLogo);
    form->addRow(tr("Logo (PNG, JPEG o SVG)"), logoRow);
    const QString lineLabels[3] = {tr("Prima riga"), tr("Contatti"), tr("Sito")};
    const char *const lineNames[3] = {"RigaAttivita", "RigaContatti", "RigaSito"};
    for (int line = 0; line < 3; ++line) {
        m_lines[line] = new QLineEdit(strip);
        m_lines[line]->setObjectName(QString::fromLatin1(lineNames[line]));
        m_lineWarnings[line] = new QLabel(strip);
        m_lineWarnings[line]->setObjectName(QString::fromLatin1(lineNames[line]) + QStringLiteral("Avviso"));
        m_lineWarnings[line]->setStyleSheet(QStringLiteral("color: #b00000"));
        m_shrink[line] = new QPushButton(strip);
        m_shrink[line]->setObjectName(QString::fromLatin1(lineNames[line]) + QStringLiteral("Riduci"));
        auto *row = new QVBoxLayout;
        row->addWidget(m_lines[line]);
        auto *warning = new QHBoxLayout;
        warning->addWidget(m_lineWarnings[line], 1);
        warning->addWidget(m_shrink[line]);
        row->addLayout(warning);
        form->addRow(lineLabels[line], row);
        // textEdited fires only on the user's typing, not on showSponsor's setText.
        connect(m_lines[line], &QLineEdit::textEdited, this, &SponsorWindow::refresh);
        // The line is captured by value, so each button shrinks its own line.
        connect(m_shrink[line], &QPushButton::clicked, this, [this, line] { shrink(line); });
    }

    auto *cards = new QGroupBox(tr("Cartelle che la portano"), this);
    auto *cardsForm = new QFormLayout(cards);
    m_byRanges = new QRadioButton(tr("Le cartelle"), cards);
    m_byRanges->setObjectName(QStringLiteral("PerIntervalli"));
    m_ranges = new QLineEdit(cards);
    m_ranges->setObjectName(QStringLiteral("IntervalliCartelle"));
    m_ranges->setPlaceholderText(tr("per esempio 1-200, 401-450"));
    cardsForm->addRow(m_byRanges, m_ranges);
    m_byShare = new QRadioButton(tr("Una quota delle altre"), cards);
    m_byShare->setObjectName(QStringLiteral("PerQuota"));
    m_share = new QSpinBox(cards);
    m_share->setObjectName(QStringLiteral("QuotaCartelle"));
    // The spin box never holds 0; share 0 stands for ranges, and showSponsor clamps it to 1.
    m_share->setRange(1, 100);
    m_share->setSuffix(tr(" parte"));
    connect(m_share, &QSpinBox::valueChanged, this,
            [this](int parts) { m_share->setSuffix(parts == 1 ? tr(" parte") : tr(" parti")); });
    cardsForm->addRow(m_byShare, m_share);
    // The group makes the two buttons exclusive.
    auto *choice = new QButtonGroup(this);
    choice->addButton(m_byRanges);
    choice->addButton(m_byShare);
    m_ruleWarning = new QLabel(cards);
    m_ruleWarning->setObjectName(QStringLiteral("AvvisoRegola"));
    m_ruleWarning->setStyleSheet(QStringLiteral("color: #b00000"));
    m_ruleWarning->setWordWrap(true);
    cardsForm->addRow(m_ruleWarning);
    connect(m_name, &QLineEdit::textEdited, this, &SponsorWindow::refresh);
    connect(m_ranges, &QLineEdit::textEdited, this, &SponsorWindow::refresh);
    // valueChanged and toggled also fire when showSponsor sets them, which is why refresh checks
    // m_filling.
    connect(m_share, &QSpinBox::valueChanged, this, &SponsorWindow::refresh);
    // Only one button is connected: checking either one toggles m_byRanges, since the group is
    // exclusive.
    connect(m_byRanges, &QRadioButton::toggled, this, &SponsorWindow::refresh);

    m_preview = new CardPreview(this);
    m_save = new QPushButton(tr("Salva"), this);
    m_save->setObjectName(QStringLiteral("SalvaSponsor"));
    auto *close = new QPushButton(tr("Chiudi"), this);
    close->setObjectName(QStringLiteral("ChiudiSponsor"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);

    auto *editor = new QVBoxLayout;
    editor->addWidget(strip);
    editor->addWidget(cards);
    auto *top = new QHBoxLayout;
    top->addLayout(listColumn);
    top->addLayout(editor, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(new QLabel(tr("La cartella stampata, a grandezza naturale:"), this));
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &SponsorWindow::showSponsor);
    connect(add, &QPushButton::clicked, this, &SponsorWindow::addSponsor);
    connect(remove, &QPushButton::clicked, this, &SponsorWindow::removeSponsor);
    connect(chooseLogo, &QPushButton::clicked, this, &SponsorWindow::chooseLogo);
    connect(m_save, &QPushButton::clicked, this, &SponsorWindow::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Last, because selecting a row emits currentRowChanged and showSponsor needs every widget and
    // connection in place.
    load();
}

void SponsorWindow::showFailure(const QString &message)
{
    widgets::reportFailure(message);
}

void SponsorWindow::load()
{
    try {
        m_plan = sheets::loadSponsorPlan(m_storePath);
    } catch (const Failure &failure) {
        // A file that cannot be printed is shown as it is, to be put right.
        showFailure(failure.message());
        // The empty plan keeps the event's folder, so save still knows where the logos and the
        // plan go.
        m_plan = sheets::SponsorPlan();
        m_plan.folder = sheets::eventFolder(m_storePath);
    }
    // Loaded sponsors start with no pending source; their logos are already in the folder.
    m_logoSources = QList<QString>(m_plan.sponsors.size());
    for (const sheets::Sponsor &sponsor : std::as_const(m_plan.sponsors))
        m_list->addItem(sponsor.name);
    // An empty plan gets one new sponsor, so the form always has one to edit.
    if (m_plan.sponsors.isEmpty())
        addSponsor();
    else
        m_list->setCurrentRow(0);
}

void SponsorWindow::addSponsor()
{
    sheets::Sponsor sponsor;
    sponsor.name = tr("Nuovo sponsor");
    sponsor.businessLine = sponsor.name;
    // Share 1 with no ranges makes showSponsor open a new sponsor in share mode.
    sponsor.share = 1;
    m_plan.sponsors.append(sponsor);
    // Kept in step with m_plan.sponsors, which save indexes alike.
    m_logoSources.append(QString());
    m_list->addItem(sponsor.name);
    // Selecting the new row emits currentRowChanged, which shows it.
    m_list->setCurrentRow(m_list->count() - 1);
}

void SponsorWindow::removeSponsor()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // With no current sponsor, signals raised while the list shrinks cannot write the form into a
    // shifted index.
    m_current = -1;
    // The plan and the sources go before the list item, so a showSponsor raised by takeItem finds
    // the indexes already matching.
    m_plan.sponsors.removeAt(row);
    m_logoSources.removeAt(row);
    delete m_list->takeItem(row);
    if (m_list->count() == 0)
        addSponsor();
    // The current row's number may stay the same after the removal, so the form is refilled here
    // either way.
    showSponsor(m_list->currentRow());
}

void SponsorWindow::showSponsor(int index)
{
    // Out-of-range indexes, such as -1 from an emptied list, leave the form as it is.
    if (index < 0 || index >= m_plan.sponsors.size())
        return;
    m_current = index;
    const sheets::Sponsor &sponsor = m_plan.sponsors.at(index);
    // While filling, the spin box and radio signals call refresh, which would otherwise read a
    // half-filled form back into the plan.
    m_filling = true;
    m_name->setText(sponsor.name);
    m_logoName->setText(sponsor.logoFile.isEmpty() ? tr("nessuno") : QFileInfo(sponsor.logoFile).fileName());
    m_lines[0]->setText(sponsor.businessLine);
    m_lines[1]->setText(sponsor.contactLine);
    m_lines[2]->setText(sponsor.webLink);
    // Ranges mode when the sponsor has ranges or no share: loaded with cards "1-200", ranges; new
    // with share 1 and no cards, share.
    const bool byRanges = !sponsor.cards.isEmpty() || sponsor.share == 0;
    m_byRanges->setChecked(byRanges);
    m_byShare->setChecked(!byRanges);
    m_ranges->setText(sponsor.cards);
    m_share->setValue(std::max(1, sponsor.share));
    m_filling = false;
    // One refresh after the fill checks and redraws the whole form at once.
    refresh();
}

void SponsorWindow::readFields()
{
    // Nothing is written while no sponsor is shown or while showSponsor is filling.
    if (m_current < 0 || m_filling)
        return;
    sheets::Sponsor &sponsor = m_plan.sponsors[m_current];
    sponsor.name = m_name->text();
    sponsor.businessLine = m_lines[0]->text();
    sponsor.contactLine = m_lines[1]->text();
    sponsor.webLink = m_lines[2]->text();
    // Only the chosen rule is stored: ranges clear the share to 0 and a share clears the ranges.
    sponsor.cards = m_byRanges->isChecked() ? m_ranges->text() : QString();
    sponsor.share = m_byShare->isChecked() ? m_share->value() : 0;
    // Point sizes and the logo are not read here; shrink and chooseLogo set them on the sponsor
    // directly.
    m_list->item(m_current)->setText(sponsor.name);
}

void SponsorWindow::refresh()
{
    if (m_filling || m_current < 0)
        return;
    // The form is read first, so the checks below judge what is on screen.
    readFields();
    const sheets::Sponsor &sponsor = m_plan.sponsors.at(m_current);
    m_ranges->setEnabled(m_byRanges->isChecked());
    m_share->setEnabled(m_byShare->isChecked());

    bool printable = true;
    const QList<sheets::StripLine> lines = sheets::stripLines(sponsor);
    for (int line = 0; line < 3; ++line) {
        const qreal width = sheets::stripLineWidthMm(lines.at(line));
        // A line fits when its measured width is no wider than its box.
        const bool fits = width <= lines.at(line).boxWidthMm;
        printable = printable && fits;
        m_lineWarnings[line]->setText(
            fits ? QString()
                 : tr("Non entra: %1 mm in uno spazio di %2 mm")
                       .arg(QLocale().toString(width, 'f', 1), QLocale().toString(lines.at(line).boxWidthMm, 'f', 1)));
        // A fitting line gets 0, which hides its button; so does a size no larger than 0 from
        // largestFittingPoints.
        const qreal smaller = fits ? 0 : sheets::largestFittingPoints(lines.at(line));
        m_shrink[line]->setVisible(smaller > 0);
        m_shrink[line]->setText(tr("Riduci a %1 punti").arg(QLocale().toString(smaller)));
    }

    int shown = 1;
    try {
        // The check covers the whole plan, not just this sponsor; on failure its message replaces
        // the rule warning, Save is disabled and card 1 is shown.
        m_plan.check();
        m_ruleWarning->clear();
        shown = firstCardOf(m_plan, m_current);
    } catch (const Failure &failure) {
        m_ruleWarning->setText(failure.message());
        printable = false;
    }
    m_save->setEnabled(printable);
    // The preview is redrawn even when the plan cannot be saved, so the organiser sees the
    // overflow.
    m_preview->setCard(sponsor, shown);
}

void SponsorWindow::shrink(int line)
{
    if (m_current < 0)
        return;
    sheets::Sponsor &sponsor = m_plan.sponsors[m_current];
    // Indexes match m_lines: 0 the business line, 1 contacts, 2 the web line.
    const qreal points = sheets::largestFittingPoints(sheets::stripLines(sponsor).at(line));
    // No positive size fits, so the line keeps its size.
    if (points <= 0)
        return;
    qreal *sizes[3] = {&sponsor.businessPoints, &sponsor.contactPoints, &sponsor.webPoints};
    *sizes[line] = points;
    // readFields leaves point sizes alone, so the new size survives the refresh.
    refresh();
}

void SponsorWindow::chooseLogo()
{
    if (m_current < 0)
        return;
    const QString file = QFileDialog::getOpenFileName(this, tr("Scegli il logo"), QString(),
                                                      tr("Immagini (*.png *.jpg *.jpeg *.svg)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    try {
        sheets::Sponsor &sponsor = m_plan.sponsors[m_current];
        // If the logo cannot be read, the throw leaves the sponsor's previous logo and name
        // unchanged.
        sponsor.logo = sheets::readLogo(file, QSizeF(39.688, 9.790));
        sponsor.logoFile = QFileInfo(file).fileName();
        // Only the file name is kept on the sponsor; the full path waits here until save copies
        // it.
        m_logoSources[m_current] = file;
        m_logoName->setText(sponsor.logoFile);
        refresh();
    } catch (const Failure &failure) {
        showFailure(failure.message());
    }
}

bool SponsorWindow::save()
{
    try {
        readFields();
        m_plan.check();
        for (const sheets::Sponsor &sponsor : std::as_const(m_plan.sponsors)) {
            const QStringList overflowing = sheets::overflowingLines(sponsor);
            if (!overflowing.isEmpty())
                throw Failure(overflowing.first());
        }
        // Logos go beside the store, under a name of their sponsor's place
        // in the list, so that the event's folder holds all it prints.
        for (qsizetype i = 0; i < m_plan.sponsors.size(); ++i) {
            const QString source = m_logoSources.at(i);
            if (source.isEmpty())
                continue;
            // A name no other sponsor's logo has, whatever order the list took.
            QString name;
            // Tries sponsor-1, sponsor-2 and so on until no other sponsor's logo has the name: if
            // sponsor 0 holds "sponsor-1.png" and sponsor 2 brings "x.PNG", 1 is taken and
            // "sponsor-2.png" is used. The sponsor's own old name does not count against it.
            for (int number = 1; name.isEmpty(); ++number) {
                name = QStringLiteral("sponsor-%1.%2").arg(number).arg(QFileInfo(source).suffix().toLower());
                for (qsizetype other = 0; other < m_plan.sponsors.size(); ++other) {
                    if (other != i && m_plan.sponsors.at(other).logoFile == name)
                        name.clear();
                }
            }
            const QString target = QDir(m_plan.folder).filePath(name);
            // A source that already is the target is not copied, because removing the target first
            // would delete it.
            if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
                // QFile::copy does not overwrite an existing file, so the old one goes first.
                QFile::remove(target);
                if (!QFile::copy(source, target))
                    throw Failure(tr("Impossibile copiare il logo in '%1'").arg(QDir::toNativeSeparators(target)));
            }
            m_plan.sponsors[i].logoFile = name;
            // Clearing the source keeps a later save from copying the same logo again.
            m_logoSources[i].clear();
        }
        // The plan is written only after every logo is in the folder under the name it records.
        sheets::saveSponsorPlan(m_plan);
        return true;
    } catch (const Failure &failure) {
        showFailure(failure.message());
        return false;
    }
}

} // namespace sponsor
