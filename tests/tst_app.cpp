/*
 * Drives the main window TCartelle through its controls and checks its layout, painting, keyboard
 * order and print commands against a card store, Data.prm, in a fresh temporary folder for each
 * test. init makes that folder current before every test, so the window's start-up finds or misses
 * the store there, and cleanup returns to the starting folder before deleting it. Failure messages
 * go to a sink set once in initTestCase that appends them to m_messages, so tests count them
 * instead of meeting a modal box. Print commands hand their run factory to a viewer the test
 * installs, which builds runs into m_runs for layout and inspection.
 */
#include "widgets/guardedapplication.h"
#include "app/cartelle.h"
#include "base/fonts.h"
#include "report/run.h"
#include "sheets/cardsheet.h"
#include "store/cardgenerator.h"
#include "widgets/failurereport.h"
#include "widgets/groupbox.h"
#include "widgets/label.h"
#include "widgets/linkfield.h"
#include "widgets/office2003.h"
#include "widgets/picturebutton.h"
#include "widgets/spinedit.h"
#include "widgets/statusbar.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// The main window's controls, found by their layout names.
struct Controls
{
    // Each control is looked up once, here; a missing name, or a child of that name with another
    // class, leaves its pointer null, which complete() reports before any test dereferences it.
    explicit Controls(const TCartelle &window)
        : NumeroCartelle(find<widgets::SpinEdit>(window, "NumeroCartelle"))
        , Edit1(find<QLineEdit>(window, "Edit1"))
        , GroupBox1(find<widgets::GroupBox>(window, "GroupBox1"))
        , GroupBox2(find<widgets::GroupBox>(window, "GroupBox2"))
        , cxButton1(find<widgets::PictureButton>(window, "cxButton1"))
        , cxButton2(find<widgets::PictureButton>(window, "cxButton2"))
        , cxButton3(find<widgets::PictureButton>(window, "cxButton3"))
        , cxHyperLinkEdit1(find<widgets::LinkField>(window, "cxHyperLinkEdit1"))
        , Label3(find<widgets::Label>(window, "Label3"))
        , dxStatusBar1(find<widgets::StatusBar>(window, "dxStatusBar1"))
    {
    }

    // True only when all ten lookups found their control; every test that uses a member checks
    // this first.
    bool complete() const
    {
        return NumeroCartelle && Edit1 && GroupBox1 && GroupBox2 && cxButton1 && cxButton2
               && cxButton3 && cxHyperLinkEdit1 && Label3 && dxStatusBar1;
    }

    // findChild searches the whole tree below the window, so controls placed inside a group box
    // are found as well as direct children.
    template<typename Control>
    static Control *find(const TCartelle &window, const char *name)
    {
        return window.findChild<Control *>(QLatin1String(name));
    }

    widgets::SpinEdit *NumeroCartelle;
    QLineEdit *Edit1;
    widgets::GroupBox *GroupBox1;
    widgets::GroupBox *GroupBox2;
    widgets::PictureButton *cxButton1;
    widgets::PictureButton *cxButton2;
    widgets::PictureButton *cxButton3;
    widgets::LinkField *cxHyperLinkEdit1;
    widgets::Label *Label3;
    widgets::StatusBar *dxStatusBar1;
};

// Lowest row in columns [left, right) of image with a pixel darker than
// mid-grey: for glyphs without descenders, the row just above the baseline.
int lowestInkRow(const QImage &image, int left, int right)
{
    // Scans from the bottom row upward and returns at the first pixel with grey below 128, so the
    // result is the lowest inked row; -1 when the columns hold no ink at all. With an 8 pt label
    // whose baseline is 11, the first glyph's ink is expected to end on row 10.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = left; x < right; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}

// Counts pixels with grey below 100 inside area, edges included, because the loops run up to
// QRect's inclusive right and bottom; used as a coarse proof that dark text was painted.
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 100;
    }
    return count;
}

} // namespace

// The main window and its commands against a real card store file in a
// temporary working folder. Message boxes go to a sink the tests read.
class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failureText_data();
    void failureText();
    void guardStopsExceptions();
    void startsWithoutStore();
    void startsWithStore();
    void controls();
    void controlsByName_data();
    void controlsByName();
    void labelsSitOnTheirLine_data();
    void labelsSitOnTheirLine();
    void linkReadsOnFromItsLabel();
    void groupBoxesFrameTheirControls_data();
    void groupBoxesFrameTheirControls();
    void readableUnderADarkDesktop();
    void qtOptionsTakeNoEffect();
    void tabOrder();
    void cardCommandPrintsTheSelection();
    void cardCommandWithEmptyRange();
    void cardCommandFailsUntilTheStoreIsBack();
    void cardCommandFollowsAWriterInWalMode();
    void failureShownAsPlainText();
    void boardCommandWithoutStore();
    void closingLeavesTheStoreUntouched();
    void tooFewFilesEndInAWord_data();
    void tooFewFilesEndInAWord();

