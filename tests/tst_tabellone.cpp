#include "game/gamefile.h"
#include "consolefixture.h"
#include "base/fonts.h"
#include "tabellone/cardview.h"
#include "tabellone/consolewindow.h"
#include "tabellone/hallboardpainter.h"
#include "tabellone/hallboardview.h"
#include "tabellone/smallboard.h"
#include "tabellone/claimpanel.h"
#include "tabellone/verdictview.h"
#include "web/qrcode.h"
#include "widgets/failurereport.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWindow>

using namespace tabellone;

namespace {

// Keys typed as the system delivers them: to whichever window has the
// keyboard, and inside it to its focus.
void typeInto(QWindow *window, const QString &text)
{
    QVERIFY(window);
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The board painted whole for a state.
QImage paintedBoard(const HallBoardState &state, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    DigitSprites sprites;
    paintHallBoard(painter, size, state, sprites);
    return image;
}

// The board's texts are light on a dark ground; nothing else on it is
// light but the QR code's white.
bool isText(QRgb pixel)
{
    return qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel))) > 150;
}

// The box round the text pixels in an area of the image; empty for none.
QRect textInk(const QImage &image, const QRect &area)
{
    QRect ink;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (isText(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// A number drawn, as the game model shows it to the hall.
void drawNumber(game::HallState &game, int number)
{
    game.drawn.add(number);
    game.numbers.append(number);
    game.last = number;
}

} // namespace

// The organiser's console driven from the keyboard and the mouse, and the
// hall's board painted at the sizes of real screens.
class TestTabellone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lastNumberIsAThirdOfTheScreen_data();
    void lastNumberIsAThirdOfTheScreen();
    void sixBlocksOfFifteen();
    void boardLightsDrawnNumbers();
    void extrasLeaveTheGridAlone_data();
    void extrasLeaveTheGridAlone();
    void joinAddressReadsBack_data();
    void joinAddressReadsBack();
    void extraTextsStayInTheirBoxes_data();
    void extraTextsStayInTheirBoxes();
    void newNumberDrawsOnlyWhatChanged_data();
    void newNumberDrawsOnlyWhatChanged();
    void cardViewRingsDrawnNumbers();
    void cardViewFitsItsHeight();
    void countCaptionInWords_data();
    void countCaptionInWords();

    void gameFromTheKeyboard();
    void numberEntryRefusals_data();
    void numberEntryRefusals();
    void clickOnTheSmallBoard();
    void checkingCards();
    void cardFieldFromTheKeyboard();
    void cardFieldRefusals_data();
    void cardFieldRefusals();
    void resumeIsOffered();
    void resumeOfferTakesNoKeys();
    void resumeOnlyFromItsFolder();
    void drawnCountInWords_data();
    void drawnCountInWords();
    void undoNamesTheNumber_data();
    void undoNamesTheNumber();
    void closingMidGameAsks();
    void labelsFollowTheGame();
    void boardOverTheConsole();
    void boardOnItsOwnScreen();
    void hallCopyShowsWhatTheHallSees();
    void consoleFitsALaptop_data();
    void consoleFitsALaptop();
    void textsInTheCatalogue();

private:
    ConsoleFixture m_fixture;
};

void TestTabellone::initTestCase()
{
    QVERIFY(m_fixture.setUp());
}

void TestTabellone::init()
{
    QVERIFY(m_fixture.enterFolder());
}

void TestTabellone::cleanup()
{
    m_fixture.leaveFolder();
}

void TestTabellone::lastNumberIsAThirdOfTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1920x1200") << QSize(1920, 1200);
    QTest::newRow("3840x2160") << QSize(3840, 2160);
}

void TestTabellone::lastNumberIsAThirdOfTheScreen()
{
    QFETCH(QSize, screen);
    const HallBoardGeometry geometry(screen, false);
    const QFontMetricsF metrics(lastNumberFont(geometry.lastNumberPixelSize));
    const QRectF ink = metrics.tightBoundingRect(QStringLiteral("88"));
    QVERIFY2(ink.height() >= screen.height() / 3.0, qPrintable(QString::number(ink.height())));
    QVERIFY(ink.width() <= geometry.lastNumber.width());
    // Everything lies on the screen, and no cell reaches into the side panel.
    const QRectF whole(QPointF(0, 0), screen);
    for (int number = 1; number <= 90; ++number) {
        QVERIFY(whole.contains(geometry.cell(number)));
        QVERIFY(!geometry.cell(number).intersects(geometry.side));
    }
    QVERIFY(geometry.side.contains(geometry.lastNumber));
    for (const QRectF &part : {geometry.lastNumber, geometry.previous, geometry.count, geometry.prize})
        QVERIFY(whole.contains(part));
}

void TestTabellone::sixBlocksOfFifteen()
{
    const HallBoardGeometry plain(QSize(1920, 1080), false);
    const HallBoardGeometry blocks(QSize(1920, 1080), true);
    auto gap = [](const HallBoardGeometry &geometry, int before, int after, bool across) {
        const QRectF a = geometry.cell(before);
        const QRectF b = geometry.cell(after);
        return across ? b.left() - a.right() : b.top() - a.bottom();
    };
    // Between 5 and 6, and between the rows of 21-30 and 31-40, the blocks part.
    QVERIFY(gap(blocks, 5, 6, true) > 2 * gap(blocks, 4, 5, true));
    QVERIFY(gap(blocks, 21, 31, false) > 2 * gap(blocks, 11, 21, false));
    QVERIFY(gap(blocks, 51, 61, false) > 2 * gap(blocks, 41, 51, false));
    QCOMPARE(gap(plain, 5, 6, true), gap(plain, 4, 5, true));
}

void TestTabellone::boardLightsDrawnNumbers()
{
    HallBoardState state;
    for (int number : {47, 5, 90})
        drawNumber(state.game, number);
    state.game.prize = QStringLiteral("Ambo");
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    DigitSprites sprites;
    paintHallBoard(painter, image.size(), state, sprites);
    painter.end();
    const HallBoardGeometry geometry(image.size(), false);
    // A corner of each cell, away from its text: drawn ones are yellow.
    auto corner = [&](int number) {
        return image.pixelColor(geometry.cell(number).topLeft().toPoint() + QPoint(int(geometry.cellSize * 0.2), int(geometry.cellSize * 0.15)));
    };
    QCOMPARE(corner(47), corner(5));
    QVERIFY(corner(47) != corner(46));
    QVERIFY(corner(47).red() > 200 && corner(47).blue() < 100);
    QVERIFY(corner(46).red() < 100);
}

