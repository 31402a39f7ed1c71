#include "game/gamefile.h"
#include "gamefixtures.h"
#include "report/fonts.h"
#include "tabellone/cardview.h"
#include "tabellone/consolewindow.h"
#include "tabellone/hallboardpainter.h"
#include "tabellone/smallboard.h"
#include "widgets/failurereport.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace tabellone;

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
    void newNumberDrawsOnlyWhatChanged();
    void cardViewRingsDrawnNumbers();

    void gameFromTheKeyboard();
    void clickOnTheSmallBoard();
    void checkingCards();
    void resumeIsOffered();
    void textsInTheCatalogue();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previousFolder;
    QStringList m_failures;
};

void TestTabellone::initTestCase()
{
    report::fonts::loadApplicationFonts();
    QCoreApplication::setOrganizationName(QStringLiteral("NumerellaTest"));
    widgets::setFailureSink([this](const QString &text) { m_failures.append(text); });
}

void TestTabellone::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(writeFixtureStore(m_folder->filePath(QStringLiteral("Data.prm")), fixtureCards()));
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_folder->path());
    QSettings().clear();
    m_failures.clear();
}

void TestTabellone::cleanup()
{
    QDir::setCurrent(m_previousFolder);
    QSettings().clear();
}

void TestTabellone::lastNumberIsAThirdOfTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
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
    // Everything lies on the screen, and no cell touches the last number.
    const QRectF whole(QPointF(0, 0), screen);
    for (int number = 1; number <= 90; ++number) {
        QVERIFY(whole.contains(geometry.cell(number)));
        QVERIFY(!geometry.cell(number).intersects(geometry.lastNumber));
    }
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
    for (int number : {47, 5, 90}) {
        state.drawn.add(number);
        state.numbers.append(number);
    }
    state.prize = QStringLiteral("Ambo");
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

void TestTabellone::newNumberDrawsOnlyWhatChanged()
{
    const QSize size(1280, 720);
    HallBoardState state;
    state.prize = QStringLiteral("Ambo");
    HallBoardRenderer renderer;
    renderer.render(state, size);
    for (int number : {47, 5, 90, 12}) {
        state.drawn.add(number);
        state.numbers.append(number);
        const QRegion changed = renderer.render(state, size);
        // The new cell, the ring taken off the one before, the side panel.
        QVERIFY(changed.boundingRect().width() < size.width());
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&whole);
        DigitSprites sprites;
        paintHallBoard(painter, size, state, sprites);
        painter.end();
        QCOMPARE(renderer.image(), whole);
    }
    state.gameOver = true;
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

void TestTabellone::gameFromTheKeyboard()
{
    ConsoleWindow console;
    console.setConfirm([](const QString &) { return true; });
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));

    for (const char *number : {"9", "26", "41", "65", "80"}) {
        QTest::keyClicks(console.entryField(), QString::fromLatin1(number));
        QTest::keyClick(console.entryField(), Qt::Key_Return);
    }
    QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
    QVERIFY(console.session());
    QCOMPARE(console.session()->game().draw().count(), 5);
    QVERIFY(!console.cardsInPlayField()->isEnabled());
    QCOMPARE(console.hallBoard()->state().numbers, (QList<int>{9, 26, 41, 65, 80}));
    QCOMPARE(console.hallBoard()->state().prize, QStringLiteral("Tombola"));
    QCOMPARE(console.winnersList()->count(), 4);
    QCOMPARE(console.winnersList()->item(0)->text(),
             QStringLiteral("Cinquina con l'80 (estrazione n. 5): premio diviso tra 2 cartelle: 8 (seconda riga), 9 (seconda riga)"));

    // A number twice is refused and leaves the draw as it was.
    QTest::keyClicks(console.entryField(), QStringLiteral("26"));
    QTest::keyClick(console.entryField(), Qt::Key_Return);
    QCOMPARE(m_failures.size(), 1);
    QVERIFY(m_failures.first().contains(QStringLiteral("già stato estratto")));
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
    QCOMPARE(console.hallBoard()->state().prize, QStringLiteral("Cinquina"));

    // Typing digits anywhere reaches the entry field.
    QTest::keyClicks(&console, QStringLiteral("80"));
    QTest::keyClick(console.entryField(), Qt::Key_Enter);
    for (int number : {17, 29, 44, 58, 90, 2, 12, 36, 54, 85})
        QVERIFY(console.enterNumber(number));
    QCOMPARE(console.winnersList()->item(0)->text(),
             QStringLiteral("Tombola con l'85 (estrazione n. 15): cartella 9"));
    QVERIFY(console.hallBoard()->state().gameOver);

    console.drawRandom();
    QCOMPARE(console.session()->game().draw().count(), 16);
    QVERIFY(m_failures.size() == 1);

    const QString file = console.session()->file().path();
    console.newGame();
    QVERIFY(!console.session());
    QVERIFY(game::GameFile::open(file).isConcluded());
    QVERIFY(console.cardsInPlayField()->isEnabled());
}