private:
    void makeStore(int cards);
    QByteArray storeDigest() const;

    // Replaced in init and reset in cleanup, which deletes the folder together with the store and
    // anything left beside it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Restored in cleanup before m_folder is reset, so the process never has a deleted folder as
    // its current one.
    QString m_startFolder;
    // Filled by the failure sink and cleared in init; a test's count of these texts is how it sees
    // reported errors.
    QStringList m_messages;
    // Runs built by the tests' report viewers; cleared first in cleanup, before the folder and its
    // store are removed.
    std::vector<std::unique_ptr<report::ReportRun>> m_runs;
};

void TestApp::initTestCase()
{
    // Set before any window exists; controls() and qtOptionsTakeNoEffect expect this name as the
    // window title.
    QCoreApplication::setApplicationName(QStringLiteral("Numerella"));
    // Loaded once for the whole run, so the label sizes, baselines and glyph widths checked below
    // come from the same fonts in every test.
    base::fonts::loadApplicationFonts();
    m_startFolder = QDir::currentPath();
    // Captures every reported failure for the whole run; failureShownAsPlainText clears it for a
    // moment and reinstalls the same capture.
    widgets::setFailureSink([this](const QString &text) { m_messages.append(text); });
}

void TestApp::init()
{
    // The window looks for Data.prm in the current folder, so whether a store exists depends only
    // on the makeStore calls of the running test.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    m_messages.clear();
    m_runs.clear();
}

void TestApp::cleanup()
{
    // Runs go first, then the current folder is restored, then the temporary folder is deleted.
    m_runs.clear();
    QDir::setCurrent(m_startFolder);
    m_folder.reset();
}

void TestApp::makeStore(int cards)
{
    // QVERIFY in a helper returns only from the helper on failure; the failure is still recorded,
    // and the calling test carries on.
    QVERIFY(store::writeCardStore(m_folder->filePath(QStringLiteral("Data.prm")),
                                  store::generateCards(cards, 7), false));
}

