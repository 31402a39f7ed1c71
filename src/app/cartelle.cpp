/*
 * Builds the main window and binds its commands. The constructor loads the two sheet layouts, sets
 * the store query's text and a default report viewer, builds the fixed-size controls, centres the
 * window, and only then opens the store through FormCreate. The two print buttons pass a run
 * factory to showReport: the board's is built from its layout alone, the cards' from the layout,
 * the store's pipeline, the count and the series text. By default showReport opens the print
 * preview, and setReportViewer can replace it. Every handler runs inside widgets::guarded, and the
 * destructor closes the query before its connection.
 */
#include "app/cartelle.h"

#include "app/resources.h"
#include "board/cartellone.h"
#include "base/cardcount.h"
#include "base/fonts.h"
#include "report/ui/previewwindow.h"
#include "sheets/boardsheet.h"
#include "sheets/cardsheet.h"
#include "widgets/failurereport.h"
#include "widgets/groupbox.h"
#include "widgets/label.h"
#include "widgets/linkfield.h"
#include "widgets/office2003.h"
#include "widgets/picturebutton.h"
#include "widgets/spinedit.h"
#include "widgets/statusbar.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>

namespace {

// The client area's fixed size in pixels; the banner panel and the status bar span its full width.
constexpr int clientWidth = 385;
constexpr int clientHeight = 224;

const char linkTarget[] = "numerella.example";
const char statusNotice[] = QT_TR_NOOP(
    "Numerella - Laboratorio Tombola Creativa, Via dei Numeri 90, Borgo Fortuna");

// Takes the shared family mapping, which turns hinting off for millimetre layout, and turns
// default hinting back on for text drawn on screen.
QFont windowFont(const QString &family, qreal pointSize, bool bold = false)
{
    QFont font = base::fonts::font(family, pointSize, bold);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    return font;
}

// Only the position is set here.
widgets::Label *label(const QString &text, const QPoint &place, QWidget *parent)
{
    auto *result = new widgets::Label(text, parent);
    result->move(place);
    return result;
}

} // namespace

TCartelle::TCartelle(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    // Runs before buildControls, which loads the :/app/ images.
    app::ensureResources();
    ReportTombola = sheets::cardSheetLayout();
    ReportCartellone = sheets::boardSheetLayout();
    // The query text is set before FormCreate opens the data set.
    ADODataSetSelezione.setCommandText(QString::fromLatin1(store::startQuery));
    // The default viewer is the modal preview, with failures reported through
    // widgets::reportFailure.
    showReport = [](QWidget *parent, const report::RunFactory &makeRun) {
        report::showPreview(parent, makeRun, widgets::reportFailure);
    };
    buildControls();
    // Needs the size fixed in buildControls. With no primary screen the window stays where Qt puts
    // it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A store that fails to open is reported here, and construction still completes.
    widgets::guarded([this] { FormCreate(); });
}

TCartelle::~TCartelle()
{
    // FormDestroy runs guarded because a failure must not escape a destructor.
    hide();
    widgets::guarded([this] { FormDestroy(); });
}

