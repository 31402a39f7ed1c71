/*
 * Tests the print preview window, the modal preview and print entry points, and printing to PDF,
 * using card sheets built from synthetic rows. CardRows makes the data and FailingRows makes it
 * throw from a chosen row. CardSheet pairs the rows with the card layout and counts every run its
 * factory makes. Helpers find toolbar commands by tooltip, as a user would see them, and read
 * printed page numbers back from a PDF with pdftotext. Modal calls are driven by a QTimer that
 * polls for the active modal widget and closes it, since those calls block until closed.
 */
#include "base/failure.h"
#include "base/fonts.h"
#include "report/pipeline.h"
#include "report/run.h"
#include "report/ui/pageview.h"
#include "report/ui/previewwindow.h"
#include "report/ui/printing.h"
#include "sheets/cardsheet.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using report::PageView;
using report::PreviewWindow;
using ZoomMode = report::PageView::ZoomMode;

namespace {

// Rows per printed page of the card sheet: the tests count on N * cardsPerPage rows giving N
// pages, as in 6 * 5 rows giving six pages numbered 0 to 5.
constexpr int cardsPerPage = 5;

// Card rows numbered from 1. Each row of a card leaves four of its nine cells
// empty, as a real card does.
class CardRows : public report::DataPipeline
{
public:
    // The row count is fixed here; text() makes every value from the row and field indexes, so no
    // data is stored.
    explicit CardRows(int rows) : m_rows(rows) {}

    int rowCount() const override { return m_rows; }

    // "ID" in any case maps to field 0, and "Campo1" to "Campo27" map to fields 1 to 27; any other
    // name, or a number out of range, gives -1. For example "campo27" gives 27 and "Campo28" gives
    // -1.
    int fieldIndex(const QString &name) const override
    {
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return 0;
        if (!name.startsWith(QLatin1String("Campo"), Qt::CaseInsensitive))
            return -1;
        bool isNumber = false;
        // mid(5) drops the five letters of the prefix, so "Campo05" also parses, as 5.
        const int campo = name.mid(5).toInt(&isNumber);
        return isNumber && campo >= 1 && campo <= 27 ? campo : -1;
    }

    // Field 0 is the 1-based row number. Fields 1 to 27 form three card rows of nine columns, and
    // any other field is empty.
    QString text(int row, int field) const override
    {
        if (field == 0)
            return QString::number(row + 1);
        if (field < 1 || field > 27)
            return QString();
        const int column = (field - 1) % 9;
        const int cardRow = (field - 1) / 9;
        // For a fixed row and card row, (column + row + 2 * cardRow) % 9 takes each value from 0
        // to 8 once across the nine columns, so exactly four cells are empty. Row 0, field 1 gives
        // (0 + 0 + 0) % 9 = 0, which is empty.
        if ((column + row + 2 * cardRow) % 9 < 4)
            return QString();
        // Each filled cell holds a number from 1 to 89 in its column's decade. Row 0, field 5 is
        // column 4 of card row 0, which is filled, and gives 4 * 10 + 0 + 1 = 41.
        return QString::number(column * 10 + (row + cardRow) % 9 + 1);
    }

private:
    int m_rows;
};

// Rows whose store fails from a given row on.
class FailingRows : public CardRows
{
public:
    // Rows from firstFailing on throw for every field, the ID included; rows before it read as
    // CardRows.
    FailingRows(int rows, int firstFailing) : CardRows(rows), m_firstFailing(firstFailing) {}

    QString text(int row, int field) const override
    {
        if (row >= m_firstFailing)
            throw Failure(QStringLiteral("Riga %1 illeggibile").arg(row + 1));
        return CardRows::text(row, field);
    }

private:
    int m_firstFailing;
};

// The card sheet over a number of rows, and the factory a preview is given.
struct CardSheet
{
    // The layout is the stock card sheet with series letter "A" set. The rows are passed to each
    // run by pointer, so a CardSheet must outlive every run and factory it hands out.
    explicit CardSheet(int rows) : rows(rows), layout(sheets::cardSheetLayout())
    {
        sheets::setSeriesLetter(layout, QStringLiteral("A"));
    }

    report::RunFactory factory()
    {
        // The lambda captures this, so the factory is only usable while the CardSheet exists. Each
        // call makes a new run over the same rows and layout, and runsMade counts the calls.
        return [this] {
            ++runsMade;
            return std::make_unique<report::ReportRun>(layout, &rows);
        };
    }

    CardRows rows;
    report::Layout layout;
    // The tests read this to check how many runs a preview or print call asked for.
    int runsMade = 0;
};

// Returns the first action among the window's descendants whose tooltip equals the hint, or null
// if none matches.
QAction *command(const QWidget &window, const QString &hint)
{
    const QList<QAction *> actions = window.findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->toolTip() == hint)
            return action;
    }
    return nullptr;
}