QByteArray TestApp::storeDigest() const
{
    // An empty result when the store is missing, so two missing stores compare equal; otherwise
    // SHA-256 over the whole file, so any changed byte shows.
    QFile file(m_folder->filePath(QStringLiteral("Data.prm")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void TestApp::failureText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // Text ending in a letter, digit, accented letter or slash gains a period; text ending in a
    // period, exclamation mark, parenthesis, blank, hyphen or line break is left as written, and
    // empty text stays empty.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letter") << "unable to open database file" << "unable to open database file.";
    QTest::newRow("digit") << "errore 42" << "errore 42.";
    QTest::newRow("accented") << "perché" << "perché.";
    QTest::newRow("slash above the period") << "a/b/" << "a/b/.";
    QTest::newRow("period") << "Fatto." << "Fatto.";
    QTest::newRow("exclamation") << "Errore!" << "Errore!";
    QTest::newRow("parenthesis") << "errore (1)" << "errore (1)";
    QTest::newRow("blank") << "errore " << "errore ";
    QTest::newRow("hyphen below the period") << "errore -" << "errore -";
    QTest::newRow("line break") << "errore\n" << "errore\n";
}

void TestApp::failureText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(widgets::failureText(message), shown);
}

void TestApp::guardStopsExceptions()
{
    bool after = false;
    // guarded returns false when its callable throws, whether a Failure or std::bad_alloc, and
    // true once it runs to the end.
    QVERIFY(!widgets::guarded([] { throw Failure(QStringLiteral("file is not a database")); }));
    QVERIFY(!widgets::guarded([] { throw std::bad_alloc(); }));
    QVERIFY(widgets::guarded([&after] { after = true; }));
    QVERIFY(after);
    // Both messages passed through failureText, so the Failure text gained its period, and they
    // arrive in the order thrown.
    QCOMPARE(m_messages, (QStringList{QStringLiteral("file is not a database."), QStringLiteral("memoria esaurita.")}));
}

void TestApp::startsWithoutStore()
{
    // The fresh folder has no store, so building the window reports exactly one failure through
    // the sink.
    TCartelle window;
    // One message, before the window shows, and the window opens all the same.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(!m_messages.first().isEmpty());
    QVERIFY(!window.connection().isConnected());
    QVERIFY(!window.selection().isActive());
    // Start-up must not leave an empty store behind; an SQLite open on a missing path creates the
    // file by default.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Data.prm"))));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestApp::startsWithStore()
{
    makeStore(12);
    TCartelle window;
    QVERIFY(m_messages.isEmpty());
    QVERIFY(window.connection().isConnected());
    QVERIFY(window.selection().isActive());
    // At start the selection covers every card; 12 rows match makeStore(12).
    QCOMPARE(window.selection().commandText(), QStringLiteral("select * from Cartelle"));
    QCOMPARE(window.selection().rowCount(), 12);
}

void TestApp::controls()
{
    makeStore(6);
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    QCOMPARE(window.windowTitle(), QStringLiteral("Numerella"));
    // Minimum equal to maximum fixes the 385 by 224 size, and neither minimise nor maximise
    // buttons are offered.
    QCOMPARE(window.size(), QSize(385, 224));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(controls.NumeroCartelle->value(), 1);
    QCOMPARE(controls.NumeroCartelle->minimum(), 1);
    // The count runs from 1 to 6000, whatever the store holds; closingLeavesTheStoreUntouched
    // prints 6000 from a 30-card store.
    QCOMPARE(controls.NumeroCartelle->maximum(), 6000);
    QCOMPARE(controls.Edit1->text(), QStringLiteral("A"));
    QCOMPARE(controls.GroupBox1->title(), QStringLiteral("Numero di Cartelle da Stampare "));
    QCOMPARE(controls.GroupBox2->title(), QStringLiteral("Cartellone"));
    QCOMPARE(controls.cxButton2->text(), QStringLiteral("Anteprima e Stampa"));
    QCOMPARE(controls.cxButton1->text(), QStringLiteral("Anteprima e Stampa"));
    QCOMPARE(controls.cxButton3->text(), QStringLiteral("Cartellone Elettronico"));
    // The board button exists with its text but stays hidden and disabled; controlsByName still
    // checks its place.
    QVERIFY(controls.cxButton3->isHidden());
    QVERIFY(!controls.cxButton3->isEnabled());

    // Places in the window's client area.
    QCOMPARE(controls.NumeroCartelle->mapTo(&window, QPoint(0, 0)), QPoint(19, 155));
    // mapTo gives window coordinates, so these places include every parent's offset, such as a
    // group box's.
    QCOMPARE(controls.cxButton2->mapTo(&window, QPoint(0, 0)), QPoint(222, 155));
    QCOMPARE(controls.Edit1->mapTo(&window, QPoint(0, 0)), QPoint(176, 160));
    QCOMPARE(controls.cxButton1->mapTo(&window, QPoint(0, 0)), QPoint(222, 86));
    QCOMPARE(controls.cxButton2->size(), QSize(144, 33));
    QCOMPARE(controls.Edit1->size(), QSize(40, 26));
    QCOMPARE(controls.NumeroCartelle->width(), 151);
    // geometry() is relative to the link's parent, unlike the mapTo checks above.
    QCOMPARE(controls.cxHyperLinkEdit1->geometry().topLeft(), QPoint(80, 113));
    QVERIFY(!controls.cxHyperLinkEdit1->text().trimmed().isEmpty());
}

void TestApp::controlsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QRect>("placeInWindow");   // a zero width or height: not checked

    // Each row gives the object name, the exact class from the meta-object, and the place in
    // window coordinates; NumeroCartelle, for example, must sit at (19, 155) and be 151 wide, its
    // height left unchecked.
    QTest::newRow("GroupBox1") << "GroupBox1" << QByteArray("widgets::GroupBox") << QRect(8, 136, 369, 62);
    QTest::newRow("NumeroCartelle") << "NumeroCartelle" << QByteArray("widgets::SpinEdit") << QRect(19, 155, 151, 0);
    QTest::newRow("cxButton2") << "cxButton2" << QByteArray("widgets::PictureButton") << QRect(222, 155, 144, 33);
    QTest::newRow("Edit1") << "Edit1" << QByteArray("QLineEdit") << QRect(176, 160, 40, 26);
    QTest::newRow("GroupBox2") << "GroupBox2" << QByteArray("widgets::GroupBox") << QRect(208, 68, 169, 62);
    QTest::newRow("cxButton1") << "cxButton1" << QByteArray("widgets::PictureButton") << QRect(222, 86, 144, 33);
    QTest::newRow("Panel1") << "Panel1" << QByteArray("QFrame") << QRect(0, 0, 385, 62);
    QTest::newRow("Image1") << "Image1" << QByteArray("QLabel") << QRect(2, 2, 381, 58);
    QTest::newRow("cxHyperLinkEdit1") << "cxHyperLinkEdit1" << QByteArray("widgets::LinkField") << QRect(80, 113, 102, 0);
    QTest::newRow("dxStatusBar1") << "dxStatusBar1" << QByteArray("widgets::StatusBar") << QRect(0, 204, 385, 20);
    QTest::newRow("cxButton3") << "cxButton3" << QByteArray("widgets::PictureButton") << QRect(222, 121, 144, 33);
    QTest::newRow("Label4") << "Label4" << QByteArray("widgets::Label") << QRect(10, 76, 183, 23);
    // At 8 pt the substitute's advances come out a little wider than the
    // layout's; the labels' widths are their texts' (labelsSitOnTheirLine).
    QTest::newRow("Label2") << "Label2" << QByteArray("widgets::Label") << QRect(16, 102, 0, 13);
    QTest::newRow("Label3") << "Label3" << QByteArray("widgets::Label") << QRect(22, 114, 0, 13);
}

void TestApp::controlsByName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, className);
    QFETCH(QRect, placeInWindow);

    TCartelle window;
    // Exactly one widget of that name anywhere below the window; a duplicate name fails here.
    const QList<QWidget *> found = window.findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *control = found.first();
    // className() is the namespaced C++ class, so a subclass standing in for the control fails
    // too.
    QCOMPARE(QByteArray(control->metaObject()->className()), className);
    QCOMPARE(control->mapTo(&window, QPoint(0, 0)), placeInWindow.topLeft());
    if (placeInWindow.width() > 0)
        QCOMPARE(control->width(), placeInWindow.width());
    if (placeInWindow.height() > 0)
        QCOMPARE(control->height(), placeInWindow.height());
}

