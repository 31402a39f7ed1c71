/*
 * Qt Test checks of the electronic board window TCartelloneElettronico and its StaticText cell.
 * They cover its size, fonts and palette when created, the cell sized to its caption plus 4 px,
 * and the bevelled border drawn from the cell's palette. They also check that a left click turns
 * window and cell white, and that openElectronicBoard shows the board modally and then destroys
 * it. Each test builds its own board, and colours are compared against the office2003 palette
 * rather than the desktop's.
 */
#include "board/cartellone.h"
#include "base/fonts.h"
#include "widgets/office2003.h"

#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <QtTest>

using board::StaticText;
using board::TCartelloneElettronico;

// QtTest runs these private slots in declaration order, and each _data slot supplies the rows for
// the test of the same name.
class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void window();
    void cellFittedToCaption_data();
    void cellFittedToCaption();
    void cellRefitsToItsFont();
    void cellBorderAndBevel();
    void clickTurnsWindowAndCellWhite();
    void secondClickKeepsWhite();
    void notAClickChangesNothing_data();
    void notAClickChangesNothing();
    void newInstanceStartsWithButtonFace();
    void openingShowsAFreshWindowModallyAndDestroysIt();
    void keepsItsColoursUnderADarkDesktop();

private:
    // The button face of our windows' own palette, whatever the desktop's.
    QColor buttonFace() const { return widgets::office2003::palette().color(QPalette::Window); }
};

namespace {

// Bottom-left pixel of the cell's inner area: below the baseline, so it
// shows the background and never the caption.
QRgb innerBackground(StaticText *cell)
{
    // grab renders the widget off-screen, so this works on boards that were never shown.
    const QImage image = cell->grab().toImage();
    // Offsetting by edgeWidth from the left and bottom skips the border rings and lands on the
    // first pixel inside them.
    return image.pixel(StaticText::edgeWidth, image.height() - 1 - StaticText::edgeWidth);
}

} // namespace

void TestBoard::initTestCase()
{
    // Fonts are loaded before any board exists, so the metrics measured below use the same faces
    // the cell draws with.
    base::fonts::loadApplicationFonts();
    // If the button face were white, the click tests could not tell a changed background from an
    // unchanged one.
    QVERIFY(buttonFace() != QColor(Qt::white));
}