void TestTabellone::extrasLeaveTheGridAlone_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("smorfia");
    QTest::addColumn<QString>("joinUrl");
    const QString title = QStringLiteral("Tombola di San Rocco, partita 2");
    const QString smorfia = QStringLiteral("'a paura");
    const QString url = QStringLiteral("http://192.168.1.20:8080/");
    QTest::newRow("1920x1080, none") << QSize(1920, 1080) << QString() << QString() << QString();
    QTest::newRow("1024x768, none") << QSize(1024, 768) << QString() << QString() << QString();
    QTest::newRow("1920x1080, title") << QSize(1920, 1080) << title << QString() << QString();
    QTest::newRow("1920x1080, smorfia") << QSize(1920, 1080) << QString() << smorfia << QString();
    QTest::newRow("1920x1080, address") << QSize(1920, 1080) << QString() << QString() << url;
    QTest::newRow("1920x1080, all") << QSize(1920, 1080) << title << smorfia << url;
    QTest::newRow("1024x768, all") << QSize(1024, 768) << title << smorfia << url;
    QTest::newRow("800x600, all") << QSize(800, 600) << title << smorfia << url;
    QTest::newRow("3840x2160, all") << QSize(3840, 2160) << title << smorfia << url;
}

// The title, the smorfia and the phones' address take their room from the
// last number alone: the grid stays where it was, and with none of them
// the side panel is the one of a board without them.
void TestTabellone::extrasLeaveTheGridAlone()
{
    QFETCH(QSize, screen);
    QFETCH(QString, title);
    QFETCH(QString, smorfia);
    QFETCH(QString, joinUrl);
    HallBoardState state;
    state.game.title = title;
    state.game.prize = QStringLiteral("Terno, il secondo di 2");
    for (int number : {47, 5, 90})
        drawNumber(state.game, number);
    state.smorfia = smorfia;
    state.joinUrl = joinUrl;
    const HallBoardGeometry bare(screen, false);
    const HallBoardGeometry geometry(screen, state);
    for (int number = 1; number <= 90; ++number)
        QCOMPARE(geometry.cell(number), bare.cell(number));
    QCOMPARE(geometry.side, bare.side);
    QCOMPARE(geometry.title.isEmpty(), title.isEmpty());
    QCOMPARE(geometry.smorfia.isEmpty(), smorfia.isEmpty());
    QCOMPARE(geometry.joinCode.isEmpty(), joinUrl.isEmpty());
    QCOMPARE(geometry.joinAddress.isEmpty(), joinUrl.isEmpty());
    if (title.isEmpty() && smorfia.isEmpty() && joinUrl.isEmpty()) {
        QCOMPARE(geometry.lastNumber, bare.lastNumber);
        QCOMPARE(geometry.lastNumberPixelSize, bare.lastNumberPixelSize);
        QCOMPARE(geometry.prize, bare.prize);
        QCOMPARE(geometry.previous, bare.previous);
        QCOMPARE(geometry.count, bare.count);
        return;
    }
    // The parts lie apart on the side panel.
    const QList<QRectF> parts{geometry.title, geometry.prize, geometry.lastNumber, geometry.smorfia,
                              geometry.previous, geometry.count, geometry.joinCode, geometry.joinAddress};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        QVERIFY(geometry.side.contains(parts.at(i)));
        for (qsizetype j = i + 1; j < parts.size(); ++j)
            QVERIFY2(!parts.at(i).intersects(parts.at(j)), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    // The last number gives up no more than the title and the smorfia take
    // (the code takes nothing from it), and stays by far the largest
    // thing on the board.
    qreal taken = 0;
    for (const QRectF &extra : {geometry.title, geometry.smorfia})
        taken += extra.isEmpty() ? 0 : extra.height() + screen.height() * 0.02;
    QVERIFY(geometry.lastNumber.height() >= bare.lastNumber.height() - taken);
    const QRectF ink = QFontMetricsF(lastNumberFont(geometry.lastNumberPixelSize)).tightBoundingRect(QStringLiteral("88"));
    QVERIFY2(ink.height() >= 2.5 * geometry.cellSize, qPrintable(QString::number(ink.height())));
    QVERIFY(ink.width() <= geometry.lastNumber.width());
    // At least three pixels a module for the code.
    if (!joinUrl.isEmpty())
        QVERIFY(geometry.joinCode.width() >= 3 * web::qrCodeImage(joinUrl).width());
}

void TestTabellone::joinAddressReadsBack_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("url");
    const QString url = QStringLiteral("http://192.168.1.20:8080/");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << url;
    QTest::newRow("1024x768") << QSize(1024, 768) << url;
    QTest::newRow("1024x768, long address")
        << QSize(1024, 768) << QStringLiteral("http://tombola-san-rocco.local:8080/sala?serata=2024-08-16&partita=2");
}

// A phone pointed at the hall's screen must read the address back: the
// board's picture goes through a real QR reader.
void TestTabellone::joinAddressReadsBack()
{
    QFETCH(QSize, screen);
    QFETCH(QString, url);
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QVERIFY2(!zbar.isEmpty(), "zbarimg is missing: run scripts/install-deps.sh");
    HallBoardState state;
    state.game.title = QStringLiteral("Tombola di San Rocco, partita 2");
    state.game.prize = QStringLiteral("Ambo");
    for (int number : {47, 5, 90})
        drawNumber(state.game, number);
    state.smorfia = QStringLiteral("'a paura");
    state.joinUrl = url;
    const QImage image = paintedBoard(state, screen);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString png = folder.filePath(QStringLiteral("tabellone.png"));
    QVERIFY(image.save(png));
    QProcess reader;
    reader.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    QVERIFY(reader.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), url);
    // The address is written out under the code as well.
    QVERIFY(!textInk(image, HallBoardGeometry(screen, state).joinAddress.toAlignedRect()).isEmpty());
}

void TestTabellone::extraTextsStayInTheirBoxes_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("smorfia");
    const QString title = QStringLiteral("Tombola di San Rocco, partita 2");
    const QString longTitle = QStringLiteral("Grande tombola di beneficenza della parrocchia di San Rocco "
                                             "in Monte, partita 12");
    const QString smorfia = QStringLiteral("la donna affacciata al balcone");
    const QString longSmorfia = QStringLiteral("'o guaglione ca se mette 'ncoppa 'o muro d' 'a chiesa "
                                               "a guardà 'a luna");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << title << smorfia;
    QTest::newRow("1024x768") << QSize(1024, 768) << title << smorfia;
    QTest::newRow("1920x1080, long") << QSize(1920, 1080) << longTitle << longSmorfia;
    QTest::newRow("1024x768, long") << QSize(1024, 768) << longTitle << longSmorfia;
    QTest::newRow("800x600, a single long word") << QSize(800, 600) << title
                                                 << QStringLiteral("precipitevolissimevolmente");
}