void TestApp::labelsSitOnTheirLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("baseline");
    QTest::addColumn<int>("firstGlyphWidth");

    // Tahoma's own line: 19 + 4 px at 14 pt, 11 + 2 px at 8 pt. The first
    // letters have no descender, so their ink ends just above the baseline.
    QTest::newRow("Label4, 14 pt") << "Label4" << 23 << 19 << 10;
    // The 8 pt rows trace as 11 + 2 = 13 px high with the baseline at 11, so the first glyph's ink
    // must end on row 10; firstGlyphWidth bounds the columns scanned to that glyph.
    QTest::newRow("Label2, 8 pt") << "Label2" << 13 << 11 << 6;
    QTest::newRow("Label3, 8 pt") << "Label3" << 13 << 11 << 5;
}

void TestApp::labelsSitOnTheirLine()
{
    QFETCH(QString, name);
    QFETCH(int, height);
    QFETCH(int, baseline);
    QFETCH(int, firstGlyphWidth);

    TCartelle window;
    auto *label = window.findChild<widgets::Label *>(name);
    QVERIFY(label);
    // A width equal to the text's advance means the label carries no margin beside its text.
    QCOMPARE(label->size(),
             QSize(label->fontMetrics().horizontalAdvance(label->text()), height));
    QCOMPARE(label->baseline(), baseline);
    const QImage image = label->grab().toImage();
    // Scanning only the first glyph keeps any descender in later letters from pushing the lowest
    // ink below the baseline.
    QCOMPARE(lowestInkRow(image, 0, firstGlyphWidth), baseline - 1);
}

void TestApp::linkReadsOnFromItsLabel()
{
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QLineEdit places its line when it paints.
    window.grab();
    const widgets::LinkField *link = controls.cxHyperLinkEdit1;
    // The cursor rectangle is in the field's own coordinates and follows where the text line was
    // placed, which is why the window was grabbed first.
    const QRect cursor = link->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The cursor's top mapped into the window plus the font's ascent gives the link text's
    // baseline, which must match Label3's baseline so the two read as one line.
    const int linkBaseline = link->mapTo(&window, cursor.topLeft()).y() + link->fontMetrics().ascent();
    QCOMPARE(linkBaseline, controls.Label3->mapTo(&window, QPoint(0, controls.Label3->baseline())).y());
}

void TestApp::groupBoxesFrameTheirControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("GroupBox1") << "GroupBox1";
    QTest::newRow("GroupBox2") << "GroupBox2";
}