void TestBoard::window()
{
    TCartelloneElettronico board;
    QCOMPARE(board.objectName(), QStringLiteral("CartelloneElettronico"));
    QCOMPARE(board.windowTitle(), QStringLiteral("CartelloneElettronico"));
    // The board starts at a fixed size, yet the differing minimum and maximum checked below keep
    // it resizable.
    QCOMPARE(board.size(), QSize(667, 609));
    QVERIFY(board.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(board.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(board.minimumSize() != board.maximumSize());
    QCOMPARE(board.font().pointSizeF(), 8.0);
    QVERIFY(!board.font().bold());
    // The window follows the office2003 palette, not the application's.
    QCOMPARE(board.palette().color(QPalette::Window), buttonFace());

    QVERIFY(board.StaticText1);
    QCOMPARE(board.StaticText1->caption(), QStringLiteral("1"));
    // The cell sits 8 px in from the window's top-left corner.
    QCOMPARE(board.StaticText1->pos(), QPoint(8, 8));
    QCOMPARE(board.StaticText1->font().pointSizeF(), 25.0);
    QVERIFY(board.StaticText1->font().bold());
}

void TestBoard::cellFittedToCaption_data()
{
    QTest::addColumn<QSize>("windowSize");
    // An invalid QSize marks the row that keeps the creation size, so the resize below is skipped.
    QTest::newRow("as created") << QSize();
    QTest::newRow("small window") << QSize(120, 90);
    QTest::newRow("large window") << QSize(1200, 1000);
}

void TestBoard::cellFittedToCaption()
{
    QFETCH(QSize, windowSize);

    TCartelloneElettronico board;
    // The cell's geometry must be the same for every row, so fitting depends only on caption and
    // font, not on window size.
    if (windowSize.isValid())
        board.resize(windowSize);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    const QFontMetrics metrics(board.StaticText1->font());
    // 25 pt at 96 pixels per inch is a 33 px character height.
    QVERIFY(metrics.ascent() + metrics.descent() >= 33);
    // Width is the advance of "1" plus 4 and height is ascent plus descent plus 4, so a 33 px
    // character height gives a cell at least 37 px tall.
    const QRect expected(8, 8, metrics.horizontalAdvance(QStringLiteral("1")) + 4,
                         metrics.ascent() + metrics.descent() + 4);
    QCOMPARE(board.StaticText1->geometry(), expected);
    // fittedSize must report exactly the geometry the cell was given.
    QCOMPARE(board.StaticText1->fittedSize(), expected.size());
}

void TestBoard::cellRefitsToItsFont()
{
    // The cell is sized from its caption already on construction, without being shown.
    StaticText cell(QStringLiteral("90"));
    cell.setFont(base::fonts::font(QStringLiteral("Tahoma"), 12, true));
    const QFontMetrics small(cell.font());
    // Setting a font refits the cell to that font's metrics plus the same 4 px.
    QCOMPARE(cell.size(), QSize(small.horizontalAdvance(QStringLiteral("90")) + 4,
                                small.ascent() + small.descent() + 4));
    const QSize before = cell.size();
    // Going from 12 pt to 25 pt must grow both dimensions.
    cell.setFont(base::fonts::font(QStringLiteral("Tahoma"), 25, true));
    QVERIFY(cell.width() > before.width());
    QVERIFY(cell.height() > before.height());
    cell.setCaption(QStringLiteral("1"));
    // Changing the caption also refits: "1" is narrower than "90" in the same font, so the cell
    // shrinks below the advance of "90".
    QVERIFY(cell.width() < QFontMetrics(cell.font()).horizontalAdvance(QStringLiteral("90")));
}

void TestBoard::cellBorderAndBevel()
{
    // The board is never shown, and grab still paints the cell.
    TCartelloneElettronico board;
    const QPalette colours = board.StaticText1->palette();
    const QImage image = board.StaticText1->grab().toImage();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    const auto colourAt = [&image](int x, int y) { return image.pixel(x, y); };

    // The outermost ring is drawn in the Shadow colour on all four sides.
    QCOMPARE(colourAt(0, bottom / 2), colours.color(QPalette::Shadow).rgb());
    QCOMPARE(colourAt(right, bottom / 2), colours.color(QPalette::Shadow).rgb());
    QCOMPARE(colourAt(right / 2, 0), colours.color(QPalette::Shadow).rgb());
    QCOMPARE(colourAt(right / 2, bottom), colours.color(QPalette::Shadow).rgb());

    // Light on the top and left edges, dark on the bottom and right ones.
    QCOMPARE(colourAt(1, bottom / 2), colours.color(QPalette::Light).rgb());
    QCOMPARE(colourAt(right / 2, 1), colours.color(QPalette::Light).rgb());
    // The third column in from the left is Midlight, so the top-left bevel is Light then Midlight
    // inside the Shadow ring.
    QCOMPARE(colourAt(2, bottom / 2), colours.color(QPalette::Midlight).rgb());
    // The bottom and right bevel is Shadow at the second ring and Dark at the third.
    QCOMPARE(colourAt(right - 1, bottom / 2), colours.color(QPalette::Shadow).rgb());
    QCOMPARE(colourAt(right / 2, bottom - 1), colours.color(QPalette::Shadow).rgb());
    QCOMPARE(colourAt(right - 2, bottom / 2), colours.color(QPalette::Dark).rgb());
    QCOMPARE(colourAt(right / 2, bottom - 2), colours.color(QPalette::Dark).rgb());

    // Inside the rings the cell shows the button face.
    QCOMPARE(innerBackground(board.StaticText1), buttonFace().rgb());
    // The caption is drawn inside, in the window-text colour.
    const QRgb text = colours.color(QPalette::WindowText).rgb();
    bool captionShown = false;
    // Only the inner area is scanned, so border pixels never count; the outer condition stops at
    // the first window-text pixel.
    for (int y = StaticText::edgeWidth; y <= bottom - StaticText::edgeWidth && !captionShown; ++y) {
        for (int x = StaticText::edgeWidth; x <= right - StaticText::edgeWidth; ++x) {
            if (colourAt(x, y) == text) {
                captionShown = true;
                break;
            }
        }
    }
    QVERIFY(captionShown);
}

void TestBoard::clickTurnsWindowAndCellWhite()
{
    // The board is shown so the click reaches a real, painted window.
    TCartelloneElettronico board;
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    const QColor windowText = board.StaticText1->palette().color(QPalette::WindowText);

    // A click on the cell changes the palette of the whole window, not only the cell's.
    QTest::mouseClick(board.StaticText1, Qt::LeftButton);
    QCOMPARE(board.palette().color(QPalette::Window), QColor(255, 255, 255));
    QCOMPARE(board.StaticText1->palette().color(QPalette::Window), QColor(255, 255, 255));
    QCOMPARE(innerBackground(board.StaticText1), qRgb(255, 255, 255));
    // A pixel 5 px in from the window's bottom-right corner lies outside the cell and checks the
    // window background itself.
    QCOMPARE(board.grab().toImage().pixel(board.width() - 5, board.height() - 5),
             qRgb(255, 255, 255));
    // Only the background changes; the cell's text colour stays the office2003 one.
    QCOMPARE(board.StaticText1->palette().color(QPalette::WindowText), windowText);
    QCOMPARE(windowText, widgets::office2003::palette().color(QPalette::WindowText));
}

void TestBoard::secondClickKeepsWhite()
{
    TCartelloneElettronico board;
    // Clicks reach the cell even while the board is hidden.
    QTest::mouseClick(board.StaticText1, Qt::LeftButton);
    const QPalette afterFirst = board.palette();
    QTest::mouseClick(board.StaticText1, Qt::LeftButton);
    QCOMPARE(board.palette().color(QPalette::Window), QColor(255, 255, 255));
    // A second click leaves the palette exactly as the first left it and does not move the cell.
    QCOMPARE(board.palette(), afterFirst);
    QCOMPARE(board.StaticText1->geometry().topLeft(), QPoint(8, 8));
}

void TestBoard::notAClickChangesNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("releasedInside");

    // Each row is a press and release that must not count as a click.
    QTest::newRow("right button") << int(Qt::RightButton) << true;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << true;
    QTest::newRow("left button released outside") << int(Qt::LeftButton) << false;
}

void TestBoard::notAClickChangesNothing()
{
    QFETCH(int, button);
    QFETCH(bool, releasedInside);

    TCartelloneElettronico board;
    StaticText *cell = board.StaticText1;
    const QPoint inside = cell->rect().center();
    // The outside release point is 30 px past the cell's right edge, on the same row as the press.
    const QPoint release = releasedInside ? inside : QPoint(cell->width() + 30, inside.y());
    // Press and release are sent separately so the release position can differ from the press.
    QTest::mousePress(cell, Qt::MouseButton(button), {}, inside);
    QTest::mouseRelease(cell, Qt::MouseButton(button), {}, release);
    // The window keeps its button face, so only a left press released inside the cell turns it
    // white.
    QCOMPARE(board.palette().color(QPalette::Window), buttonFace());
}

void TestBoard::newInstanceStartsWithButtonFace()
{
    {
        // The inner scope destroys the clicked board before the second one is built.
        TCartelloneElettronico first;
        QTest::mouseClick(first.StaticText1, Qt::LeftButton);
        QCOMPARE(first.palette().color(QPalette::Window), QColor(255, 255, 255));
    }
    // A new board starts from the button face, so the white from the first board is not carried
    // over to later instances.
    TCartelloneElettronico second;
    QCOMPARE(second.palette().color(QPalette::Window), buttonFace());
    QCOMPARE(innerBackground(second.StaticText1), buttonFace().rgb());
}

void TestBoard::openingShowsAFreshWindowModallyAndDestroysIt()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // The QPointer becomes null when the board is deleted, which the last checks rely on.
    QPointer<TCartelloneElettronico> opened;
    bool modal = false;
    bool visible = false;
    bool openAfterEscape = false;
    QWindow *transientParent = nullptr;
    Qt::WindowType windowType = Qt::Widget;
    QColor colour;
    QPoint centreOffset;
    // openElectronicBoard blocks in a modal loop; this zero-delay timer fires inside that loop
    // while the board is open, and records what it sees for the checks afterwards.
    QTimer::singleShot(0, &owner, [&] {
        opened = owner.findChild<TCartelloneElettronico *>();
        // If no board is found, every recorded value keeps its default and the checks below fail.
        if (!opened)
            return;
        modal = QApplication::activeModalWidget() == opened;
        visible = opened->isVisible();
        transientParent = opened->windowHandle()->transientParent();
        windowType = opened->windowType();
        // Escape must not close the board; openAfterEscape records whether it is still open and
        // visible.
        QTest::keyClick(opened, Qt::Key_Escape);
        openAfterEscape = opened && opened->isVisible();
        colour = opened->palette().color(QPalette::Window);
        const QRect screen = opened->screen()->availableGeometry();
        // The offset is measured from the centre of the screen's available area to the centre of
        // the framed window.
        centreOffset = opened->frameGeometry().center() - screen.center();
        // Closing ends the modal loop, so openElectronicBoard returns.
        opened->close();
    });
    board::openElectronicBoard(&owner);

    QVERIFY(modal);
    QVERIFY(visible);
    // A window manager keeps a transient above the owner it blocks; Qt on
    // X11 marks a window as one only when it is of the dialog type.
    QCOMPARE(transientParent, owner.windowHandle());
    QCOMPARE(windowType, Qt::Dialog);
    QVERIFY(openAfterEscape);
    QCOMPARE(colour, buttonFace());
    // Up to 2 px of rounding is accepted, and on failure the offset is printed.
    QVERIFY2(centreOffset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(centreOffset.x()).arg(centreOffset.y())));
    // Closing destroys the board rather than only hiding it, and no board child is left under the
    // owner.
    QVERIFY(opened.isNull());
    QVERIFY(owner.findChildren<TCartelloneElettronico *>().isEmpty());
}

void TestBoard::keepsItsColoursUnderADarkDesktop()
{
    // The desktop palette is saved so the dark one can be undone afterwards.
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::WindowText, QColor(0xef, 0xf0, 0xf1));
    QApplication::setPalette(dark);
    // The guard restores the palette even when a failed check returns from the test early.
    const auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });

    TCartelloneElettronico board;
    // The board keeps the office2003 colours although the application palette is dark.
    QCOMPARE(board.palette().color(QPalette::Window), buttonFace());
    QCOMPARE(innerBackground(board.StaticText1), buttonFace().rgb());
    QCOMPARE(board.StaticText1->palette().color(QPalette::WindowText),
             widgets::office2003::palette().color(QPalette::WindowText));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs the slots.
QTEST_MAIN(TestBoard)
#include "tst_board.moc"