// The title and the smorfia name are written whole inside their boxes,
// shrunk to fit: a long one is neither cut nor spilt over the grid.
void TestTabellone::extraTextsStayInTheirBoxes()
{
    QFETCH(QSize, screen);
    QFETCH(QString, title);
    QFETCH(QString, smorfia);
    HallBoardState state;
    state.game.title = title;
    state.game.prize = QStringLiteral("Ambo");
    for (int number : {47, 5, 90})
        drawNumber(state.game, number);
    state.smorfia = smorfia;
    state.joinUrl = QStringLiteral("http://192.168.1.20:8080/");
    const HallBoardGeometry geometry(screen, state);
    const QImage image = paintedBoard(state, screen);

    QVERIFY(textInk(image, QRect(0, 0, qFloor(geometry.side.left()), screen.height())).isEmpty());
    // Each text in the band between its neighbours lies inside its box,
    // clear of the box's sides, as a text cut at them would not.
    struct Band
    {
        const char *what;
        QRectF box;
        qreal top;
        qreal bottom;
    };
    const QList<Band> bands{{"title", geometry.title, 0, geometry.prize.top()},
                            {"smorfia", geometry.smorfia, geometry.lastNumber.bottom() + 1, geometry.previous.top()}};
    for (const Band &band : bands) {
        const QRect ink = textInk(image, QRect(0, qCeil(band.top), screen.width(), qFloor(band.bottom - band.top)));
        QVERIFY2(!ink.isEmpty(), band.what);
        QVERIFY2(band.box.adjusted(1, 1, -1, -1).contains(QRectF(ink)), band.what);
    }
    // Fitted whole, and no smaller than it must be: its longer line takes
    // most of the box's width, or its lines most of its height.
    for (const Band &band : bands) {
        const QString &text = band.box == geometry.title ? title : smorfia;
        const FittedText fitted = fitText(text, band.box.size(), band.box.height(), 2);
        QCOMPARE(fitted.lines.join(u' '), text);
        const QFontMetricsF metrics(fitted.font);
        qreal widest = 0;
        for (const QString &line : fitted.lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        QVERIFY2(widest <= band.box.width(), band.what);
        QVERIFY2(widest >= band.box.width() * 0.85 || metrics.height() * fitted.lines.size() >= band.box.height() * 0.85,
                 band.what);
    }
}

void TestTabellone::newNumberDrawsOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("smorfia");
    QTest::addColumn<QString>("joinUrl");
    QTest::newRow("family game") << QString() << false << QString();
    QTest::newRow("evening with smorfia and phones")
        << QStringLiteral("Tombola di San Rocco, partita 2") << true << QStringLiteral("http://192.168.1.20:8080/");
}

// Each picture the renderer keeps up to date number by number is the one
// painted whole for the same state, while it drew again only two cells
// and the side panel.
void TestTabellone::newNumberDrawsOnlyWhatChanged()
{
    QFETCH(QString, title);
    QFETCH(bool, smorfia);
    QFETCH(QString, joinUrl);
    const QSize size(1280, 720);
    HallBoardState state;
    state.game.title = title;
    state.game.prize = QStringLiteral("Ambo");
    state.joinUrl = joinUrl;
    HallBoardRenderer renderer;
    renderer.render(state, size);
    auto check = [&] {
        const QRegion changed = renderer.render(state, size);
        const HallBoardGeometry geometry(size, state);
        const qreal slot = geometry.cellSize * 1.1 + 2;
        qreal outside = 0;
        for (const QRect &rect : changed - QRegion(geometry.side.toAlignedRect()))
            outside += qreal(rect.width()) * rect.height();
        QVERIFY2(outside <= 2 * slot * slot, qPrintable(QString::number(outside)));
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&whole);
        DigitSprites sprites;
        paintHallBoard(painter, size, state, sprites);
        painter.end();
        QCOMPARE(renderer.image(), whole);
    };
    const QStringList names{QStringLiteral("'o muorto che parla"), QStringLiteral("'a mano"),
                            QStringLiteral("'a paura"), QStringLiteral("'o suldato")};
    const QList<int> numbers{47, 5, 90, 12};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        drawNumber(state.game, numbers.at(i));
        state.smorfia = smorfia ? names.at(i) : QString();
        check();
    }
    // A number taken back brings the one before it back.
    state.game.drawn.remove(12);
    state.game.numbers.removeLast();
    state.game.last = 90;
    state.smorfia = smorfia ? names.at(2) : QString();
    check();
    state.game.over = true;
    QVERIFY(!renderer.render(state, size).isEmpty());
    QVERIFY(renderer.render(state, size).isEmpty());
}

void TestTabellone::cardViewRingsDrawnNumbers()
{
    CardView view;
    // Card 7 as the store holds it: 2 in the first cell, 12 in the second.
    QStringList texts(28);
    texts[0] = QStringLiteral("7");
    texts[1] = QStringLiteral("2");
    texts[2] = QStringLiteral("12");
    game::NumberMask drawn;
    drawn.add(12);
    view.setCard(texts, QStringLiteral("A"), drawn);
    const QImage image = view.render(1000);
    QVERIFY(!image.isNull());
    // Cell 1 (2, not drawn) has no red ring; cell 2 (12, drawn) has one.
    auto hasRed = [&image](int fromX, int toX) {
        for (int x = fromX; x < toX; ++x) {
            for (int y = 0; y < image.height() / 4; ++y) {
                const QColor colour = image.pixelColor(x, y);
                if (colour.red() > 200 && colour.green() < 90 && colour.blue() < 90)
                    return true;
            }
        }
        return false;
    };
    const qreal pixelsPerMm = 1000 / 149.8;
    QVERIFY(!hasRed(int((3.81 + 4.498 - 6.8) * pixelsPerMm), int((3.81 + 19.7 - 6.8) * pixelsPerMm)));
    QVERIFY(hasRed(int((3.81 + 20.638 - 6.8) * pixelsPerMm), int((3.81 + 35.8 - 6.8) * pixelsPerMm)));
}