void TestApp::groupBoxesFrameTheirControls()
{
    QFETCH(QString, name);

    TCartelle window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *box = window.findChild<widgets::GroupBox *>(name);
    QVERIFY(box);

    // Every control inside the frame with room around it, and clear of the caption.
    const QRect frame = box->frameRect();
    const QRect caption = box->captionRect();
    constexpr int room = 4;
    // Only direct children are checked against the frame; widgets nested inside those controls are
    // not.
    const QList<QWidget *> controls = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QVERIFY(!controls.isEmpty());
    for (const QWidget *control : controls) {
        const QByteArray which = control->objectName().toLatin1();
        // Every control sits at least 4 px inside the frame on all sides and at least 4 px below
        // the caption's bottom.
        QVERIFY2(frame.adjusted(room, room, -room, -room).contains(control->geometry()), which);
        QVERIFY2(control->geometry().top() >= caption.bottom() + room, which);
    }
    // The frame's top runs through the middle of the caption line.
    QVERIFY(qAbs(frame.top() + 1 - caption.center().y()) <= 1);

    // Probes in the window: the top line beside the caption and over the
    // controls, dark with the light line under it, and the caption breaking it.
    const QImage image = window.grab().toImage();
    const QPalette colours = box->palette();
    const QPoint origin = box->mapTo(&window, QPoint(0, 0));
    const int top = origin.y() + frame.top();
    int rightmostControl = 0;
    for (const QWidget *control : controls)
        rightmostControl = std::max(rightmostControl, control->geometry().right());
    // Three probes along the top line: 6 px right of the caption, halfway from the caption to the
    // rightmost control's right edge, and 2 px short of that edge.
    for (int x : {caption.right() + 6, (caption.right() + rightmostControl) / 2, rightmostControl - 2}) {
        // An etched line: dark on the frame's top row, light on the row under it.
        QCOMPARE(QColor(image.pixel(origin.x() + x, top)), colours.color(QPalette::Dark));
        QCOMPARE(QColor(image.pixel(origin.x() + x, top + 1)), colours.color(QPalette::Light));
    }
    const int middle = origin.y() + frame.center().y();
    // At half the frame's height, the box's left edge shows dark and its right edge light.
    QCOMPARE(QColor(image.pixel(origin.x(), middle)), colours.color(QPalette::Dark));
    QCOMPARE(QColor(image.pixel(origin.x() + box->width() - 1, middle)), colours.color(QPalette::Light));
    bool captionBreaksLine = false;
    // Any pixel under the caption's width that differs from the dark line colour shows that the
    // caption interrupts the line.
    for (int x = caption.left(); x <= caption.right(); ++x)
        captionBreaksLine |= QColor(image.pixel(origin.x() + x, top)) != colours.color(QPalette::Dark);
    QVERIFY(captionBreaksLine);
}

// Under a dark desktop theme the window must not take light text colours
// onto its fixed light gradients.
void TestApp::readableUnderADarkDesktop()
{
    // Kept so the scope guard can restore it even when a QVERIFY returns early.
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    // Dark background roles and light text roles, as a dark desktop theme sets them.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, QColor(0x31, 0x36, 0x3b));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xef, 0xf0, 0xf1));
    QApplication::setPalette(dark);
    const auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });

    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window keeps its own palette whatever the application palette says.
    QCOMPARE(window.palette(), widgets::office2003::palette());
    // Grey above 200 keeps the window colour light.
    QVERIFY(qGray(window.palette().color(QPalette::Window).rgb()) > 200);

    const QImage button = controls.cxButton2->grab().toImage();
    // More than 20 dark pixels in the caption means the button's text was drawn dark; the status
    // bar needs more than 100.
    QVERIFY(darkPixels(button, controls.cxButton2->captionRect()) > 20);
    const QImage bar = controls.dxStatusBar1->grab().toImage();
    QVERIFY(darkPixels(bar, bar.rect()) > 100);
    const QImage whole = window.grab().toImage();
    // A point near the window's right edge at y 120 must still show a light background.
    QVERIFY(qGray(whole.pixel(window.width() - 3, 120)) > 200);
}

// main() hands its command line to Application; this test program does the
// same with Qt's own options on it (see main() below), which must not act.
void TestApp::qtOptionsTakeNoEffect()
{
    // Only the program name is left in the arguments: the five option words were taken off the
    // command line, and none of them acts, since direction, title and size stay the program's own.
    QCOMPARE(QCoreApplication::arguments().size(), 1);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    TCartelle window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Numerella"));
    QCOMPARE(window.size(), QSize(385, 224));
    const Controls controls(window);
    QVERIFY(controls.complete());
    QCOMPARE(controls.NumeroCartelle->layoutDirection(), Qt::LeftToRight);
}

void TestApp::tabOrder()
{
    makeStore(6);
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus may land on an inner child of the spin edit, such as its line field, so ancestry
    // counts as well as identity.
    QTRY_VERIFY(controls.NumeroCartelle->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == controls.NumeroCartelle);

    // The last step lands back on NumeroCartelle, which proves the Tab order closes into a cycle.
    const QList<QWidget *> expected{controls.cxButton2, controls.Edit1, controls.cxButton1,
                                    controls.cxHyperLinkEdit1, controls.NumeroCartelle};
    for (QWidget *next : expected) {
        // Each Tab is sent to whichever widget holds focus now, so one wrong step also throws off
        // every later comparison.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == next || next->isAncestorOf(focus),
                 qPrintable(focus ? focus->metaObject()->className() : "none"));
        // The series field selects its whole text when reached by keyboard.
        if (next == controls.Edit1)
            QCOMPARE(controls.Edit1->selectedText(), QStringLiteral("A"));
    }
}