// The toolbar button of a command, to be clicked as the user does.
QToolButton *commandButton(const QWidget &window, const QString &hint)
{
    // A missing command gives null here too, so callers that check the button also catch an absent
    // action.
    QAction *action = command(window, hint);
    if (!action)
        return nullptr;
    // An action lists the widgets it is shown in; the first QToolButton among them is the toolbar
    // button.
    const QList<QObject *> shownIn = action->associatedObjects();
    for (QObject *object : shownIn) {
        if (auto *button = qobject_cast<QToolButton *>(object))
            return button;
    }
    return nullptr;
}

// The page number of each page of a PDF file, read from its footer, in file order.
QList<int> footerPageNumbers(const QString &pdfPath)
{
    QProcess process;
    // With -layout the text keeps its page layout, and "-" sends it to standard output instead of
    // a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // A process that fails to start, times out or exits non-zero gives an empty list, which then
    // fails any comparison with the expected pages.
    if (!process.waitForFinished() || process.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so splitting on it gives one piece per page plus
    // an empty tail. Two pages give three pieces, and the tail is dropped below.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression footer(QStringLiteral("Pagina (\\d+) di (\\d+)"));
    QList<int> numbers;
    for (const QString &page : pages) {
        const QRegularExpressionMatch match = footer.match(page);
        // A page without a "Pagina N di M" footer is recorded as 0, so it still takes its place in
        // the order.
        numbers.append(match.hasMatch() ? match.captured(1).toInt() : 0);
    }
    return numbers;
}

// Skips the calling test when pdftotext cannot be found on the path, because the printed pages can
// only be checked by reading them back.
void requirePdfText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) reads the printed pages back");
}

} // namespace

// QtTest runs each private slot as a test in declaration order. A slot ending in _data feeds rows
// to the slot of the same name, and cleanup runs after each test row.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void commandHints_data();
    void commandHints();
    void cancelsWhileComputingThenCloses();
    void cancelStopsTheComputing();
    void showPreviewReturnsWhenClosed();
    void showPreviewReportsToItsOwner();
    void opensAtWholePageOnFirstPage();
    void zoomCommands_data();
    void zoomCommands();
    void zoomGeometry();
    void zoomOfTheUsersOwn_data();
    void zoomOfTheUsersOwn();
    void zoomFieldFollowsFixedZooms();
    void ctrlWheelZoomsAboutThePointer();
    void paging_data();
    void paging();
    void pageField();
    void rendersOnlyThePagesShown();
    void printFailureIsReported();
    void pageFailureIsReportedOnce();

    void printerTakesTheLayoutsPaper();
    void printsTheChosenPages_data();
    void printsTheChosenPages();
    void cancellingStopsPrinting();
    void printDialogOffersRangeCopiesNoFile();

private:
    // A preview of the sheet, shown, active and with its pages on show.
    void openReady(PreviewWindow &window);
    // What the window reports to its owner goes to m_failures.
    void collectFailures(PreviewWindow &window);

    // Messages the window reported through its failed signal. The list is cleared after every test
    // so reports do not carry over.
    QStringList m_failures;
};

void TestPreview::initTestCase()
{
    // Runs once before all tests, so every page is laid out and drawn with the application's
    // fonts.
    base::fonts::loadApplicationFonts();
}

void TestPreview::cleanup()
{
    // Runs after each test function and after each data row.
    m_failures.clear();
}

void TestPreview::openReady(PreviewWindow &window)
{
    window.show();
    // The window must be active for the key clicks that later tests send to the page view.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Pages are computed in slices on the event loop, so this polls while processing events until
    // all pages are ready or the default timeout ends.
    QTRY_VERIFY(window.pagesReady());
}

void TestPreview::collectFailures(PreviewWindow &window)
{
    // The test object is the connection's context, so the connection ends when the test object is
    // destroyed.
    connect(&window, &PreviewWindow::failed, this,
            [this](const QString &message) { m_failures.append(message); });
}

void TestPreview::commandHints_data()
{
    QTest::addColumn<QString>("hint");
    // Each hint is both the row name and the tooltip the command must carry.
    for (const char *hint : {"Stampa", "Pagina intera", "Larghezza della pagina", "100 %",
                             "Prima pagina", "Pagina precedente", "Prossima pagina", "Ultima pagina"})
        QTest::newRow(hint) << QString::fromUtf8(hint);
}

void TestPreview::commandHints()
{
    QFETCH(QString, hint);
    CardSheet sheet(6 * cardsPerPage);
    // The window is never shown: its commands and toolbar buttons must exist from construction.
    PreviewWindow window(sheet.factory());

    QCOMPARE(window.windowTitle(), QStringLiteral("Anteprima di stampa"));
    QToolButton *button = commandButton(window, hint);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), hint);
    // Every command button must show an icon and not only text.
    QVERIFY(!button->icon().isNull());
}