// In a view lower than the card at its width, the card shrinks to fit
// instead of losing its top row.
void TestTabellone::cardViewFitsItsHeight()
{
    CardView view;
    QStringList texts(28);
    texts[0] = QStringLiteral("7");
    texts[1] = QStringLiteral("2");
    game::NumberMask drawn;
    drawn.add(2);
    view.resize(800, 150);
    view.setCard(texts, QStringLiteral("A"), drawn);
    const QImage shown = view.grab().toImage();
    const QColor ground = view.palette().color(QPalette::Window);
    QCOMPARE(shown.pixelColor(2, 75), ground);
    QCOMPARE(shown.pixelColor(797, 75), ground);
    // The ring of the 2, in the first cell of the top row, is whole: red
    // at its top and at its bottom.
    auto redRows = [&shown] {
        QList<int> rows;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width() / 2; ++x) {
                const QColor colour = shown.pixelColor(x, y);
                if (colour.red() > 200 && colour.green() < 90 && colour.blue() < 90) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    }();
    QVERIFY(!redRows.isEmpty());
    QVERIFY(redRows.first() > 0);
    QVERIFY(redRows.last() < shown.height() / 2);
}

void TestTabellone::countCaptionInWords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0") << 0 << "Nessun numero estratto";
    QTest::newRow("1") << 1 << "1 numero estratto";
    QTest::newRow("2") << 2 << "2 numeri estratti";
    QTest::newRow("90") << 90 << "90 numeri estratti";
}

void TestTabellone::countCaptionInWords()
{
    QFETCH(int, count);
    QFETCH(QString, caption);
    QCOMPARE(countCaption(count), caption);
}

void TestTabellone::gameFromTheKeyboard()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));

    for (const char *number : {"9", "26", "41", "65", "80"}) {
        QTest::keyClicks(console.entryField(), QString::fromLatin1(number));
        QTest::keyClick(console.entryField(), Qt::Key_Return);
    }
    QVERIFY2(m_fixture.failures.isEmpty(), qPrintable(m_fixture.failures.join(u'\n')));
    QVERIFY(console.session());
    QCOMPARE(console.session()->game().draw().count(), 5);
    QVERIFY(!console.cardsInPlayField()->isEnabled());
    QCOMPARE(console.hallBoard()->state().game.numbers, (QList<int>{9, 26, 41, 65, 80}));
    QCOMPARE(console.hallBoard()->state().game.prize, QStringLiteral("Tombola"));
    QCOMPARE(console.winnersList()->count(), 4);
    QCOMPARE(console.winnersList()->item(0)->text(),
             QStringLiteral("Cinquina con l'80 (estrazione n. 5): premio diviso tra 2 cartelle: 8 (seconda riga), 9 (seconda riga)"));

    // A number twice is refused and leaves the draw as it was.
    QTest::keyClicks(console.entryField(), QStringLiteral("26"));
    QTest::keyClick(console.entryField(), Qt::Key_Return);
    QCOMPARE(m_fixture.failures.size(), 1);
    QVERIFY(m_fixture.failures.first().contains(QStringLiteral("già stato estratto")));
    QCOMPARE(console.session()->game().draw().count(), 5);
    console.entryField()->clear();

    // Undo asks, then takes back the number and its prize.
    bool asked = false;
    console.setConfirm([&asked](const QString &question) {
        asked = question.contains(QStringLiteral("estratto, l'80?"));
        return true;
    });
    console.undoLast();
    QVERIFY(asked);
    QCOMPARE(console.session()->game().draw().count(), 4);
    QCOMPARE(console.hallBoard()->state().game.prize, QStringLiteral("Cinquina"));

    // After the undo the keyboard is back at the number field.
    QCOMPARE(QApplication::focusWidget(), console.entryField());
    QTest::keyClicks(console.entryField(), QStringLiteral("80"));
    QTest::keyClick(console.entryField(), Qt::Key_Enter);
    for (int number : {17, 29, 44, 58, 90, 2, 12, 36, 54, 85})
        QVERIFY(console.enterNumber(number));
    QCOMPARE(console.winnersList()->item(0)->text(),
             QStringLiteral("Tombola con l'85 (estrazione n. 15): cartella 9"));
    QVERIFY(console.hallBoard()->state().game.over);

    console.drawRandom();
    QCOMPARE(console.session()->game().draw().count(), 16);
    QCOMPARE(m_fixture.failures.size(), 1);

    const QString file = console.session()->file().path();
    console.newGame();
    QVERIFY(!console.session());
    QVERIFY(game::GameFile::open(file).isConcluded());
    QVERIFY(console.cardsInPlayField()->isEnabled());
}

void TestTabellone::clickOnTheSmallBoard()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    SmallBoard *board = console.smallBoard();
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(47).center());
    QVERIFY(console.session());
    QCOMPARE(console.session()->game().draw().last(), 47);
    // A drawn number does not answer a second click.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(47).center());
    QCOMPARE(console.session()->game().draw().count(), 1);
    QVERIFY(m_fixture.failures.isEmpty());
}

void TestTabellone::checkingCards()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.cardsInPlayField()->setText(QStringLiteral("7-8"));
    console.checkCard();
    QCOMPARE(console.messageBar()->message(),
             QStringLiteral("La partita non è ancora cominciata: nessun numero estratto."));
    for (int number : {9, 26})
        QVERIFY(console.enterNumber(number));

    console.cardField()->setText(QStringLiteral("8"));
    console.checkPrizeField()->setCurrentIndex(console.checkPrizeField()->findText(QStringLiteral("Ambo")));
    console.checkCard();
    QCOMPARE(console.lastVerdict(), QStringLiteral("Ambo valido sulla seconda riga, completato con il 26 (estrazione n. 2)"));
    console.cardField()->setText(QStringLiteral("7"));
    console.checkCard();
    QCOMPARE(console.lastVerdict(), QStringLiteral("Non valida: alla prima riga mancano ancora 2 numeri tra 2, 12, 36, 54 e 85"));
    console.cardField()->setText(QStringLiteral("9"));
    console.checkCard();
    QCOMPARE(console.lastVerdict(), QStringLiteral("La cartella 9 non è in gioco (in gioco: 7-8)"));
    QCOMPARE(console.session()->file().verifications().size(), 3);
}

void TestTabellone::numberEntryRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("message");
    QTest::newRow("91") << "91" << false << "Il numero 91 non c'è nella tombola: i numeri vanno da 1 a 90.";
    QTest::newRow("0") << "0" << false << "Il numero 0 non c'è nella tombola: i numeri vanno da 1 a 90.";
    QTest::newRow("too long") << "12345678901" << false
                              << "Il numero 12345678901 non c'è nella tombola: i numeri vanno da 1 a 90.";
    QTest::newRow("pasted 12 45") << "12 45" << true
                                  << "«12 45» contiene più di un numero: scrivete un numero alla volta, "
                                     "ciascuno seguito da Invio.";
    QTest::newRow("pasted 12,45") << "12,45" << true
                                  << "«12,45» contiene più di un numero: scrivete un numero alla volta, "
                                     "ciascuno seguito da Invio.";
    QTest::newRow("letters") << "dodici" << false
                             << "«dodici» non è un numero: scrivete un numero da 1 a 90, poi Invio.";
}