void TestApp::cardCommandPrintsTheSelection()
{
    makeStore(20);
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    // The viewer is handed the factory instead of showing a preview; calling it at once builds the
    // run while the click is handled.
    window.setReportViewer([this](QWidget *, const report::RunFactory &makeRun) {
        m_runs.push_back(makeRun());
    });
    controls.NumeroCartelle->setValue(7);
    controls.Edit1->setText(QStringLiteral("B"));
    controls.cxButton2->click();

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(window.selection().commandText(),
             QStringLiteral("SELECT * FROM CARTELLE WHERE ID >= 1 AND ID <=7"));
    QCOMPARE(sheets::seriesLetter(window.cardSheet()), QStringLiteral("B"));
    QCOMPARE(m_runs.size(), size_t(1));
    report::ReportRun &run = *m_runs.front();
    run.layoutAll();
    // Seven cards come out on two pages.
    QCOMPARE(run.pageCount(), 2);
    QStringList numbers;
    for (int index = 0; index < run.pageCount(); ++index) {
        const report::Page page = run.page(index);
        // ppDBText28 carries each card's number, and ppLabel93 the series letter on every card.
        for (const report::Command *command : page.find(QStringLiteral("ppDBText28")))
            numbers.append(command->text());
        for (const report::Command *command : page.find(QStringLiteral("ppLabel93")))
            QCOMPARE(command->text(), QStringLiteral("B"));
    }
    QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // The run keeps its series letter when the window's changes later.
    controls.Edit1->setText(QStringLiteral("C"));
    // The run holds the letter it was built with, even after the field changes.
    QCOMPARE(run.page(0).find(QStringLiteral("ppLabel93")).first()->text(), QStringLiteral("B"));
}

void TestApp::cardCommandWithEmptyRange()
{
    {
        // A store whose numbering starts above the count.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        // The handle lives in this block so it is gone before removeDatabase; Qt warns, and the
        // connection stays in use, while a handle of it still exists.
        db.setDatabaseName(m_folder->filePath(QStringLiteral("Data.prm")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QString cells;
        for (int cell = 1; cell <= 27; ++cell)
            cells += QStringLiteral(", Campo%1 INTEGER").arg(cell);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE Cartelle (ID INTEGER%1)").arg(cells)));
        // One card, numbered 100, while the count stays at its default of 1, so the range 1 to 1
        // selects nothing.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Cartelle (ID, Campo1) VALUES (100, 5)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    window.setReportViewer([this](QWidget *, const report::RunFactory &makeRun) {
        m_runs.push_back(makeRun());
    });
    controls.cxButton2->click();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_runs.size(), size_t(1));
    m_runs.front()->layoutAll();
    // An empty selection still gives one page, with no card numbers and no message.
    QCOMPARE(m_runs.front()->pageCount(), 1);
    QVERIFY(m_runs.front()->page(0).find(QStringLiteral("ppDBText28")).isEmpty());
}

// A store in WAL mode that another program changes between two prints:
// the second print shows the change, not what the first connection read.
void TestApp::cardCommandFollowsAWriterInWalMode()
{
    makeStore(10);
    const QString writerName = QStringLiteral("writer");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
        writer.setDatabaseName(m_folder->filePath(QStringLiteral("Data.prm")));
        QVERIFY(writer.open());
        QSqlQuery query(writer);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        // finish() releases the statement so the same query can run the updates later.
        query.finish();

        TCartelle window;
        const Controls controls(window);
        QVERIFY(controls.complete());
        window.setReportViewer([this](QWidget *, const report::RunFactory &makeRun) {
            m_runs.push_back(makeRun());
        });
        controls.NumeroCartelle->setValue(5);
        // Reads cell 1 of the first card on page 0 of the given print; an empty string when the
        // page has none.
        const auto firstCell = [this](size_t print) {
            report::ReportRun &run = *m_runs.at(print);
            run.layoutAll();
            const QList<const report::Command *> cells = run.page(0).find(sheets::cardCellElement(1));
            return cells.isEmpty() ? QString() : cells.first()->text();
        };
        controls.cxButton2->click();
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_runs.size(), size_t(1));
        const QString before = firstCell(0);
        // Only when the generated card's first cell is not 89 can the update below be told apart.
        QVERIFY(before != QStringLiteral("89"));

        // The writer keeps its connection, so its log stays beside the store.
        QVERIFY(query.exec(QStringLiteral("UPDATE Cartelle SET Campo1 = 89 WHERE ID = 1")));
        // The change stays in the log and not yet in the main file, so a print that read only the
        // main file would still show the old number.
        QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("Data.prm-wal"))));
        controls.cxButton2->click();
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(m_runs.size(), size_t(2));
        QCOMPARE(firstCell(1), QStringLiteral("89"));

        // A second change proves each print reads the store afresh, not just once after the first
        // change.
        QVERIFY(query.exec(QStringLiteral("UPDATE Cartelle SET Campo1 = 88 WHERE ID = 1")));
        controls.cxButton2->click();
        QCOMPARE(m_runs.size(), size_t(3));
        QCOMPARE(firstCell(2), QStringLiteral("88"));
        // Closed inside the block, before the handle goes out of scope and removeDatabase runs.
        writer.close();
    }
    QSqlDatabase::removeDatabase(writerName);
}