void TestPreview::cancelsWhileComputingThenCloses()
{
    // 6000 rows give 1200 pages, which is enough work that the count cannot finish before the
    // window is shown.
    CardSheet sheet(1200 * cardsPerPage);
    PreviewWindow window(sheet.factory());

    // Before showing, nothing has been computed: the close button offers to cancel, printing is
    // disabled and no pages are ready.
    QCOMPARE(window.closeButton()->text(), QStringLiteral("Rinuncia"));
    QVERIFY(!command(window, QStringLiteral("Stampa"))->isEnabled());
    QVERIFY(!window.pagesReady());

    window.show();
    // Computing starts once the window is shown. The button switches to "Chiudi" when the count is
    // done, and this waits for that with the default timeout.
    QTRY_COMPARE(window.closeButton()->text(), QStringLiteral("Chiudi"));
    QVERIFY(window.run().isLaidOut());
    QCOMPARE(window.run().pageCount(), 1200);
    QVERIFY(command(window, QStringLiteral("Stampa"))->isEnabled());
    // When the count ends the page field's upper bound and the label next to it must show the
    // total.
    QCOMPARE(window.findChild<QSpinBox *>(QStringLiteral("pageField"))->maximum(), 1200);
    QStringList labels;
    for (const QLabel *label : window.findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY(labels.contains(QStringLiteral("di 1200")));

    // After computing has finished, the same button closes the window.
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void TestPreview::cancelStopsTheComputing()
{
    CardSheet sheet(1200 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    window.show();

    // The close button is clicked right after show, while the pages are still being counted, and
    // this rejects the dialog.
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Rejected));

    // A slice is due on every turn of the event loop while the count goes on.
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(!window.run().isLaidOut());
    // Some bands remain unlaid and no page has been drawn, which shows the work stopped instead of
    // running on in the background.
    QVERIFY(window.run().bandsLaidOut() < window.run().bandCount());
    QVERIFY(!window.pagesReady());
    QCOMPARE(window.pageView()->renderCount(), 0);
}

void TestPreview::showPreviewReturnsWhenClosed()
{
    CardSheet sheet(3 * cardsPerPage);
    QString seenTitle;
    int seenPages = 0;
    // showPreview blocks until its window closes, so the timer does the closing from inside the
    // modal loop.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, &closer, [&] {
        auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        // The timer fires every 10 ms; it waits until a preview is the active modal widget and its
        // pages are ready before it reads and closes it.
        if (!preview || !preview->pagesReady())
            return;
        seenTitle = preview->windowTitle();
        seenPages = preview->run().pageCount();
        preview->closeButton()->click();
    });
    closer.start();

    // The owner's handler stores messages in m_failures, which must stay empty for a sheet that
    // draws cleanly.
    report::showPreview(nullptr, sheet.factory(),
                        [this](const QString &message) { m_failures.append(message); });

    QCOMPARE(seenTitle, QStringLiteral("Anteprima di stampa"));
    // 15 rows give three pages. A single run made shows that the preview builds one run for its
    // whole life.
    QCOMPARE(seenPages, 3);
    QCOMPARE(sheet.runsMade, 1);
    // No modal widget is left once showPreview returns.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_failures.isEmpty());
}