// Enter and the button give one clear message, enter nothing and start no
// game file; the text stays selected, so the next number replaces it.
void TestTabellone::numberEntryRefusals()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, message);
    ConsoleWindow console;
    m_fixture.watch(console);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    QLineEdit *entry = console.entryField();
    QPushButton *button = console.findChild<QPushButton *>(QStringLiteral("enterButton"));
    QVERIFY(button);

    for (const bool byButton : {false, true}) {
        entry->clear();
        if (pasted) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(entry, typed);
        }
        QCOMPARE(entry->text(), typed);
        if (byButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(m_fixture.failures, QStringList{message});
        m_fixture.failures.clear();
        QCOMPARE(entry->selectedText(), typed);
    }
    QVERIFY(!console.session());
    QVERIFY(QDir().entryList({QStringLiteral("*.tombola")}).isEmpty());

    // The next number typed replaces the refused one.
    QTest::keyClicks(entry, QStringLiteral("12"));
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY2(m_fixture.failures.isEmpty(), qPrintable(m_fixture.failures.join(u'\n')));
    QCOMPARE(console.session()->game().draw().last(), 12);
}

// Alt+C reaches the card field from the number field; a card typed there
// replaces the last one, Enter checks it and the verdict shows inside the
// console. The keyboard stays with the claims until Alt+N.
void TestTabellone::cardFieldFromTheKeyboard()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    for (const char *number : {"9", "26"}) {
        QTest::keyClicks(console.focusWidget(), QString::fromLatin1(number));
        QTest::keyClick(console.focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(console.session()->game().draw().count(), 2);
    QCOMPARE(console.focusWidget(), console.entryField());

    // Checks a card as the organiser would, with the keys alone: the
    // verdict's big line, as the console shows it.
    auto check = [&console](const QString &card) -> QString {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_C, Qt::AltModifier);
        if (QApplication::focusWidget() != console.cardField())
            return QStringLiteral("the card field has no focus");
        if (console.cardField()->selectedText() != console.cardField()->text())
            return QStringLiteral("the card field's text is not selected");
        typeInto(QGuiApplication::focusWindow(), card);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        auto *line = console.findChild<QLabel *>(QStringLiteral("verdictLine"));
        if (!line || !line->isVisible())
            return QStringLiteral("no verdict shown");
        if (QApplication::focusWidget() != console.cardField() || !console.cardField()->hasSelectedText())
            return QStringLiteral("the next card's digits would not replace this one");
        return line->text();
    };
    // The ambo went with the 26: the terno is in play, and the verdict's
    // line says which prize it judged.
    console.checkPrizeField()->setCurrentIndex(console.checkPrizeField()->findText(QStringLiteral("Terno")));
    const QString terno = QStringLiteral("Terno – Non valida: alla seconda riga manca ancora un numero tra 41, 65 e 80");
    QCOMPARE(check(QStringLiteral("8")), terno);
    // "9" after "8" is card 9, not 89.
    QCOMPARE(check(QStringLiteral("9")), terno);
    // By default, what the card has won: the ambo the last number gave,
    // shared by cards 8 and 9.
    console.checkPrizeField()->setCurrentIndex(0);
    QCOMPARE(check(QStringLiteral("8")), QStringLiteral("Ambo valido sulla seconda riga, completato con il 26 "
                                                        "(estrazione n. 2), diviso con la cartella 9"));

    QVERIFY(m_fixture.failures.isEmpty());
    QCOMPARE(console.session()->file().verifications().size(), 3);

    // Alt+N goes back to the numbers.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), console.entryField());
    typeInto(QGuiApplication::focusWindow(), QStringLiteral("41"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QCOMPARE(console.session()->game().draw().last(), 41);

    // A click in the card field selects it too, so a new card replaces "8".
    QTest::mouseClick(console.cardField(), Qt::LeftButton, {}, QPoint(4, console.cardField()->height() / 2));
    QCOMPARE(QApplication::focusWidget(), console.cardField());
    QCOMPARE(console.cardField()->selectedText(), QStringLiteral("8"));
    QTest::keyClicks(console.cardField(), QStringLiteral("7"));
    QCOMPARE(console.cardField()->text(), QStringLiteral("7"));
}

void TestTabellone::cardFieldRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << "" << "Scrivete il numero della cartella da verificare.";
    QTest::newRow("0") << "0" << "Non c'è una cartella 0: le cartelle si contano da 1.";
    QTest::newRow("too big") << "99999999999" << "Non c'è una cartella 99999999999: il numero è troppo grande.";
    QTest::newRow("letters") << "12a" << "«12a» non è un numero di cartella: scrivete solo le cifre, per esempio 1234.";
    QTest::newRow("negative") << "-8" << "«-8» non è un numero di cartella: scrivete solo le cifre, per esempio 1234.";
}

// A bad card number is named, and the card checked before is not checked again.
void TestTabellone::cardFieldRefusals()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ConsoleWindow console;
    m_fixture.watch(console);
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    QVERIFY(console.enterNumber(9));
    console.cardField()->setText(QStringLiteral("8"));
    QTest::keyClick(console.cardField(), Qt::Key_Return);
    QCOMPARE(console.session()->file().verifications().size(), 1);
    QVERIFY(console.claimPanel()->verdictView()->isVisibleTo(&console));

    console.cardField()->setText(typed);
    QTest::keyClick(console.cardField(), Qt::Key_Return);
    QCOMPARE(m_fixture.failures, QStringList{message});
    // Card 8's verdict does not stay in view beside another number.
    QVERIFY(!console.claimPanel()->verdictView()->isVisibleTo(&console));
    QCOMPARE(console.session()->file().verifications().size(), 1);
    QCOMPARE(console.cardField()->selectedText(), typed);
}

void TestTabellone::resumeIsOffered()
{
    QString file;
    {
        ConsoleWindow console;
        m_fixture.watch(console);
        for (int number : {9, 26, 41})
            QVERIFY(console.enterNumber(number));
        file = console.session()->file().path();
    }
    ConsoleWindow resumed;
    m_fixture.watch(resumed);
    QVERIFY(resumed.offerResume());
    QVERIFY(resumed.resumeBar()->isVisibleTo(&resumed));
    QCOMPARE(resumed.offeredGame(), file);
    const QString question = resumed.resumeBar()->findChild<QLabel *>()->text();
    QVERIFY2(question.contains(QStringLiteral("3 numeri estratti")), qPrintable(question));
    QVERIFY(question.contains(QDir::toNativeSeparators(file)));
    QTest::mouseClick(resumed.resumeBar()->findChild<QPushButton *>(QStringLiteral("resumeGame")), Qt::LeftButton);
    QVERIFY(!resumed.resumeBar()->isVisibleTo(&resumed));
    QCOMPARE(resumed.session()->file().path(), file);
    QCOMPARE(resumed.hallBoard()->state().game.numbers, (QList<int>{9, 26, 41}));
    QCOMPARE(resumed.winnersList()->count(), 2);
}