// Messages quote file and folder names, which may hold markup: the box
// shows them as they are written.
void TestApp::failureShownAsPlainText()
{
    // With no sink, reportFailure shows a real message box; the guard reinstalls the capture
    // however the test ends.
    widgets::setFailureSink({});
    const auto restore = qScopeGuard([this] {
        widgets::setFailureSink([this](const QString &text) { m_messages.append(text); });
    });
    const QString message = QStringLiteral("impossibile scrivere '/tmp/<h1>Tombola <font color=red>VALIDA/x.pdf'");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // The timer fires inside the modal loop that reportFailure runs, reads the box's format and
    // label text, and accepts the box so that reportFailure returns.
    QTimer::singleShot(10, qApp, [&format, &shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                shown = label->textFormat() == Qt::PlainText ? label->text() : QString();
            box->accept();
        }
    });
    widgets::reportFailure(message);
    QCOMPARE(format, Qt::PlainText);
    // The markup appears as written, with failureText's period added.
    QCOMPARE(shown, widgets::failureText(message));
}

void TestApp::cardCommandFailsUntilTheStoreIsBack()
{
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    // The one message comes from start-up without a store.
    QCOMPARE(m_messages.size(), 1);
    int previews = 0;
    window.setReportViewer([&previews](QWidget *, const report::RunFactory &) { ++previews; });

    const QString old = sheets::seriesLetter(window.cardSheet());
    QVERIFY(old != QStringLiteral("new"));
    controls.Edit1->setText(QStringLiteral("new"));
    controls.cxButton2->click();
    controls.cxButton2->click();
    // Each of the two clicks adds a message, 1 + 2 = 3; no preview opens and the sheet keeps its
    // old series letter.
    QCOMPARE(m_messages.size(), 3);
    QCOMPARE(previews, 0);
    QCOMPARE(sheets::seriesLetter(window.cardSheet()), old);
    QVERIFY(!window.selection().isActive());

    // A store written after start-up is picked up on the next click, which prints without a
    // message and takes the new letter.
    makeStore(3);
    controls.cxButton2->click();
    QCOMPARE(m_messages.size(), 3);
    QCOMPARE(previews, 1);
    QCOMPARE(sheets::seriesLetter(window.cardSheet()), QStringLiteral("new"));
}

void TestApp::boardCommandWithoutStore()
{
    TCartelle window;
    const Controls controls(window);
    QVERIFY(controls.complete());
    window.setReportViewer([this](QWidget *, const report::RunFactory &makeRun) {
        m_runs.push_back(makeRun());
    });
    // Even with 4000 cards asked for and no store, the board command builds its single page and
    // adds no message.
    controls.NumeroCartelle->setValue(4000);
    controls.cxButton1->click();
    QCOMPARE(m_messages.size(), 1);   // only the one from start-up
    QCOMPARE(m_runs.size(), size_t(1));
    m_runs.front()->layoutAll();
    QCOMPARE(m_runs.front()->pageCount(), 1);
    const report::Page page = m_runs.front()->page(0);
    QCOMPARE(page.find(QStringLiteral("ppLabel96")).first()->text(), QStringLiteral("90"));
    QCOMPARE(page.find(QStringLiteral("ppLabel5")).first()->text(), QStringLiteral("2"));
}