void TCartelle::buildControls()
{
    setObjectName(QStringLiteral("Cartelle"));
    setWindowTitle(QStringLiteral("Numerella"));
    setFixedSize(clientWidth, clientHeight);
    setFont(windowFont(QStringLiteral("Tahoma"), 8));
    setPalette(widgets::office2003::palette());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Tab order follows creation order within each parent, and the window's
    // chain is set below: count, card print, series, board print, link.
    GroupBox1 = new widgets::GroupBox(tr("Numero di Cartelle da Stampare "), this);
    // Pixel positions in the fixed client area: this group ends at 136 + 62 = 198, above the
    // status bar at 204.
    GroupBox1->setGeometry(8, 136, 369, 62);

    NumeroCartelle = new widgets::SpinEdit(GroupBox1);
    // The count is kept between 1 and base::maxCardCount (6000), the most cards one run prints.
    NumeroCartelle->setRange(1, base::maxCardCount);
    NumeroCartelle->setValue(1);
    NumeroCartelle->setFont(windowFont(QStringLiteral("Courier New"), 18, true));
    NumeroCartelle->setGeometry(11, 19, 151, NumeroCartelle->sizeHint().height());

    const QImage printerImage(QStringLiteral(":/app/printer.png"));
    // Magenta pixels become transparent. The same pixmap serves both print buttons.
    const QPixmap printer = widgets::PictureButton::maskedPixmap(printerImage, QColor(255, 0, 255));
    cxButton2 = new widgets::PictureButton(tr("Anteprima e Stampa"), printer, GroupBox1);
    cxButton2->setGeometry(214, 19, 144, 33);

    // The series letter, starting at "A", is passed as text to the card sheet runs.
    Edit1 = new QLineEdit(QStringLiteral("A"), GroupBox1);
    Edit1->setGeometry(168, 24, 40, 26);
    Edit1->setFont(windowFont(QStringLiteral("Courier New"), 12, true));

    GroupBox2 = new widgets::GroupBox(tr("Cartellone"), this);
    GroupBox2->setGeometry(208, 68, 169, 62);
    cxButton1 = new widgets::PictureButton(tr("Anteprima e Stampa"), printer, GroupBox2);
    cxButton1->setGeometry(14, 18, 144, 33);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, clientWidth, 62);
    Panel1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);   // 2 px sunken border
    Panel1->setLineWidth(2);
    Panel1->setAutoFillBackground(true);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(panelPalette);
    Panel1->setFocusPolicy(Qt::NoFocus);
    // The banner fills the panel inside its 2 px border: 385 - 2 * 2 = 381 wide and 62 - 4 = 58
    // high.
    Image1 = new QLabel(Panel1);
    Image1->setGeometry(2, 2, 381, 58);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap(QStringLiteral(":/app/banner.png")));

    cxHyperLinkEdit1 = new widgets::LinkField(QString::fromLatin1(linkTarget), this);
    cxHyperLinkEdit1->move(80, 113);
    cxHyperLinkEdit1->resize(102, cxHyperLinkEdit1->sizeHint().height());

    dxStatusBar1 = new widgets::StatusBar(this);
    dxStatusBar1->setGeometry(0, 204, clientWidth, 20);
    dxStatusBar1->setFont(windowFont(QStringLiteral("Tahoma"), 8));
    dxStatusBar1->setText(tr(statusNotice));

    const QImage windowImage(QStringLiteral(":/app/window.png"));
    // This icon's transparent colour is read from its bottom-left pixel rather than fixed.
    cxButton3 = new widgets::PictureButton(
        tr("Cartellone Elettronico"),
        widgets::PictureButton::maskedPixmap(windowImage, windowImage.pixelColor(0, windowImage.height() - 1)),
        this);
    cxButton3->setGeometry(222, 121, 144, 33);
    // Created hidden and disabled, so no click can reach cxButton3Click.
    cxButton3->setVisible(false);
    cxButton3->setEnabled(false);

    // Labels size themselves to their texts.
    Label4 = label(tr("Generatore di Cartelle"), QPoint(10, 76), this);
    Label4->setFont(windowFont(QStringLiteral("Tahoma"), 14));
    Label2 = label(tr("Vuoi ricevere  i nostri aggiornamenti"), QPoint(16, 102), this);
    Label3 = label(tr("visita il sito "), QPoint(22, 114), this);

    // Each control gets its member's name as its object name, so findChild can find it by that
    // name.
    const std::pair<QWidget *, const char *> names[] = {
        {GroupBox1, "GroupBox1"}, {NumeroCartelle, "NumeroCartelle"}, {cxButton2, "cxButton2"},
        {Edit1, "Edit1"}, {GroupBox2, "GroupBox2"}, {cxButton1, "cxButton1"},
        {Panel1, "Panel1"}, {Image1, "Image1"}, {cxHyperLinkEdit1, "cxHyperLinkEdit1"},
        {dxStatusBar1, "dxStatusBar1"}, {cxButton3, "cxButton3"}, {Label4, "Label4"},
        {Label2, "Label2"}, {Label3, "Label3"}};
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));

    // Closes the chain into a loop from the link back to the count. The group boxes, the panel,
    // the labels and the hidden button are left out.
    setTabOrder(NumeroCartelle, cxButton2);
    setTabOrder(cxButton2, Edit1);
    setTabOrder(Edit1, cxButton1);
    setTabOrder(cxButton1, cxHyperLinkEdit1);
    setTabOrder(cxHyperLinkEdit1, NumeroCartelle);
    NumeroCartelle->setFocus(Qt::OtherFocusReason);

    // cxButton2, in the count group, prints cards and cxButton1 prints the board. Each click runs
    // guarded, so a failure is reported and does not unwind into the event loop.
    connect(cxButton2, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Button1Click(); }); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Button2Click(); }); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { widgets::guarded([this] { cxButton3Click(); }); });
}

void TCartelle::setReportViewer(ReportViewer viewer)
{
    showReport = std::move(viewer);
}

void TCartelle::FormCreate()
{
    // The connection string is set just before opening, and FormDestroy clears it again.
    ADOConnection.setConnectionString(QString::fromLatin1(store::cardStoreConnectionString));
    // If this throws, the data set is not opened, and the guard around FormCreate reports the
    // failure.
    ADOConnection.open();
    ADODataSetSelezione.open();
}

void TCartelle::FormDestroy()
{
    // Closes in the reverse order of opening: the data set before the connection it reads from.
    ADODataSetSelezione.close();
    ADOConnection.close();
    ADOConnection.setConnectionString(QString());
}

void TCartelle::Button1Click()
{
    // The count and the series letter are read at click time, together with the card layout and
    // the store's pipeline.
    showReport(this, sheets::cardSheetRuns(ReportTombola, DBPipeReport, NumeroCartelle->value(),
                                           Edit1->text()));
}

void TCartelle::Button2Click()
{
    // The board sheet needs only its layout, not the store's data.
    showReport(this, sheets::boardSheetRuns(ReportCartellone));
}

void TCartelle::cxButton3Click()
{
    board::openElectronicBoard(this);
}