// Set aside, a game is never offered again, but its file stays and can be
// resumed by hand; the next unfinished game is offered in its place.
void TestTabellone::resumeOfferTakesNoKeys()
{
    QString older;
    {
        ConsoleWindow console;
        m_fixture.watch(console);
        QVERIFY(console.enterNumber(33));
        older = console.session()->file().path();
    }
    // Game files are named by the second they start in.
    QTest::qWait(1100);
    QString newer;
    {
        ConsoleWindow console;
        m_fixture.watch(console);
        for (int number : {9, 26, 41})
            QVERIFY(console.enterNumber(number));
        newer = console.session()->file().path();
    }

    QTest::qWait(1100);
    {
        ConsoleWindow console;
        m_fixture.watch(console);
        console.setConfirm([](const QString &) { return true; });
        console.show();
        console.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&console));
        QVERIFY(console.offerResume());
        QCOMPARE(console.offeredGame(), newer);
        // The organiser did not look up: "42" Enter goes to a new game,
        // and the game offered is left as it was.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(console.session());
        QCOMPARE(console.session()->game().draw().last(), 42);
        QVERIFY(console.session()->file().path() != newer);
        QVERIFY(!console.resumeBar()->isVisibleTo(&console));
        QCOMPARE(game::GameFile::open(newer).numbers().size(), 3);
        console.newGame();
    }
    QVERIFY(m_fixture.failures.isEmpty());

    ConsoleWindow console;

    m_fixture.watch(console);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    QVERIFY(console.offerResume());
    QCOMPARE(console.offeredGame(), newer);
    // A button's letter clicks it after a moment, as a click shows.
    QTest::keyClick(&console, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(console.offeredGame(), older);
    QTest::mouseClick(console.resumeBar()->findChild<QPushButton *>(QStringLiteral("setGameAside")), Qt::LeftButton);
    QVERIFY(console.offeredGame().isEmpty());
    QVERIFY(!console.resumeBar()->isVisibleTo(&console));

    ConsoleWindow later;

    m_fixture.watch(later);
    QVERIFY(!later.offerResume());
    QVERIFY(game::GameFile::unfinishedGames(QDir::currentPath()).contains(newer));
    QVERIFY(later.resume(older));
    QCOMPARE(later.session()->game().draw().last(), 33);
}

// A game started from another folder is not this folder's to offer; the
// last game started from this one is, wherever its file was named.
void TestTabellone::resumeOnlyFromItsFolder()
{
    // A game whose file the organiser named in another folder, resumed
    // here and left unfinished.
    QTemporaryDir elsewhere;
    const QString named = elsewhere.filePath(QStringLiteral("sera.tombola"));
    {
        game::GameSetup setup;
        setup.storePath = QDir::current().absoluteFilePath(QStringLiteral("Data.prm"));
        setup.cards = game::CardRanges::fromText(QStringLiteral("tutte"));
        setup.started = QDateTime::currentDateTime();
        game::Session::start(setup, named)->add(5);
        ConsoleWindow console;
        m_fixture.watch(console);
        QVERIFY(console.resume(named));
    }
    ConsoleWindow here;
    m_fixture.watch(here);
    QVERIFY(here.offerResume());
    QCOMPARE(here.offeredGame(), named);

    QTemporaryDir another;
    QDir::setCurrent(another.path());
    ConsoleWindow there;
    m_fixture.watch(there);
    QVERIFY(!there.offerResume());
    QVERIFY(!there.resumeBar()->isVisibleTo(&there));
    QVERIFY(m_fixture.failures.isEmpty());
}

void TestTabellone::drawnCountInWords_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("undone");
    QTest::addColumn<QString>("words");
    QTest::newRow("none left") << QList<int>{9} << 1 << "nessun numero estratto";
    QTest::newRow("one") << QList<int>{9} << 0 << "1 numero estratto";
    QTest::newRow("two") << QList<int>{9, 26} << 0 << "2 numeri estratti";
}

void TestTabellone::drawnCountInWords()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, undone);
    QFETCH(QString, words);
    {
        ConsoleWindow console;
        m_fixture.watch(console);
        console.setConfirm([](const QString &) { return true; });
        for (int number : numbers)
            QVERIFY(console.enterNumber(number));
        for (int i = 0; i < undone; ++i)
            console.undoLast();
    }
    ConsoleWindow console;
    m_fixture.watch(console);
    QVERIFY(console.offerResume());
    const QString question = console.resumeBar()->findChild<QLabel *>()->text();
    QVERIFY2(question.contains(QStringLiteral("non è finita: %1.").arg(words)), qPrintable(question));
}

void TestTabellone::undoNamesTheNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("named");
    QTest::newRow("1") << 1 << "l'1";
    QTest::newRow("8") << 8 << "l'8";
    QTest::newRow("11") << 11 << "l'11";
    QTest::newRow("47") << 47 << "il 47";
    QTest::newRow("80") << 80 << "l'80";
    QTest::newRow("83") << 83 << "l'83";
    QTest::newRow("89") << 89 << "l'89";
    QTest::newRow("90") << 90 << "il 90";
}

void TestTabellone::undoNamesTheNumber()
{
    QFETCH(int, number);
    QFETCH(QString, named);
    ConsoleWindow console;
    m_fixture.watch(console);
    QVERIFY(console.enterNumber(number));
    QString question;
    console.setConfirm([&question](const QString &text) {
        question = text;
        return false;
    });
    console.undoLast();
    QCOMPARE(question, QStringLiteral("Annullare l'ultimo numero estratto, %1? Con lui si annullano i premi che ha assegnato.").arg(named));
    QCOMPARE(console.session()->game().draw().count(), 1);
}

void TestTabellone::closingMidGameAsks()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    int asked = 0;
    bool answer = false;
    console.setConfirm([&](const QString &question) {
        ++asked;
        return question.startsWith(QStringLiteral("La partita non è finita. Chiudere la console?")) && answer;
    });
    // Before the first number there is nothing to lose.
    console.show();
    QVERIFY(console.close());
    QCOMPARE(asked, 0);

    console.show();
    QVERIFY(console.enterNumber(9));
    QVERIFY(!console.close());
    QCOMPARE(asked, 1);
    QVERIFY(console.isVisible());
    QVERIFY(!game::GameFile::open(console.session()->file().path()).isConcluded());
    answer = true;
    QVERIFY(console.close());
    QCOMPARE(asked, 2);
    QVERIFY(!game::GameFile::open(console.session()->file().path()).isConcluded());
}