void TestApp::closingLeavesTheStoreUntouched()
{
    makeStore(30);
    const QByteArray before = storeDigest();
    {
        TCartelle window;
        const Controls controls(window);
        QVERIFY(controls.complete());
        window.setReportViewer([this](QWidget *, const report::RunFactory &makeRun) {
            m_runs.push_back(makeRun());
            // Laying out and reading a page inside the viewer makes each click read the store
            // while the window is open.
            m_runs.back()->layoutAll();
            m_runs.back()->page(0);
        });
        // One card, exactly the 30 in the store, and 6000, far past them.
        for (int count : {1, 30, 6000}) {
            controls.NumeroCartelle->setValue(count);
            controls.cxButton2->click();
        }
        // After FormDestroy the selection is closed, the connection is dropped and its connection
        // string cleared.
        window.FormDestroy();
        QVERIFY(!window.selection().isActive());
        QVERIFY(!window.connection().isConnected());
        QVERIFY(window.connection().connectionString().isEmpty());
        // Runs are released before the window goes at the end of the block.
        m_runs.clear();
    }
    QVERIFY(m_messages.isEmpty());
    // The digest must be unchanged and Data.prm the only file in the folder, so printing leaves
    // neither a write nor a journal, log or temporary file behind.
    QCOMPARE(storeDigest(), before);
    const QStringList leftovers = QDir(m_folder->path()).entryList(QDir::Files);
    QCOMPARE(leftovers, QStringList{QStringLiteral("Data.prm")});
}

void TestApp::tooFewFilesEndInAWord_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("display");   // on an X display of its own, else offscreen
    QTest::addColumn<QString>("word");

    // NUMERELLA_PROGRAM, NUMERELLA_TABELLONE and NUMERELLA_SPONSOR are defined by the build as the
    // programs' paths.
    const QString numerella = QStringLiteral(NUMERELLA_PROGRAM);
    const QString tooFew = QStringLiteral("%1: il sistema lascia aprire troppo pochi file (ulimit -n): "
                                          "ne servono almeno %2");
    // numerella and numerella-sponsor ask for at least 16 files, numerella-tabellone for 18.
    const QString numerellaWord = tooFew.arg(QStringLiteral("numerella")).arg(16);
    QTest::newRow("four files, offscreen") << numerella << 4 << false << numerellaWord;
    QTest::newRow("six files, on an X display") << numerella << 6 << true << numerellaWord;
    QTest::newRow("ten files, offscreen") << numerella << 10 << false << numerellaWord;
    QTest::newRow("the console, six files, offscreen")
        << QStringLiteral(NUMERELLA_TABELLONE) << 6 << false << tooFew.arg(QStringLiteral("numerella-tabellone")).arg(18);
    QTest::newRow("the sponsors' window, six files, offscreen")
        << QStringLiteral(NUMERELLA_SPONSOR) << 6 << false << tooFew.arg(QStringLiteral("numerella-sponsor")).arg(16);
}

// Under ulimit -n a program cannot open a window: it says so on the
// terminal and ends with an error, where GLib once ended it with a trap.
void TestApp::tooFewFilesEndInAWord()
{
    QFETCH(QString, program);
    QFETCH(int, files);
    QFETCH(bool, display);
    QFETCH(QString, word);
    QProcess run;
    run.setWorkingDirectory(m_folder->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The limit is both soft and hard, so the program cannot raise it. What
    // the test's own runner left open is closed first, as a user's terminal
    // has only the three standard files: under CTest an inherited descriptor
    // left the loader none for the program's libraries.
    const QString limited =
        QStringLiteral("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n %1 && exec \"$0\"").arg(files);
    // "$0" in the script is the program path passed after it to sh -c, and the final exec replaces
    // the shell, so the exit code seen is the program's.
    if (display) {
        // xvfb-run's -a picks a free display number, so parallel runs do not collide.
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QSKIP("xvfb-run (xvfb) is needed for an X display");
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"),
                                               limited, program});
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("sh"), {QStringLiteral("-c"), limited, program});
    }
    if (!run.waitForFinished(60000)) {
        run.kill();
        // Waiting again after kill reaps the process before the test fails.
        run.waitForFinished();
        QFAIL("the program was still running after 60 s");
    }
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    // A normal exit with code 1, the message on standard error, and no word from GLib.
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(errors.contains(word), qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("GLib")), qPrintable(errors));
}

int main(int argc, char *argv[])
{
    // The program's application object, given a command line full of Qt's
    // own options: right to left, another first window title and geometry.
    char reverse[] = "-reverse";
    char titleOption[] = "-qwindowtitle";
    char title[] = "Altro";
    char geometryOption[] = "-qwindowgeometry";
    char geometry[] = "50x40+0+0";
    // The array ends in nullptr, as argv does; the count of 6 leaves it out.
    char *programArguments[] = {argv[0], reverse, titleOption, title, geometryOption, geometry,
                                nullptr};
    int programArgumentCount = 6;
    // The count and array live in main's frame, so they outlast the application object that was
    // handed them.
    widgets::Application application(programArgumentCount, programArguments);
    // A fixed 96 dpi keeps the pixel sizes checked above from following the screen.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestApp test;
    // qExec gets the real command line, so test selection and output options reach QTest and not
    // the application.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
