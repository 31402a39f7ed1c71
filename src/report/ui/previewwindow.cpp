/*
 * Runs a report preview as a modal dialog: a toolbar of commands with icons drawn in code, a
 * PageView, and a status bar. The constructor makes the run from the factory and starts a
 * zero-interval single-shot timer, and layoutSlice then lays out a slice of bands per tick and
 * updates the progress text until the run is finished. showPages then enables the controls and
 * hands the run to the view. From then on the view's currentPageChanged and zoomChanged signals
 * keep the toolbar in step. Layout and print failures leave through the failed signal, which
 * showPreview connects to the caller's handler.
 */
#include "report/ui/previewwindow.h"

#include "base/failure.h"
#include "report/run.h"
#include "report/ui/pageview.h"
#include "report/ui/printing.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

// The toolbar icons are drawn on a grid of this many pixels a side.
constexpr int iconSize = 24;
constexpr QSize preferredSize(800, 900);
// Left free of the screen's available area for the window's frame.
constexpr QSize frameAllowance(40, 60);

constexpr QColor outlineColour(70, 70, 70);
constexpr QColor lineColour(160, 160, 160);
constexpr QColor accentColour(38, 96, 170);

using IconPainter = void (*)(QPainter &);

// Paints the same drawing twice, on a 24 and a 48 pixel pixmap, and adds both to one icon so Qt
// can pick by the screen's density.
QIcon drawnIcon(IconPainter paint)
{
    QIcon icon;
    // Drawn at twice the size too, so that it stays sharp on high-density screens.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(iconSize * scale, iconSize * scale);
        // With the ratio set, the painter still works in the 24-unit grid on the larger pixmap, so
        // one IconPainter serves both scales.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Half-pixel coordinates put one-pixel lines on whole pixels.
void paintSheet(QPainter &painter, const QRectF &sheet, bool withLines)
{
    painter.setPen(QPen(outlineColour, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    if (!withLines)
        return;
    painter.setPen(QPen(lineColour, 1));
    // Ruled lines every 2.5 units, from 3 below the top to 1.5 above the bottom: the 15-high sheet
    // at y 4.5 (bottom 19.5) gets lines at 7.5, 10, 12.5, 15 and 17.5, and the 7-high sheet at y
    // 14.5 gets only 17.5.
    for (qreal y = sheet.top() + 3; y < sheet.bottom() - 1.5; y += 2.5)
        painter.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
}

void paintPrint(QPainter &painter)
{
    // The sheet going in behind the printer body, then the body, then the printed sheet in front
    // of it, then a green lamp.
    paintSheet(painter, QRectF(6.5, 2.5, 11, 8), false);
    QLinearGradient body(0, 8, 0, 18);
    body.setColorAt(0, QColor(215, 215, 222));
    body.setColorAt(1, QColor(135, 135, 148));
    painter.setPen(QPen(outlineColour, 1));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);
    paintSheet(painter, QRectF(6.5, 14.5, 11, 7), true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 170, 60));
    painter.drawEllipse(QPointF(18.5, 11.5), 1.2, 1.2);
}

void paintWholePage(QPainter &painter)
{
    paintSheet(painter, QRectF(7.5, 4.5, 9, 15), true);
    painter.setPen(QPen(accentColour, 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(3.5, 1.5, 17, 21);
    // Length of each arm of the four corner brackets drawn round the sheet.
    constexpr qreal arm = 4;
    QPainterPath corners;
    corners.moveTo(frame.left(), frame.top() + arm);
    corners.lineTo(frame.topLeft());
    corners.lineTo(frame.left() + arm, frame.top());
    corners.moveTo(frame.right() - arm, frame.top());
    corners.lineTo(frame.topRight());
    corners.lineTo(frame.right(), frame.top() + arm);
    corners.moveTo(frame.right(), frame.bottom() - arm);
    corners.lineTo(frame.bottomRight());
    corners.lineTo(frame.right() - arm, frame.bottom());
    corners.moveTo(frame.left() + arm, frame.bottom());
    corners.lineTo(frame.bottomLeft());
    corners.lineTo(frame.left(), frame.bottom() - arm);
    painter.drawPath(corners);
}

void paintPageWidth(QPainter &painter)
{
    paintSheet(painter, QRectF(6.5, 2.5, 11, 19), true);
    painter.setPen(QPen(accentColour, 2));
    painter.drawLine(QPointF(3, 12), QPointF(21, 12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentColour);
    painter.drawPolygon(QPolygonF({QPointF(1, 12), QPointF(6, 8), QPointF(6, 16)}));
    painter.drawPolygon(QPolygonF({QPointF(23, 12), QPointF(18, 8), QPointF(18, 16)}));
}

void paintActualSize(QPainter &painter)
{
    paintSheet(painter, QRectF(4.5, 2.5, 15, 19), false);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(accentColour);
    painter.drawText(QRectF(4.5, 2.5, 15, 19), Qt::AlignCenter, QStringLiteral("1:1"));
}

void paintTriangle(QPainter &painter, qreal tipX, qreal baseX)
{
    painter.setPen(QPen(accentColour.darker(140), 1));
    painter.setBrush(accentColour);
    painter.drawPolygon(QPolygonF({QPointF(tipX, 12), QPointF(baseX, 5.5), QPointF(baseX, 18.5)}));
}

void paintPreviousPage(QPainter &painter)
{
    paintTriangle(painter, 7.5, 16.5);
}

void paintFirstPage(QPainter &painter)
{
    paintTriangle(painter, 10, 18);
    painter.drawRect(QRectF(5.5, 5.5, 2, 13));
}

// The forward commands are the backward ones seen in a mirror.
void mirror(QPainter &painter)
{
    // Maps x to 24 − x, so the tip of the previous-page triangle at 7.5 lands at 16.5 and points
    // right.
    painter.translate(iconSize, 0);
    painter.scale(-1, 1);
}

void paintNextPage(QPainter &painter)
{
    mirror(painter);
    paintPreviousPage(painter);
}

void paintLastPage(QPainter &painter)
{
    mirror(painter);
    paintFirstPage(painter);
}

} // namespace

// m_run is made by calling m_makeRun, so m_makeRun must be declared before m_run in the class, as
// members are initialised in declaration order.
PreviewWindow::PreviewWindow(RunFactory makeRun, QWidget *parent)
    : QDialog(parent), m_makeRun(std::move(makeRun)), m_run(m_makeRun())
{
    setWindowTitle(tr("Anteprima di stampa"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    auto *toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(iconSize, iconSize));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);

    m_view = new PageView(this);

    m_pageField = new QSpinBox(toolBar);
    m_pageField->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageField->setAlignment(Qt::AlignRight);
    // Jump when the number is complete, not at each digit typed.
    m_pageField->setKeyboardTracking(false);
    m_pageField->setRange(1, 1);
    m_pageField->setObjectName(QStringLiteral("pageField"));

    m_print = addCommand(drawnIcon(paintPrint), tr("Stampa"));
    m_print->setShortcut(QKeySequence::Print);
    toolBar->addAction(m_print);
    toolBar->addSeparator();

    auto *zoomGroup = new QActionGroup(this);
    // Each mode's action is checked from the view's current mode and kept in step with
    // zoomModeChanged, so a mode changed elsewhere (the zoom field, the wheel) is mirrored on the
    // toolbar.
    const std::pair<PageView::ZoomMode, QAction *> zoomCommands[] = {
        {PageView::ZoomMode::WholePage,
         addCommand(drawnIcon(paintWholePage), tr("Pagina intera"))},
        {PageView::ZoomMode::PageWidth,
         addCommand(drawnIcon(paintPageWidth), tr("Larghezza della pagina"))},
        {PageView::ZoomMode::ActualSize,
         addCommand(drawnIcon(paintActualSize), tr("100 %"))},
    };
    for (const auto &[mode, action] : zoomCommands) {
        action->setCheckable(true);
        action->setChecked(mode == m_view->zoomMode());
        zoomGroup->addAction(action);
        toolBar->addAction(action);
        // Using m_view as the context drops the connection along with the view.
        connect(action, &QAction::triggered, m_view, [this, mode] { m_view->setZoomMode(mode); });
        connect(m_view, &PageView::zoomModeChanged, action,
                [action, mode](PageView::ZoomMode shown) { action->setChecked(shown == mode); });
    }

    // The zoom on show in percent, whichever way it was chosen; a number
    // typed in it is a zoom of the user's own.
    m_zoomField = new QSpinBox(toolBar);
    m_zoomField->setObjectName(QStringLiteral("zoomField"));
    m_zoomField->setToolTip(tr("Ingrandimento"));
    m_zoomField->setRange(PageView::minZoomPercent, PageView::maxZoomPercent);
    m_zoomField->setSuffix(QStringLiteral(" %"));
    m_zoomField->setAlignment(Qt::AlignRight);
    m_zoomField->setKeyboardTracking(false);
    m_zoomField->setEnabled(false);
    toolBar->addWidget(m_zoomField);
    // A value typed here goes through setZoom, which turns the view's mode into a custom zoom.
    connect(m_zoomField, &QSpinBox::valueChanged, m_view, [this](int percent) { m_view->setZoom(percent / 100.0); });
    connect(m_view, &PageView::zoomChanged, m_zoomField, [this](qreal zoom) {
        // The whole page may be at a zoom the field's steps do not reach;
        // showing it must not make it a zoom of the user's own.
        const QSignalBlocker quiet(m_zoomField);
        m_zoomField->setValue(qRound(zoom * 100));
    });

    // Keys only, as in other programs: the toolbar keeps its commands.
    auto *zoomIn = new QAction(tr("Ingrandisci"), this);
    // Ctrl+= is added because on many keyboards the standard zoom-in key needs Shift.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QAction::triggered, m_view, &PageView::zoomIn);
    auto *zoomOut = new QAction(tr("Riduci"), this);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, m_view, &PageView::zoomOut);
    addActions({zoomIn, zoomOut});
    toolBar->addSeparator();

    m_firstPage = addCommand(drawnIcon(paintFirstPage), tr("Prima pagina"));
    m_firstPage->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)});
    m_previousPage = addCommand(drawnIcon(paintPreviousPage), tr("Pagina precedente"));
    m_previousPage->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_nextPage = addCommand(drawnIcon(paintNextPage), tr("Prossima pagina"));
    m_nextPage->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_lastPage = addCommand(drawnIcon(paintLastPage), tr("Ultima pagina"));
    m_lastPage->setShortcuts({QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)});

    m_pageCountLabel = new QLabel(toolBar);
    m_pageCountLabel->setContentsMargins(4, 0, 4, 0);

    toolBar->addAction(m_firstPage);
    toolBar->addAction(m_previousPage);
    toolBar->addWidget(m_pageField);
    toolBar->addWidget(m_pageCountLabel);
    toolBar->addAction(m_nextPage);
    toolBar->addAction(m_lastPage);

    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    m_closeButton = new QPushButton(tr("Rinuncia"), toolBar);
    // In a dialog a push button is the default one unless told otherwise, and
    // Return typed in the page field would then close the preview.
    m_closeButton->setAutoDefault(false);
    m_closeButton->setDefault(false);
    toolBar->addWidget(m_closeButton);

    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    m_statusLabel = new QLabel(statusBar);
    statusBar->addWidget(m_statusLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(statusBar);

    // All stay off until the layout finishes; showPages enables print and the page field, and the
    // page arrows follow from showPage once the view has a run.
    for (QAction *action : {m_print, m_firstPage, m_previousPage, m_nextPage, m_lastPage})
        action->setEnabled(false);
    m_pageField->setEnabled(false);

    connect(m_print, &QAction::triggered, this, &PreviewWindow::print);
    connect(m_firstPage, &QAction::triggered, m_view, [this] { m_view->setCurrentPage(0); });
    connect(m_previousPage, &QAction::triggered, m_view,
            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    connect(m_nextPage, &QAction::triggered, m_view,
            [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    connect(m_lastPage, &QAction::triggered, m_view,
            [this] { m_view->setCurrentPage(m_view->pageCount() - 1); });
    connect(m_pageField, &QSpinBox::valueChanged, m_view,
            [this](int number) { m_view->setCurrentPage(number - 1); });
    connect(m_view, &PageView::currentPageChanged, this, &PreviewWindow::showPage);
    connect(m_view, &PageView::failed, this, &PreviewWindow::failed);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // Falls back to the primary screen without a parent; boundedTo keeps the smaller of each
    // dimension, so an 800×900 request on a 1366×728 available area becomes 800×668.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    QSize size = preferredSize;
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - frameAllowance);
    resize(size);

    m_statusLabel->setText(tr("Calcolo delle pagine..."));
    m_view->setFocus();

    // A zero-interval timer runs each slice after pending events are handled, so the window stays
    // responsive while pages are counted.
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &PreviewWindow::layoutSlice);
    m_layoutTimer->start();
}

PreviewWindow::~PreviewWindow() = default;

bool PreviewWindow::pagesReady() const
{
    return m_view->run() != nullptr;
}

QAction *PreviewWindow::addCommand(const QIcon &icon, const QString &hint)
{
    auto *action = new QAction(icon, hint, this);
    action->setToolTip(hint);
    return action;
}

// reject() and accept() both end here, so the timer is stopped however the dialog closes.
void PreviewWindow::done(int result)
{
    // Closing while the pages are being counted cancels the count.
    m_layoutTimer->stop();
    QDialog::done(result);
}

void PreviewWindow::layoutSlice()
{
    bool finished = false;
    try {
        finished = m_run->layoutSome(bandsPerSlice);
    } catch (...) {
        // The failure is announced before the dialog closes; reject() runs through done(), which
        // stops the timer.
        emit failed(currentFailureMessage());
        reject();
        return;
    }
    if (finished) {
        showPages();
        return;
    }
    // Widened to 64 bits so the product by 100 cannot overflow an int; 37 of 120 bands gives 3700
    // / 120 = 30 %, truncated.
    const qint64 percent = qint64(m_run->bandsLaidOut()) * 100 / m_run->bandCount();
    m_statusLabel->setText(tr("Calcolo delle pagine... %1 %").arg(percent));
    // Single shot and started again only here, so that no slice can run while
    // a failure of the previous one is still on screen.
    m_layoutTimer->start();
}

// The field's range is set before setRun, because setRun emits currentPageChanged and showPage
// then sets the field's value, which a 1..1 range would clamp.
void PreviewWindow::showPages()
{
    m_pageField->setRange(1, m_run->pageCount());
    m_pageCountLabel->setText(tr("di %1").arg(m_run->pageCount()));
    m_pageField->setEnabled(true);
    // The zoom field is usable only from here on, while zoomChanged may already have given it a
    // value.
    m_zoomField->setEnabled(true);
    m_print->setEnabled(true);
    // The button still rejects; only its text changes once there are pages.
    m_closeButton->setText(tr("Chiudi"));
    m_view->setRun(m_run.get());
}

void PreviewWindow::showPage(int index)
{
    const int count = m_view->pageCount();
    // With a single page all four page commands are off.
    m_firstPage->setEnabled(index > 0);
    m_previousPage->setEnabled(index > 0);
    m_nextPage->setEnabled(index + 1 < count);
    m_lastPage->setEnabled(index + 1 < count);
    // Setting the field emits valueChanged, which calls setCurrentPage with the same index; that
    // returns at once since the page is already current.
    m_pageField->setValue(index + 1);
    m_statusLabel->setText(tr("Pagina %1 di %2").arg(QString::number(index + 1), QString::number(count)));
}

void PreviewWindow::print()
{
    try {
        // printRun is handed the factory, not the run on show.
        printRun(this, m_makeRun);
    } catch (...) {
        // Reported through the same signal as layout failures, but the preview stays open.
        emit failed(currentFailureMessage());
    }
}

void showPreview(QWidget *parent, const RunFactory &makeRun,
                 const std::function<void(const QString &message)> &reportFailure)
{
    // The dialog lives on the stack and exec blocks until it closes; the connection, with the
    // dialog as context, ends with it.
    PreviewWindow preview(makeRun, parent);
    QObject::connect(&preview, &PreviewWindow::failed, &preview, reportFailure);
    preview.exec();
}

} // namespace report