// What the console and the hall read follows the prize list, undo and a new game.
void TestTabellone::labelsFollowTheGame()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: Ambo"));
    QListWidget *prizes = console.prizesField();
    auto item = [prizes](const QString &name) { return prizes->findItems(name, Qt::MatchExactly).first(); };
    item(QStringLiteral("Ambo"))->setCheckState(Qt::Unchecked);
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: Terno"));
    QCOMPARE(console.hallBoard()->state().game.prize, QStringLiteral("Terno"));
    for (const QString &name : {QStringLiteral("Terno"), QStringLiteral("Quaterna"), QStringLiteral("Cinquina"),
                                QStringLiteral("Tombola")})
        item(name)->setCheckState(Qt::Unchecked);
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Nessun premio scelto"));
    item(QStringLiteral("Ambo"))->setCheckState(Qt::Checked);
    item(QStringLiteral("Terno"))->setCheckState(Qt::Checked);
    // Terno ahead of ambo: the 41 settles both.
    prizes->setCurrentItem(item(QStringLiteral("Terno")));
    console.findChild<QPushButton *>(QStringLiteral("prizeUp"))->click();
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: Terno"));

    for (int number : {9, 26})
        QVERIFY(console.enterNumber(number));
    QVERIFY(console.statusBar()->currentMessage().isEmpty());
    QVERIFY(console.enterNumber(41));
    const QString both = console.statusBar()->currentMessage();
    QVERIFY2(both.contains(QStringLiteral("Terno con il 41")) && both.contains(QStringLiteral("Ambo con")),
             qPrintable(both));
    QVERIFY(console.hallBoard()->state().game.over);

    console.undoLast();
    QVERIFY2(console.statusBar()->currentMessage().isEmpty(), qPrintable(console.statusBar()->currentMessage()));
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: Terno"));
    QVERIFY(console.enterNumber(41));
    QVERIFY(!console.statusBar()->currentMessage().isEmpty());

    console.newGame();
    QVERIFY(console.statusBar()->currentMessage().isEmpty());
    QCOMPARE(console.winnersList()->count(), 0);
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: Terno"));
    QVERIFY(console.hallBoard()->state().game.numbers.isEmpty());
    QVERIFY(!console.hallBoard()->state().game.over);
}