// The preview knows nothing of the program that opened it: a page that
// fails to draw goes to the owner's handler while the preview stays open.
void TestPreview::showPreviewReportsToItsOwner()
{
    // Every row fails, so drawing the first page throws on row index 0, which reports "Riga 1
    // illeggibile".
    FailingRows rows(cardsPerPage, 0);
    const report::Layout layout = sheets::cardSheetLayout();
    QStringList reported;
    bool previewOpenWhenReported = false;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, &closer, [&] {
        auto *preview = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
        // The timer closes the preview only after the handler has been called, so the report has
        // to arrive while the window is open.
        if (preview && !reported.isEmpty())
            preview->closeButton()->click();
    });
    closer.start();

    report::showPreview(nullptr, [&] { return std::make_unique<report::ReportRun>(layout, &rows); },
                        [&](const QString &message) {
        reported.append(message);
        // The handler records whether the preview was still the active modal widget when the
        // failure reached it.
        previewOpenWhenReported = qobject_cast<PreviewWindow *>(QApplication::activeModalWidget());
    });

    // Exactly one report is expected, even though the page is drawn while the window stays open.
    QCOMPARE(reported, QStringList{QStringLiteral("Riga 1 illeggibile")});
    QVERIFY(previewOpenWhenReported);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPreview::opensAtWholePageOnFirstPage()
{
    CardSheet sheet(6 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    // The spy is set up before the window is shown so the first page's render is not missed.
    QSignalSpy rendered(window.pageView(), &PageView::pageRendered);
    openReady(window);

    // The window opens at a normal size within the screen's available area, neither maximised nor
    // full screen.
    QVERIFY(!(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
    const QRect available = window.screen()->availableGeometry();
    QVERIFY(window.width() <= available.width());
    QVERIFY(window.height() <= available.height());

    PageView *view = window.pageView();
    QCOMPARE(view->zoomMode(), ZoomMode::WholePage);
    QCOMPARE(view->currentPage(), 0);
    QCOMPARE(window.findChild<QSpinBox *>(QStringLiteral("pageField"))->value(), 1);
    // At whole page the paper fits inside the viewport, so neither scroll bar has any range.
    QVERIFY(view->viewport()->rect().contains(view->paperRect()));
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    // The paper fills the height it is given, as A4 portrait in a wider window.
    QVERIFY(view->paperRect().height()
            >= view->viewport()->height() - 2 * PageView::paperMargin - 3);

    QTRY_VERIFY(!rendered.isEmpty());
    // The first page drawn is page 0.
    QCOMPARE(rendered.first().first().toInt(), 0);
}

void TestPreview::zoomCommands_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<ZoomMode>("mode");
    QTest::newRow("page width") << QStringLiteral("Larghezza della pagina") << ZoomMode::PageWidth;
    QTest::newRow("actual size") << QStringLiteral("100 %") << ZoomMode::ActualSize;
    QTest::newRow("whole page") << QStringLiteral("Pagina intera") << ZoomMode::WholePage;
}

void TestPreview::zoomCommands()
{
    QFETCH(QString, hint);
    QFETCH(ZoomMode, mode);
    CardSheet sheet(2 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    openReady(window);

    // 100 % and then page width are chosen first, so every row switches away from some other mode.
    // For the page width row, its command is clicked twice in a row and must stay chosen.
    QTest::mouseClick(commandButton(window, QStringLiteral("100 %")), Qt::LeftButton);
    QTest::mouseClick(commandButton(window, QStringLiteral("Larghezza della pagina")), Qt::LeftButton);
    QTest::mouseClick(commandButton(window, hint), Qt::LeftButton);

    QCOMPARE(window.pageView()->zoomMode(), mode);
    const QStringList zooms = {QStringLiteral("Pagina intera"), QStringLiteral("Larghezza della pagina"),
                               QStringLiteral("100 %")};
    // The three zoom commands are exclusive: only the one clicked last is checked.
    for (const QString &zoom : zooms)
        QCOMPARE(command(window, zoom)->isChecked(), zoom == hint);
}

void TestPreview::zoomGeometry()
{
    CardSheet sheet(2 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    // At 700 by 640 the viewport is narrower and lower than an A4 page at actual size, so both
    // scroll bars have to appear.
    window.resize(700, 640);
    openReady(window);
    PageView *view = window.pageView();

    // Scroll bars come and go when the scroll area next lays itself out.
    QTest::mouseClick(commandButton(window, QStringLiteral("100 %")), Qt::LeftButton);
    QCOMPARE(view->zoom(), 1.0);
    // 210 mm at 96 dots per inch.
    QCOMPARE(view->paperRect().width(), 794);
    QTRY_VERIFY(view->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(view->verticalScrollBar()->isVisible());

    QTest::mouseClick(commandButton(window, QStringLiteral("Larghezza della pagina")), Qt::LeftButton);
    // At page width the paper fits across but an A4 portrait page is still taller than the
    // viewport, so only the vertical bar stays. The paper may fall short of the room by up to 3
    // pixels of rounding.
    QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(view->verticalScrollBar()->isVisible());
    const int room = view->viewport()->width() - 2 * PageView::paperMargin;
    QVERIFY(view->paperRect().width() <= room);
    QVERIFY(view->paperRect().width() >= room - 3);

    QTest::mouseClick(commandButton(window, QStringLiteral("Pagina intera")), Qt::LeftButton);
    QTRY_VERIFY(!view->verticalScrollBar()->isVisible());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QVERIFY(view->viewport()->rect().contains(view->paperRect()));
    QVERIFY(view->zoom() < 1.0);
}

void TestPreview::zoomOfTheUsersOwn_data()
{
    // From actual size: "wheel:" and the angle turned with Ctrl held, "key:"
    // and a key sequence, "field:" and a percentage typed.
    QTest::addColumn<QStringList>("steps");
    // The zoom after the steps, as a rounded percentage. The rows expect steps of fixed sizes: two
    // notches give 125 rather than the 121 that multiplying by 1.1 twice would give, and three
    // half notches of 60 add up to a single step.
    QTest::addColumn<int>("percent");
    QTest::newRow("ctrl+wheel away") << QStringList{"wheel:120"} << 110;
    QTest::newRow("ctrl+wheel towards") << QStringList{"wheel:-120"} << 90;
    QTest::newRow("ctrl+wheel two notches") << QStringList{"wheel:240"} << 125;
    QTest::newRow("ctrl+wheel in small steps") << QStringList{"wheel:60", "wheel:60", "wheel:60"} << 110;
    QTest::newRow("ctrl plus") << QStringList{"key:Ctrl++"} << 110;
    QTest::newRow("ctrl equals") << QStringList{"key:Ctrl+="} << 110;
    QTest::newRow("ctrl minus") << QStringList{"key:Ctrl+-"} << 90;
    QTest::newRow("ctrl minus thrice") << QStringList{"key:Ctrl+-", "key:Ctrl+-", "key:Ctrl+-"} << 67;
    QTest::newRow("typed") << QStringList{"field:140"} << 140;
    // After a typed 140, Ctrl plus goes to 150, the next step above the typed value, and not to
    // 140 * 1.1.
    QTest::newRow("typed then ctrl plus") << QStringList{"field:140", "key:Ctrl++"} << 150;
    // 300 and 10 are the bounds: once a bound is reached, further steps in the same direction,
    // from key or wheel, leave the zoom there.
    QTest::newRow("stops at the largest") << QStringList{"field:300", "key:Ctrl++", "wheel:120"} << 300;
    QTest::newRow("stops at the smallest") << QStringList{"field:10", "key:Ctrl+-", "wheel:-120"} << 10;
}

void TestPreview::zoomOfTheUsersOwn()
{
    QFETCH(QStringList, steps);
    QFETCH(int, percent);
    CardSheet sheet(2 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    openReady(window);
    PageView *view = window.pageView();
    auto *field = window.findChild<QSpinBox *>(QStringLiteral("zoomField"));
    QVERIFY(field);
    QCOMPARE(field->toolTip(), QStringLiteral("Ingrandimento"));
    // Every row starts from actual size, so the field reads 100 before the first step.
    QTest::mouseClick(commandButton(window, QStringLiteral("100 %")), Qt::LeftButton);
    QCOMPARE(field->value(), 100);

    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("wheel:"))) {
            QWidget *viewport = view->viewport();
            const QPointF centre = QRectF(viewport->rect()).center();
            // Only the vertical angle is set. With Ctrl held the wheel zooms and does not scroll,
            // and the event goes to the viewport at its centre, as a real wheel over the page
            // would.
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(),
                              QPoint(0, step.mid(6).toInt()), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else if (step.startsWith(QLatin1String("key:"))) {
            // "Ctrl++" parses to one key combination of Ctrl and Plus; the count check catches a
            // string that parses into more than one.
            const QKeySequence key = QKeySequence::fromString(step.mid(4));
            QCOMPARE(key.count(), 1);
            QTest::keyClick(view, key[0].key(), key[0].keyboardModifiers());
        } else {
            // mid(6) drops "field:". Selecting all first makes the typed digits replace the
            // current value, and Return commits it.
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, step.mid(6));
            QTest::keyClick(field, Qt::Key_Return);
        }
    }

    // Each zoom reached by wheel, key or typing is Custom, and none of the fixed zoom commands
    // stays checked.
    QCOMPARE(view->zoomMode(), ZoomMode::Custom);
    QCOMPARE(qRound(view->zoom() * 100), percent);
    QCOMPARE(field->value(), percent);
    // 210 mm at 96 dots per inch, scaled; the page is drawn at whole dots per inch.
    QVERIFY(qAbs(view->paperRect().width() - 794 * percent / 100) <= 8);
    const QStringList zooms = {QStringLiteral("Pagina intera"), QStringLiteral("Larghezza della pagina"),
                               QStringLiteral("100 %")};
    for (const QString &zoom : zooms)
        QVERIFY2(!command(window, zoom)->isChecked(), qPrintable(zoom));
    // Still the first page: the wheel with Ctrl held zooms and turns no page.
    QCOMPARE(view->currentPage(), 0);
}

void TestPreview::zoomFieldFollowsFixedZooms()
{
    CardSheet sheet(2 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    window.resize(700, 640);
    openReady(window);
    PageView *view = window.pageView();
    auto *field = window.findChild<QSpinBox *>(QStringLiteral("zoomField"));

    // Opens at whole page, which is below actual size in a window this small.
    QCOMPARE(field->value(), qRound(view->zoom() * 100));
    QVERIFY(field->value() < 100);
    // Ctrl+Plus is sent to the view without focusing the field first, and it still turns the mode
    // to Custom.
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view->zoomMode(), ZoomMode::Custom);
    // Choosing a fixed zoom after a custom one restores that mode and checks its command.
    QTest::mouseClick(commandButton(window, QStringLiteral("Larghezza della pagina")), Qt::LeftButton);
    QCOMPARE(view->zoomMode(), ZoomMode::PageWidth);
    QVERIFY(command(window, QStringLiteral("Larghezza della pagina"))->isChecked());
    QCOMPARE(field->value(), qRound(view->zoom() * 100));
    QTest::mouseClick(commandButton(window, QStringLiteral("100 %")), Qt::LeftButton);
    QCOMPARE(field->value(), 100);
    // Showing a fixed zoom in the field does not make it one of the user's own.
    QCOMPARE(view->zoomMode(), ZoomMode::ActualSize);
}

void TestPreview::ctrlWheelZoomsAboutThePointer()
{
    CardSheet sheet(2 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    window.resize(700, 640);
    openReady(window);
    PageView *view = window.pageView();
    QTest::mouseClick(commandButton(window, QStringLiteral("100 %")), Qt::LeftButton);

    // A point on the paper, right of the middle and below it.
    const QPoint pointer(view->viewport()->width() * 3 / 4, view->viewport()->height() * 2 / 3);
    const QRect before = view->paperRect();
    // spot is the point's place on the paper as a fraction of its width and height, measured
    // before zooming.
    const QPointF spot(qreal(pointer.x() - before.x()) / before.width(),
                       qreal(pointer.y() - before.y()) / before.height());
    // 240 eighths of a degree are two notches, which take actual size to 125 %.
    QWheelEvent wheel(pointer, view->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);

    const QRect after = view->paperRect();
    QCOMPARE(qRound(view->zoom() * 100), 125);
    QVERIFY(after.width() > before.width());
    // After zooming, the same fraction of the paper must lie under the pointer to within 2 pixels,
    // so the view scrolls to keep that point still.
    QVERIFY(qAbs(after.x() + spot.x() * after.width() - pointer.x()) <= 2);
    QVERIFY(qAbs(after.y() + spot.y() * after.height() - pointer.y()) <= 2);
}

void TestPreview::paging_data()
{
    // Command hints, "key:" and a key name, or "wheel:" and the wheel's angle in eighths of a degree.
    QTest::addColumn<QStringList>("steps");
    // Expected 0-based page after the steps. Six pages run from 0 to 5, and the rows that stop at
    // either end expect the page to stay there.
    QTest::addColumn<int>("page");
    QTest::newRow("next") << QStringList{"Prossima pagina"} << 1;
    QTest::newRow("next twice") << QStringList{"Prossima pagina", "Prossima pagina"} << 2;
    QTest::newRow("last") << QStringList{"Ultima pagina"} << 5;
    QTest::newRow("next stops at the last") << QStringList{"Ultima pagina", "Prossima pagina"} << 5;
    QTest::newRow("previous stops at the first") << QStringList{"Pagina precedente"} << 0;
    QTest::newRow("previous from the last") << QStringList{"Ultima pagina", "Pagina precedente"} << 4;
    QTest::newRow("first") << QStringList{"Ultima pagina", "Prima pagina"} << 0;
    QTest::newRow("page down") << QStringList{"key:PgDown", "key:PgDown"} << 2;
    QTest::newRow("page up stops at the first") << QStringList{"key:PgUp"} << 0;
    QTest::newRow("end") << QStringList{"key:End"} << 5;
    QTest::newRow("page down stops at the last") << QStringList{"key:End", "key:PgDown"} << 5;
    QTest::newRow("home") << QStringList{"key:End", "key:Home"} << 0;
    QTest::newRow("page up") << QStringList{"key:End", "key:PgUp"} << 4;
    // Right and Down each move one page forward and Left one back: 1, 2, 3 and then 2.
    QTest::newRow("arrows") << QStringList{"key:Right", "key:Down", "key:Down", "key:Left"} << 2;
    QTest::newRow("wheel towards the user") << QStringList{"wheel:-120", "wheel:-120"} << 2;
    QTest::newRow("wheel back") << QStringList{"key:End", "wheel:120"} << 4;
    // Without Ctrl the wheel turns pages. Three half notches add up to 180 eighths, which gives
    // one page and leaves the half notch unused.
    QTest::newRow("wheel in small steps") << QStringList{"wheel:-60", "wheel:-60", "wheel:-60"} << 1;
}

void TestPreview::paging()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    CardSheet sheet(6 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    openReady(window);

    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("key:"))) {
            const QKeySequence key = QKeySequence::fromString(step.mid(4));
            QCOMPARE(key.count(), 1);
            // Only the key is sent, without modifiers: plain PgDown, End or arrow keys.
            QTest::keyClick(window.pageView(), key[0].key());
        } else if (step.startsWith(QLatin1String("wheel:"))) {
            QWidget *viewport = window.pageView()->viewport();
            const QPointF centre = QRectF(viewport->rect()).center();
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(),
                              QPoint(0, step.mid(6).toInt()), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else {
            QToolButton *button = commandButton(window, step);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    QCOMPARE(window.pageView()->currentPage(), page);
    // The page field counts from 1 while currentPage counts from 0.
    QCOMPARE(window.findChild<QSpinBox *>(QStringLiteral("pageField"))->value(), page + 1);
    // The two backward commands are enabled only off the first page, and the two forward ones only
    // off the last.
    QCOMPARE(command(window, QStringLiteral("Prima pagina"))->isEnabled(), page > 0);
    QCOMPARE(command(window, QStringLiteral("Pagina precedente"))->isEnabled(), page > 0);
    QCOMPARE(command(window, QStringLiteral("Prossima pagina"))->isEnabled(), page < 5);
    QCOMPARE(command(window, QStringLiteral("Ultima pagina"))->isEnabled(), page < 5);
}

void TestPreview::pageField()
{
    CardSheet sheet(6 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    openReady(window);
    auto *field = window.findChild<QSpinBox *>(QStringLiteral("pageField"));
    QCOMPARE(field->minimum(), 1);
    // The field's range matches the six pages, counted from 1.
    QCOMPARE(field->maximum(), 6);

    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("4"));
    // Typing alone does not turn the page; only Return commits it, and "4" then gives page index
    // 3.
    QCOMPARE(window.pageView()->currentPage(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.pageView()->currentPage(), 3);
    // Return in the field must not reach the dialog's buttons.
    QVERIFY(window.isVisible());
}

void TestPreview::rendersOnlyThePagesShown()
{
    // 1200 pages make it visible if drawing were not limited to the pages shown, since jumping to
    // the last would then draw many of them.
    CardSheet sheet(1200 * cardsPerPage);
    PreviewWindow window(sheet.factory());
    QSignalSpy rendered(window.pageView(), &PageView::pageRendered);
    openReady(window);
    QCOMPARE(window.run().pageCount(), 1200);

    QTRY_VERIFY(!rendered.isEmpty());
    QTest::mouseClick(commandButton(window, QStringLiteral("Ultima pagina")), Qt::LeftButton);
    QCOMPARE(window.pageView()->currentPage(), 1199);
    // Drawing may come later than the jump, so this polls until the last render is page 1199.
    QTRY_COMPARE(rendered.last().first().toInt(), 1199);

    QSet<int> pages;
    for (const QList<QVariant> &signal : std::as_const(rendered))
        pages.insert(signal.first().toInt());
    // Only the first and last pages were drawn, none between them. renderCount may be up to 4,
    // which allows for the same pages being drawn more than once.
    QCOMPARE(pages, (QSet<int>{0, 1199}));
    QVERIFY(window.pageView()->renderCount() <= 4);

    // Back to a page drawn before: it comes from the cache.
    const int drawn = window.pageView()->renderCount();
    QTest::mouseClick(commandButton(window, QStringLiteral("Prima pagina")), Qt::LeftButton);
    // repaint() paints at once, so the count can be checked straight after. An unchanged count
    // means page 0 came from the cache.
    window.pageView()->viewport()->repaint();
    QCOMPARE(window.pageView()->renderCount(), drawn);
}

void TestPreview::printFailureIsReported()
{
    CardSheet sheet(2 * cardsPerPage);
    // The first call builds the preview's run through the sheet's factory, and every later call
    // throws. Clicking print therefore fails when it asks for a run of its own.
    report::RunFactory failOnPrint = [&sheet, made = 0]() mutable {
        if (made++ > 0)
            throw Failure(QStringLiteral("Archivio non disponibile"));
        return sheet.factory()();
    };
    PreviewWindow window(failOnPrint);
    collectFailures(window);
    openReady(window);

    QTest::mouseClick(commandButton(window, QStringLiteral("Stampa")), Qt::LeftButton);

    // The failure is compared without waiting, so it has to be reported during the click, and the
    // preview stays open after it.
    QCOMPARE(m_failures, QStringList{QStringLiteral("Archivio non disponibile")});
    QVERIFY(window.isVisible());
}

void TestPreview::pageFailureIsReportedOnce()
{
    // 15 rows over three pages, failing from row index 5: page 0 draws cleanly and page 1 fails on
    // its first row, which reports "Riga 6 illeggibile".
    FailingRows rows(3 * cardsPerPage, cardsPerPage);
    const report::Layout layout = sheets::cardSheetLayout();
    PreviewWindow window([&] { return std::make_unique<report::ReportRun>(layout, &rows); });
    collectFailures(window);
    openReady(window);
    // Waits for page 0 to be drawn, so any failure of the first page would already be in
    // m_failures.
    QTRY_VERIFY(window.pageView()->renderCount() > 0);
    QVERIFY(m_failures.isEmpty());

    QTest::mouseClick(commandButton(window, QStringLiteral("Prossima pagina")), Qt::LeftButton);
    QTRY_COMPARE(m_failures, QStringList{QStringLiteral("Riga 6 illeggibile")});

    // The page stays blank rather than failing at every repaint.
    for (int turn = 0; turn < 3; ++turn) {
        window.pageView()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // Three more repaints with event processing add no reports: a failed page is reported once and
    // then shown blank.
    QCOMPARE(m_failures.size(), 1);
    QVERIFY(window.isVisible());
    QTest::mouseClick(commandButton(window, QStringLiteral("Prima pagina")), Qt::LeftButton);
    // The preview still turns pages after the failure.
    QCOMPARE(window.pageView()->currentPage(), 0);
}

void TestPreview::printerTakesTheLayoutsPaper()
{
    CardSheet sheet(1);
    // A PDF printer needs no printer device installed, so the setup can be checked anywhere.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    report::setUpPrinter(printer, sheet.layout);

    QCOMPARE(printer.docName(), QStringLiteral("Report"));
    QVERIFY(printer.fullPage());
    const QPageLayout layout = printer.pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF());
    // With full page and zero margins the printable rect is the whole A4 sheet in millimetres.
    QCOMPARE(printer.pageRect(QPrinter::Millimeter), QRectF(0, 0, 210, 297));
}

void TestPreview::printsTheChosenPages_data()
{
    QTest::addColumn<QString>("ranges");   // empty for all pages
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastPageFirst");
    // Page numbers read from the PDF footers, in file order.
    QTest::addColumn<QList<int>>("footers");
    QTest::newRow("all") << QString() << 1 << false << false << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("from 2 to 3") << QStringLiteral("2-3") << 1 << false << false << QList<int>{2, 3};
    QTest::newRow("list") << QStringLiteral("1,4-5") << 1 << false << false << QList<int>{1, 4, 5};
    // A range past the end is clipped: 5-9 over six pages prints 5 and 6.
    QTest::newRow("past the end") << QStringLiteral("5-9") << 1 << false << false << QList<int>{5, 6};
    // Collated copies repeat the whole range, 2 3 2 3; uncollated copies repeat each page, 2 2 3
    // 3.
    QTest::newRow("collated copies") << QStringLiteral("2-3") << 2 << true << false
                                     << QList<int>{2, 3, 2, 3};
    QTest::newRow("uncollated copies") << QStringLiteral("2-3") << 2 << false << false
                                       << QList<int>{2, 2, 3, 3};
    QTest::newRow("last page first") << QStringLiteral("2-4") << 1 << false << true
                                     << QList<int>{4, 3, 2};
}

void TestPreview::printsTheChosenPages()
{
    QFETCH(QString, ranges);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastPageFirst);
    QFETCH(QList<int>, footers);
    requirePdfText();

    CardSheet sheet(6 * cardsPerPage);
    const std::unique_ptr<report::ReportRun> run = sheet.factory()();
    // The run is laid out completely first, because printing is driven here without a preview
    // computing the pages.
    run->layoutAll();
    QCOMPARE(run->pageCount(), 6);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    report::setUpPrinter(printer, sheet.layout);
    // An empty ranges value leaves the printer at its default range, which prints every page.
    if (!ranges.isEmpty()) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString(ranges));
    }
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setPageOrder(lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    // A PDF file makes no copies of its own: these come from the painting.
    QVERIFY(!printer.supportsMultipleCopies());

    QList<int> progress;
    // The callback always returns true because total is positive, so printing runs to the end; it
    // is called once per printed page.
    QVERIFY(report::sendToPrinter(*run, printer, [&progress](int done, int total) {
        progress.append(done);
        return total > 0;
    }));

    QCOMPARE(footerPageNumbers(path), footers);
    // One progress call per page in the file, copies included: 2 copies of 2-3 give four calls.
    QCOMPARE(progress.size(), footers.size());
}

void TestPreview::cancellingStopsPrinting()
{
    CardSheet sheet(6 * cardsPerPage);
    const std::unique_ptr<report::ReportRun> run = sheet.factory()();
    run->layoutAll();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("cancelled.pdf")));
    report::setUpPrinter(printer, sheet.layout);

    QList<std::pair<int, int>> calls;
    // Returning false ends printing: the call with done 1 returns true and the one with done 2
    // returns false.
    const bool finished = report::sendToPrinter(*run, printer, [&calls](int done, int total) {
        calls.append({done, total});
        return done < 2;
    });

    QVERIFY(!finished);
    // No third call follows the refusal, total stays at all six pages, and sendToPrinter reports
    // that it did not finish.
    QCOMPARE(calls, (QList<std::pair<int, int>>{{1, 6}, {2, 6}}));
}

void TestPreview::printDialogOffersRangeCopiesNoFile()
{
    CardSheet sheet(4 * cardsPerPage);
    QAbstractPrintDialog::PrintDialogOptions options;
    std::pair<int, int> pageBounds;
    QString documentName;
    bool fullPage = false;
    QTimer closer;
    closer.setInterval(10);
    // printRun blocks on its print dialog, so the timer reads the dialog's settings from inside
    // the modal loop and then rejects it.
    connect(&closer, &QTimer::timeout, &closer, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        options = dialog->options();
        pageBounds = {dialog->minPage(), dialog->maxPage()};
        documentName = dialog->printer()->docName();
        fullPage = dialog->printer()->fullPage();
        dialog->reject();
    });
    closer.start();

    // No failure handler is given here; the test only looks at the dialog it opens.
    report::printRun(nullptr, sheet.factory());

    // One run even when the dialog is rejected. Page bounds of 1 to 4 for 20 rows show the pages
    // were counted before the dialog opened.
    QCOMPARE(sheet.runsMade, 1);
    QVERIFY(options.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(options.testFlag(QAbstractPrintDialog::PrintCollateCopies));
    // The dialog offers page ranges and collated copies but not printing to file, the selection or
    // the current page.
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintToFile));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintSelection));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintCurrentPage));
    QCOMPARE(pageBounds, std::make_pair(1, 4));
    QCOMPARE(documentName, QStringLiteral("Report"));
    QVERIFY(fullPage);
}

// QTEST_MAIN builds a QApplication because the tests create widgets, and it then runs every test
// slot.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