void TestTabellone::clickOnTheSmallBoard()
{
    ConsoleWindow console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    SmallBoard *board = console.smallBoard();
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(47).center());
    QVERIFY(console.session());
    QCOMPARE(console.session()->game().draw().last(), 47);
    // A drawn number does not answer a second click.
    QTest::mouseClick(board, Qt::LeftButton, {}, board->cellRect(47).center());
    QCOMPARE(console.session()->game().draw().count(), 1);
    QVERIFY(m_failures.isEmpty());
}

void TestTabellone::checkingCards()
{
    ConsoleWindow console;
    console.setShowDialogs(false);
    console.cardsInPlayField()->setText(QStringLiteral("7-8"));
    console.checkCard();
    QVERIFY(console.lastVerdict().contains(QStringLiteral("non è ancora cominciata")));
    for (int number : {9, 26})
        QVERIFY(console.enterNumber(number));

    console.cardField()->setValue(8);
    console.checkPrizeField()->setCurrentIndex(console.checkPrizeField()->findText(QStringLiteral("Ambo")));
    console.checkCard();
    QCOMPARE(console.lastVerdict(), QStringLiteral("Ambo valido sulla seconda riga, completato con il 26 (estrazione n. 2)"));
    console.cardField()->setValue(7);
    console.checkCard();
    QCOMPARE(console.lastVerdict(), QStringLiteral("Non valida: alla prima riga mancano ancora 2 numeri tra 2, 12, 36, 54 e 85"));
    console.cardField()->setValue(9);
    console.checkCard();
    QCOMPARE(console.lastVerdict(), QStringLiteral("La cartella 9 non è in gioco (in gioco: 7-8)"));
    QCOMPARE(console.session()->file().verifications().size(), 3);
}

void TestTabellone::resumeIsOffered()
{
    QString file;
    {
        ConsoleWindow console;
        for (int number : {9, 26, 41})
            QVERIFY(console.enterNumber(number));
        file = console.session()->file().path();
    }
    ConsoleWindow declined;
    QString question;
    declined.setConfirm([&question](const QString &text) {
        question = text;
        return false;
    });
    QVERIFY(!declined.offerResume());
    QVERIFY(question.contains(QStringLiteral("3 numeri estratti")));
    QVERIFY(!declined.session());

    ConsoleWindow resumed;
    resumed.setConfirm([](const QString &) { return true; });
    QVERIFY(resumed.offerResume());
    QCOMPARE(resumed.session()->file().path(), file);
    QCOMPARE(resumed.hallBoard()->state().numbers, (QList<int>{9, 26, 41}));
    QCOMPARE(resumed.winnersList()->count(), 2);
}

// The console's texts are Italian already and pass through tr(): the
// catalogue holds each as it is, so a translator changes none of them.
void TestTabellone::textsInTheCatalogue()
{
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral("numerella_it"), QStringLiteral(":/translations")));
    const std::pair<const char *, const char *> texts[] = {
        {"tabellone::ConsoleWindow", "Verifica cartella"},
        {"tabellone::ConsoleWindow", "Annulla l'ultimo numero"},
        {"tabellone::ConsoleWindow", "Intervalli di cartelle, per esempio 1-600, 701-720; \"tutte\" per tutto l'archivio"},
        {"tabellone::ConsoleWindow", "La partita cominciata il %1 non è finita: %2 numeri estratti.\nRiprenderla da dove era rimasta?"},
        {"tabellone::HallBoardWindow", "Tabellone"},
        {"QObject", "premio diviso tra %1 cartelle: %2"},
    };
    for (const auto &[context, source] : texts)
        QCOMPARE(catalogue.translate(context, source), QString::fromUtf8(source));
}

QTEST_MAIN(TestTabellone)

#include "tst_tabellone.moc"