// One screen, as with a mirrored projector: the board covers the console
// and has the keyboard; numbers typed on it are entered, Esc leaves it.
void TestTabellone::boardOverTheConsole()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    console.hallScreenField()->setCurrentIndex(int(QGuiApplication::screens().indexOf(console.screen())));
    QTest::mouseClick(console.findChild<QPushButton *>(QStringLiteral("showHallBoard")), Qt::LeftButton);
    HallBoardWindow *hall = console.hallBoard();
    QVERIFY(QTest::qWaitForWindowActive(hall));
    QVERIFY(hall->isFullScreen());
    QCOMPARE(hall->geometry(), console.screen()->geometry());

    for (const char *number : {"12", "45"}) {
        typeInto(QGuiApplication::focusWindow(), QString::fromLatin1(number));
        // A letter shortcut on the board types nothing into the number.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_X, Qt::AltModifier);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    }
    QVERIFY2(m_fixture.failures.isEmpty(), qPrintable(m_fixture.failures.join(u'\n')));
    QCOMPARE(hall->state().game.numbers, (QList<int>{12, 45}));
    QVERIFY(hall->isVisible());

    // A shout: Alt+C on the board brings the console forward at the card's
    // field, and the card typed is checked, never drawn; an error is said
    // in the console's bar, not in a box over the hall.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_C, Qt::AltModifier);
    QVERIFY(!hall->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&console));
    QCOMPARE(QApplication::focusWidget(), console.cardField());
    typeInto(QGuiApplication::focusWindow(), QStringLiteral("25"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QCOMPARE(hall->state().game.numbers, (QList<int>{12, 45}));
    QCOMPARE(console.session()->file().verifications().size(), 1);
    typeInto(QGuiApplication::focusWindow(), QStringLiteral("91"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QCOMPARE(console.session()->game().draw().count(), 2);
    QVERIFY(qApp->activeModalWidget() == nullptr);

    // Alt+M puts the board back up, and it takes the numbers again.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_M, Qt::AltModifier);
    QVERIFY(QTest::qWaitForWindowActive(hall));
    typeInto(QGuiApplication::focusWindow(), QStringLiteral("3"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QCOMPARE(hall->state().game.numbers, (QList<int>{12, 45, 3}));

    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    QVERIFY(!hall->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&console));
    QCOMPARE(QApplication::focusWidget(), console.entryField());
    typeInto(QGuiApplication::focusWindow(), QStringLiteral("7"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QCOMPARE(console.session()->game().draw().last(), 7);
}

// Two screens, as with a laptop and a projector: the board goes to the
// other screen and the console keeps the keyboard.
void TestTabellone::boardOnItsOwnScreen()
{
    if (QGuiApplication::screens().size() < 2)
        QSKIP("needs two screens: run with the two-screen configuration in tests/CMakeLists.txt");
    ConsoleWindow console;
    m_fixture.watch(console);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    QScreen *hallScreen = tabellone::hallScreen(console.screen());
    QVERIFY(hallScreen != console.screen());
    QCOMPARE(console.hallScreenField()->currentIndex(), int(QGuiApplication::screens().indexOf(hallScreen)));
    console.showHallBoard();
    HallBoardWindow *hall = console.hallBoard();
    QVERIFY(QTest::qWaitForWindowExposed(hall));
    QCOMPARE(hall->screen(), hallScreen);
    QCOMPARE(hall->geometry(), hallScreen->geometry());
    QVERIFY(hall->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(QTest::qWaitForWindowActive(&console));

    typeInto(QGuiApplication::focusWindow(), QStringLiteral("12"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QVERIFY2(m_fixture.failures.isEmpty(), qPrintable(m_fixture.failures.join(u'\n')));
    QCOMPARE(hall->state().game.numbers, QList<int>{12});
    QVERIFY(hall->isVisible());
    // The copy at the console has the shape of the hall's screen.
    const QRect copy = console.hallCopy()->boardRect();
    QVERIFY(qAbs(copy.width() * hallScreen->geometry().height() - copy.height() * hallScreen->geometry().width())
            <= hallScreen->geometry().width());
}

void TestTabellone::hallCopyShowsWhatTheHallSees()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.resize(1366, 688);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    for (int number : {12, 45, 90})
        QVERIFY(console.enterNumber(number));
    HallBoardView *copy = console.hallCopy();
    QVERIFY(copy->isVisible());
    QCOMPARE(copy->state().game.numbers, console.hallBoard()->state().game.numbers);
    QCOMPARE(copy->state().game.prize, console.hallBoard()->state().game.prize);

    // The copy is the hall's picture at its size: a drawn cell is lit, an
    // undrawn one is not, and the last number's box carries the 90.
    const QImage shown = copy->grab().toImage();
    const QRect board = copy->boardRect();
    QVERIFY2(board.width() >= 360, qPrintable(QString::number(board.width())));
    const HallBoardGeometry geometry(board.size(), false);
    auto at = [&](const QPointF &point) { return shown.pixelColor((point + board.topLeft()).toPoint()); };
    const QPointF inside(geometry.cellSize * 0.2, geometry.cellSize * 0.15);
    auto corner = [&](int number) { return at(geometry.cell(number).topLeft() + inside); };
    QVERIFY(corner(45).red() > 200 && corner(45).blue() < 100);
    QVERIFY(corner(46).red() < 100);
    QVERIFY(at(geometry.lastNumber.topLeft() + QPointF(geometry.lastNumber.width() / 2, 3)).red() > 200);

    QVERIFY(console.enterNumber(46));
    const QImage after = copy->grab().toImage();
    QVERIFY(after.pixelColor((geometry.cell(46).topLeft() + inside + board.topLeft()).toPoint()).red() > 200);
}

void TestTabellone::consoleFitsALaptop_data()
{
    // The room a window has: the screen less a task bar of 48 pixels, a
    // title bar of 32 and a frame of 4 each side.
    QTest::addColumn<QSize>("room");
    QTest::newRow("1366x768") << QSize(1366 - 8, 768 - 48 - 32);
    QTest::newRow("1280x720") << QSize(1280 - 8, 720 - 48 - 32);
    QTest::newRow("1024x768, mirrored on a projector") << QSize(1024 - 8, 768 - 48 - 32);
}

void TestTabellone::consoleFitsALaptop()
{
    QFETCH(QSize, room);
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    const QSize least = console.minimumSizeHint();
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    console.resize(room);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QCOMPARE(console.size(), room);
    // A game file with a long name, as a file chooser gives it, must not
    // widen the console once the game starts.
    console.model()->setGameFilePath(
        m_fixture.filePath(QStringLiteral("tombola-della-parrocchia-di-san-rocco-in-piazza-grande-") + QString(90, u'x')
                           + QStringLiteral(".tombola")));
    // The longest texts the big lines take.
    for (const char *number : {"88", "89"}) {
        QTest::keyClicks(console.entryField(), QString::fromLatin1(number));
        QTest::keyClick(console.entryField(), Qt::Key_Return);
    }
    console.prizeLabel()->setText(QStringLiteral("Tutti i premi sono assegnati"));
    // And verdicts, with their card, shown in the console: the longest is
    // read whole, never cut by the room it has.
    for (const char *card : {"8", "7"}) {
        console.cardField()->setText(QString::fromLatin1(card));
        QVERIFY(console.checkCard());
        QTest::qWait(50);
        QCOMPARE(console.size(), room);
        auto *line = console.findChild<QLabel *>(QStringLiteral("verdictLine"));
        const QRect needed = QFontMetrics(line->font()).boundingRect(QRect(0, 0, line->contentsRect().width(), 1 << 20),
                                                                      Qt::TextWordWrap, line->text());
        QVERIFY2(needed.height() <= line->contentsRect().height(),
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(line->text()).arg(needed.height()).arg(line->height())));
        // Nor does it run under the button below it or out of its column.
        auto *below = console.findChild<QPushButton *>(QStringLiteral("printLarge"));
        const QWidget *view = line->parentWidget();
        QVERIFY2(line->geometry().bottom() < below->geometry().top() && view->rect().contains(below->geometry()),
                 qPrintable(QStringLiteral("%1: line ends at %2, the button begins at %3, the view ends at %4")
                                .arg(QString::fromLatin1(card)).arg(line->geometry().bottom())
                                .arg(below->geometry().top()).arg(view->height())));
    }

    const QList<QWidget *> shown = {console.prizeLabel(), console.entryField(), console.smallBoard(),
                                    console.hallCopy(), console.winnersList(), console.cardField(),
                                    console.checkPrizeField(), console.prizesField(), console.statusBar()};
    for (QWidget *widget : shown) {
        const QRect inWindow(widget->mapTo(&console, QPoint(0, 0)), widget->size());
        QVERIFY2(QRect(QPoint(0, 0), room).contains(inWindow), widget->metaObject()->className());
        QVERIFY2(widget->height() >= widget->minimumSizeHint().height(),
                 qPrintable(QStringLiteral("%1 %2 < %3").arg(QString::fromLatin1(widget->metaObject()->className()))
                                .arg(widget->height()).arg(widget->minimumSizeHint().height())));
    }
    const QFontMetrics metrics(console.prizeLabel()->font());
    QVERIFY(metrics.horizontalAdvance(console.prizeLabel()->text()) <= console.prizeLabel()->width());
    // The small board keeps cells a finger can hit.
    QVERIFY(console.smallBoard()->cellRect(90).height() >= 24);
}

// The console's texts are Italian already and pass through tr(): the
// catalogue holds each as it is, so a translator changes none of them.
void TestTabellone::textsInTheCatalogue()
{
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral("numerella_it"), QStringLiteral(":/translations")));
    const std::pair<const char *, const char *> texts[] = {
        {"tabellone::ClaimPanel", "&Verifica cartella"},
        {"tabellone::DrawPanel", "Annulla l'ultimo numero"},
        {"tabellone::SetupPanel", "Intervalli di cartelle, per esempio 1-600, 701-720; \"tutte\" per tutto l'archivio"},
        {"tabellone::ConsoleWindow", "No, &lasciala da parte"},
        {"tabellone::VerdictView", "numeri estratti"},
        {"tabellone::MessageBar", "Chiudi il messaggio"},
        {"tabellone::HallBoardWindow", "Tabellone"},
        {"QObject", "premio diviso tra %1 cartelle: %2"},
    };
    for (const auto &[context, source] : texts)
        QCOMPARE(catalogue.translate(context, source), QString::fromUtf8(source));
}

QTEST_MAIN(TestTabellone)

#include "tst_tabellone.moc"
