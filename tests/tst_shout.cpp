#include "consolefixture.h"
#include "game/evening.h"
#include "game/session.h"
#include "tabellone/claimpanel.h"
#include "tabellone/consolewindow.h"
#include "tabellone/eveningwindow.h"
#include "tabellone/messagebar.h"
#include "tabellone/plandialog.h"
#include "tabellone/resumeoffer.h"
#include "tabellone/setuppanel.h"
#include "tabellone/tiebreakdialog.h"
#include "tabellone/verbaledialog.h"
#include "voice/caller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMap>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTcpServer>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using namespace tabellone;

namespace {

// The Alt letter a control's text gives it ("&Cartella:" gives C); none
// for a text without one.
QChar mnemonicOf(const QString &text)
{
    const QKeySequence sequence = QKeySequence::mnemonic(text);
    if (sequence.isEmpty())
        return {};
    return QChar(sequence[0].key()).toUpper();
}

QString nameOf(const QObject *object, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()), text);
}

// Every Alt letter live in a window as it stands: the mnemonics of the
// controls in view (those of a hidden tab are not live) and the window's
// own Alt shortcuts. Two entries on one letter are a clash: Qt then only
// moves the focus between them, and the key does neither's work.
QMultiMap<QChar, QString> altLetters(QWidget *window)
{
    QMultiMap<QChar, QString> letters;
    const auto add = [&letters](const QObject *owner, const QString &text) {
        if (const QChar letter = mnemonicOf(text); !letter.isNull())
            letters.insert(letter, nameOf(owner, text));
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button, button->text());
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            add(label, label->text());
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            add(group, group->title());
        else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                add(tabs, tabs->tabText(tab));
        }
    }
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        auto *owner = qobject_cast<QWidget *>(shortcut->parent());
        if (!shortcut->isEnabled() || !owner || owner->window() != window)
            continue;
        const QKeyCombination key = shortcut->key()[0];
        if (key.keyboardModifiers() == Qt::AltModifier)
            letters.insert(QChar(key.key()).toUpper(), nameOf(shortcut, shortcut->key().toString()));
    }
    return letters;
}

// "C: QLabel "&Cartella:", QPushButton "&Chiudi ai telefoni"" for each letter
// taken twice.
QStringList clashes(QWidget *window, const QString &state)
{
    const QMultiMap<QChar, QString> letters = altLetters(window);
    QStringList found;
    for (const QChar letter : letters.uniqueKeys()) {
        if (letters.count(letter) > 1) {
            found.append(QStringLiteral("%1, %2: Alt+%3 for %4")
                             .arg(window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                                 : window->objectName(),
                                  state, letter, letters.values(letter).join(QStringLiteral(", "))));
        }
    }
    return found;
}

// The keys a person presses at the shout once the claim key is down: a
// card's digits above all, and whatever else a hurried hand hits.
QList<QKeyCombination> hurriedKeys()
{
    QList<QKeyCombination> keys;
    for (int digit = Qt::Key_0; digit <= Qt::Key_9; ++digit) {
        for (int weight = 0; weight < 3; ++weight)
            keys.append(Qt::Key(digit));
    }
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab,
                        Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                        Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Comma,
                        Qt::Key_Minus, Qt::Key_F5, Qt::Key_A, Qt::Key_C, Qt::Key_E, Qt::Key_M, Qt::Key_N, Qt::Key_R,
                        Qt::Key_S, Qt::Key_V}) {
        keys.append(key);
    }
    return keys;
}

// A loopback address on a port free now: the organiser always names one.
QString freeAddress()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

QWindow *keyboardWindow(ConsoleWindow &console)
{
    QWindow *window = QGuiApplication::focusWindow();
    return window ? window : console.windowHandle();
}

void press(ConsoleWindow &console, QKeyCombination key)
{
    QTest::keyClick(keyboardWindow(console), key.key(), key.keyboardModifiers());
}

PlanRow played(game::Prize prize, game::TieRule ties = game::TieRule::Shared)
{
    PlanRow row;
    row.line.prize = prize;
    row.line.ties = ties;
    return row;
}

} // namespace

// The console at the moment a player shouts: one key path from every state
// to the card's check, no key of a claim ever drawn as a number, and the
// verdict on what the card has won.
class TestShout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noWindowHasTwoControlsOnOneLetter();
    void claimKeysNeverDraw_data();
    void claimKeysNeverDraw();
    void prizeChosenByHandHoldsForOneNumber();
    void keysGoWhereTheyAreMeant();
    void repeatFromEveryTabAndTheBoard();
    void orderWarningWhereTheOrderIsSet();
    void tieBreakAskedBeforeTheNumberEnters();
    void tieBreakDialogScrollsForManyCards();
    void resumeOfferWithoutWindows();

private:
    // A console with a game of three numbers on cards 7 to 9, shown and
    // active; the phones, when open, on a free port of loopback.
    void startGame(ConsoleWindow &console);
    QString makeEvening();

    ConsoleFixture m_fixture;
};

void TestShout::initTestCase()
{
    QVERIFY(m_fixture.setUp());
}

void TestShout::init()
{
    QVERIFY(m_fixture.enterFolder());
}

void TestShout::cleanup()
{
    m_fixture.leaveFolder();
}

void TestShout::startGame(ConsoleWindow &console)
{
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return false; });
    console.setVoiceOn(false);
    console.phonesAddressField()->setText(freeAddress());
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    console.resize(1280, 720);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    for (int number : {9, 26, 41})
        QVERIFY(console.enterNumber(number));
}

QString TestShout::makeEvening()
{
    game::EveningSetup setup;
    setup.title = QStringLiteral("Tombola di San Rocco");
    setup.organiser = QStringLiteral("Parrocchia di San Rocco");
    setup.officer = QStringLiteral("Mario Rossi");
    setup.cardPriceCents = 200;
    setup.storePath = m_fixture.filePath(QStringLiteral("Data.prm"));
    setup.printed = game::CardSet::fromText(QStringLiteral("7-9"));
    const QString path = m_fixture.filePath(QStringLiteral("serata.tombola"));
    const std::unique_ptr<game::Evening> evening = game::Evening::create(path, setup);
    evening->sell(QStringLiteral("Anna"), game::CardRange{7, 8});
    evening->closeSales();
    return path;
}

// Every window of the night in every state it can be in: the console
// before and during a game, a family game and an evening's, with the
// phones closed and open, on each tab, with a verdict shown; and the
// windows it opens.
void TestShout::noWindowHasTwoControlsOnOneLetter()
{
    {
        // A game left unfinished, so that the next console offers it.
        ConsoleWindow earlier;
        m_fixture.watch(earlier);
        QVERIFY(earlier.enterNumber(5));
    }
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    console.phonesAddressField()->setText(freeAddress());
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QStringList found;
    const auto walkTabs = [&](const QString &state) {
        for (int tab = 0; tab < console.sideTabs()->count(); ++tab) {
            console.sideTabs()->setCurrentIndex(tab);
            found += clashes(&console, state + QStringLiteral(", tab ") + console.sideTabs()->tabText(tab));
        }
    };
    QVERIFY(console.offerResume());
    walkTabs(QStringLiteral("resume offered"));
    console.declineResume();
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    // The game set aside was started this very second: its default name is taken.
    console.model()->setGameFilePath(m_fixture.filePath(QStringLiteral("seconda.tombola")));
    for (int number : {9, 26})
        QVERIFY2(console.enterNumber(number), qPrintable(console.messageBar()->message()));
    for (const bool phones : {false, true}) {
        if (phones)
            QVERIFY(console.startPhones(freeAddress()));
        const QString state = phones ? QStringLiteral("family game, phones open") : QStringLiteral("family game");
        walkTabs(state);
        console.cardField()->setText(QStringLiteral("8"));
        QVERIFY(console.checkCard());
        walkTabs(state + QStringLiteral(", verdict shown"));
    }
    console.stopPhones();

    const QString evening = makeEvening();
    EveningWindow *window = console.eveningWindow();
    QVERIFY(window->openEvening(evening));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto walkEveningTabs = [&](const QString &state) {
        auto *tabs = window->findChild<QTabWidget *>();
        QVERIFY(tabs);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            found += clashes(window, state + QStringLiteral(", tab ") + tabs->tabText(tab));
        }
    };
    walkEveningTabs(QStringLiteral("evening opened"));
    QVERIFY(console.startEveningGame(evening));
    QVERIFY(console.enterNumber(9));
    for (const bool phones : {false, true}) {
        if (phones)
            QVERIFY(console.startPhones(freeAddress()));
        walkTabs(phones ? QStringLiteral("evening game, phones open") : QStringLiteral("evening game"));
    }
    walkEveningTabs(QStringLiteral("evening game on"));

    console.showVerbale();
    auto *verbale = console.findChild<VerbaleDialog *>();
    QVERIFY(verbale);
    QVERIFY(QTest::qWaitForWindowExposed(verbale));
    found += clashes(verbale, QStringLiteral("verbale"));
    verbale->close();

    PlanDialog plan(console.planRows(), false, &console);
    plan.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plan));
    found += clashes(&plan, QStringLiteral("plan"));

    game::TieBreakRequest request;
    request.cards = {7, 8};
    TieBreakDialog tie(request, &console);
    tie.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tie));
    found += clashes(&tie, QStringLiteral("tie-break"));

    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    QVERIFY2(m_fixture.failures.isEmpty(), qPrintable(m_fixture.failures.join(u'\n')));
}

void TestShout::claimKeysNeverDraw_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("number field") << "";
    QTest::newRow("tab Voce") << "voice";
    QTest::newRow("tab Telefoni, phones open") << "phones";
    QTest::newRow("board up") << "board";
    QTest::newRow("evening game, board up") << "evening board";
}

// Random sequences of what a hurried hand types once the claim key is
// down, from each set-up: whatever happens to the claim, the numbers drawn
// never change and nothing modal stops the game. With two screens (the
// second run of this test) the board stays on its own screen.
void TestShout::claimKeysNeverDraw()
{
    QFETCH(QString, setup);
    ConsoleWindow console;
    startGame(console);
    if (setup.contains(QStringLiteral("evening"))) {
        const QString evening = makeEvening();
        QVERIFY(console.eveningWindow()->openEvening(evening));
        console.setConfirm([](const QString &) { return true; });
        QVERIFY(console.startEveningGame(evening));
        console.setConfirm([](const QString &) { return false; });
        for (int number : {2, 30})
            QVERIFY(console.enterNumber(number));
    }
    if (setup == QLatin1String("voice"))
        console.sideTabs()->setCurrentIndex(1);
    if (setup == QLatin1String("phones")) {
        console.sideTabs()->setCurrentIndex(2);
        QVERIFY2(console.startPhones(freeAddress()), qPrintable(console.messageBar()->message()));
    }
    const bool board = setup.contains(QStringLiteral("board"));
    const QList<int> drawn = console.model()->hallState().numbers;

    const QList<QKeyCombination> keys = hurriedKeys();
    // A failure names its seed; NUMERELLA_SEED=N plays that run again.
    const quint32 seed = qEnvironmentVariableIsSet("NUMERELLA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("NUMERELLA_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int sequence = 0; sequence < 25; ++sequence) {
        if (board) {
            console.showHallBoard();
            QVERIFY(QTest::qWaitForWindowExposed(console.hallBoard()));
            // Over the console the board has the keyboard; on a screen of
            // its own, the console keeps it. (The keys may have chosen
            // another screen for it.)
            const bool overConsole = console.hallScreenField()->currentIndex()
                                     == QGuiApplication::screens().indexOf(console.screen());
            QWidget *keyboard = overConsole ? static_cast<QWidget *>(console.hallBoard()) : &console;
            // The activations the last sequence asked for settle first:
            // the claim key goes where the keyboard is.
            QTest::qWait(20);
            keyboard->activateWindow();
            QTRY_COMPARE(QGuiApplication::focusWindow(), keyboard->windowHandle());
        } else {
            console.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&console));
        }
        press(console, QKeyCombination(Qt::AltModifier, Qt::Key_C));
        // The claim key reaches the card's check, from wherever it was pressed.
        const QString where = QStringLiteral("seed %1, sequence %2").arg(seed).arg(sequence);
        QVERIFY2(!console.hallBoard()->isVisible() || console.hallBoard()->screen() != console.screen(), qPrintable(where));
        QVERIFY2(QApplication::focusWidget() == console.cardField(), qPrintable(where));
        QString typed;
        for (int i = 0; i < 12; ++i) {
            const QKeyCombination key = keys.at(random.bounded(keys.size()));
            typed += QKeySequence(key).toString() + u' ';
            press(console, key);
            QVERIFY2(!QApplication::activeModalWidget(),
                     qPrintable(QStringLiteral("seed %1: a modal window after %2").arg(seed).arg(typed)));
        }
        QVERIFY2(console.model()->hallState().numbers == drawn,
                 qPrintable(QStringLiteral("seed %1: drawn after Alt+C %2").arg(seed).arg(typed)));
        // Close whatever the keys opened, as the organiser would.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != &console && top != console.hallBoard() && top->isVisible())
                top->close();
        }

    }
    // And the numbers go on from the keyboard once Alt+N says so.
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    press(console, QKeyCombination(Qt::AltModifier, Qt::Key_N));
    const int next = [&drawn] {
        for (int number = 1;; ++number) {
            if (!drawn.contains(number))
                return number;
        }
    }();
    console.entryField()->clear();
    for (const QChar digit : QString::number(next))
        QTest::keyClick(keyboardWindow(console), digit.toLatin1());
    press(console, QKeyCombination(Qt::Key_Return));
    QCOMPARE(console.model()->hallState().numbers.last(), next);
}

// "Ambo!" checked by hand late, then a number: the next shout is judged by
// default again, for what the card won, not for the ambo in red.
void TestShout::prizeChosenByHandHoldsForOneNumber()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    console.setPlanRows({played(game::Prize::Ambo), played(game::Prize::Terno), played(game::Prize::Tombola)});
    for (int number : {9, 26})
        QVERIFY(console.enterNumber(number));
    console.checkPrizeField()->setCurrentIndex(console.checkPrizeField()->findText(QStringLiteral("Ambo")));
    console.cardField()->setText(QStringLiteral("8"));
    QVERIFY(console.checkCard());
    QVERIFY2(console.lastVerdict().startsWith(QStringLiteral("Ambo valido")), qPrintable(console.lastVerdict()));
    // The 41 makes the terno of cards 8 and 9 on their second row.
    QVERIFY(console.enterNumber(41));
    QCOMPARE(console.checkPrizeField()->currentIndex(), 0);
    QVERIFY(console.checkCard());
    QVERIFY2(console.lastVerdict().startsWith(QStringLiteral("Terno valido")), qPrintable(console.lastVerdict()));
    // An undo, too, puts the choice back.
    console.checkPrizeField()->setCurrentIndex(console.checkPrizeField()->findText(QStringLiteral("Tombola")));
    console.setConfirm([](const QString &) { return true; });
    console.undoLast();
    QCOMPARE(console.checkPrizeField()->currentIndex(), 0);
}

// Each key where the organiser means it: the undo gives the keyboard back
// to the numbers; a letter with Alt that no control has types nothing;
// digits after the prize's list are a card's, checked with Enter.
void TestShout::keysGoWhereTheyAreMeant()
{
    ConsoleWindow console;
    startGame(console);
    console.setConfirm([](const QString &) { return true; });
    QTest::mouseClick(console.findChild<QPushButton *>(QStringLiteral("undoButton")), Qt::LeftButton);
    QCOMPARE(console.model()->hallState().numbers, (QList<int>{9, 26}));
    QCOMPARE(QApplication::focusWidget(), console.entryField());

    // No resume offer: Alt+R belongs to nothing and types no "r".
    press(console, QKeyCombination(Qt::AltModifier, Qt::Key_R));
    QCOMPARE(console.entryField()->text(), QString());

    // Alt+P, Home, Esc, then "91" and Enter: card 91 is checked, and the
    // refusal is said, not lost.
    press(console, QKeyCombination(Qt::AltModifier, Qt::Key_P));
    QCOMPARE(QApplication::focusWidget(), console.checkPrizeField());
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_Escape, Qt::Key_9, Qt::Key_1, Qt::Key_Return})
        press(console, QKeyCombination(key));
    QCOMPARE(console.model()->hallState().numbers, (QList<int>{9, 26}));
    QCOMPARE(console.cardField()->text(), QStringLiteral("91"));
    QCOMPARE(console.lastVerdict(), QStringLiteral("La cartella 91 non è in gioco (in gioco: 7-9)"));

    // Digits where nothing takes them (a tab's title) are refused aloud.
    console.sideTabs()->tabBar()->setFocus();
    m_fixture.failures.clear();
    press(console, QKeyCombination(Qt::Key_4));
    press(console, QKeyCombination(Qt::Key_Return));
    QCOMPARE(console.model()->hallState().numbers, (QList<int>{9, 26}));
    QVERIFY(!m_fixture.failures.isEmpty());
    QVERIFY2(m_fixture.failures.last().contains(QStringLiteral("Alt+N")), qPrintable(m_fixture.failures.last()));
}

// F5 says the last number again from every tab and from the board over
// the console.
void TestShout::repeatFromEveryTabAndTheBoard()
{
    ConsoleWindow console;
    startGame(console);
    console.setVoiceOn(true);
    QSignalSpy spoken(console.caller(), &voice::Caller::speaking);
    const auto repeated = [&spoken] {
        return QTest::qWaitFor([&spoken] {
            return std::any_of(spoken.cbegin(), spoken.cend(), [](const QList<QVariant> &args) {
                return args.value(0).toString().contains(QStringLiteral("Quarantuno"), Qt::CaseInsensitive);
            });
        }, 5000);
    };
    for (int tab = 0; tab < console.sideTabs()->count(); ++tab) {
        console.sideTabs()->setCurrentIndex(tab);
        spoken.clear();
        press(console, QKeyCombination(Qt::Key_F5));
        QVERIFY2(repeated(), qPrintable(console.sideTabs()->tabText(tab)));
    }
    console.hallScreenField()->setCurrentIndex(int(QGuiApplication::screens().indexOf(console.screen())));
    console.showHallBoard();
    QVERIFY(QTest::qWaitForWindowActive(console.hallBoard()));
    spoken.clear();
    press(console, QKeyCombination(Qt::Key_F5));
    QVERIFY(repeated());
    QCOMPARE(console.model()->hallState().numbers, (QList<int>{9, 26, 41}));
}

// A lower prize after a higher one is said as the order is set at the
// console, not only in the plan's dialog.
void TestShout::orderWarningWhereTheOrderIsSet()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    QLabel *warning = console.setupPanel()->orderWarning();
    QVERIFY(warning->isHidden());
    QListWidget *prizes = console.prizesField();
    // The tombola up above the cinquina.
    const int tombola = int(game::Prize::Tombola);
    prizes->setCurrentRow(tombola);
    console.findChild<QPushButton *>(QStringLiteral("prizeUp"))->click();
    QVERIFY(!warning->isHidden());
    QVERIFY2(warning->text().contains(QStringLiteral("La cinquina viene dopo la tombola")), qPrintable(warning->text()));
    console.findChild<QPushButton *>(QStringLiteral("prizeDown"))->click();
    QVERIFY(warning->isHidden());
}

// A tie to break from the bag is asked while the game still stands as it
// was: the number goes in only with the answers, and giving up leaves no
// trace of it.
void TestShout::tieBreakAskedBeforeTheNumberEnters()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.cardsInPlayField()->setText(QStringLiteral("7-9"));
    console.setPlanRows({played(game::Prize::Ambo, game::TieRule::Broken), played(game::Prize::Tombola)});
    console.setTiesFromBag(true);
    QVERIFY(console.enterNumber(9));
    QList<int> seen;
    bool giveUp = true;
    console.setAskTieBreak([&](const game::TieBreakRequest &) -> std::optional<QList<int>> {
        seen = console.model()->hallState().numbers;
        if (giveUp)
            return std::nullopt;
        return QList<int>{12, 40};
    });
    // 26 gives cards 8 and 9 the ambo together.
    QVERIFY(!console.enterNumber(26));
    QCOMPARE(seen, QList<int>{9});
    QCOMPARE(console.model()->hallState().numbers, QList<int>{9});
    QCOMPARE(console.session()->game().draw().count(), 1);
    QVERIFY(console.messageBar()->message().contains(QStringLiteral("Spareggio annullato")));
    giveUp = false;
    QVERIFY(console.enterNumber(26));
    QCOMPARE(seen, QList<int>{9});
    QCOMPARE(console.session()->game().awards().size(), 1);
    QCOMPARE(console.session()->game().awards().first().winners.first().cardId, 9);
}

// Sixty cards tied in a big hall: every field is reachable and the dialog
// stays on a laptop's screen.
void TestShout::tieBreakDialogScrollsForManyCards()
{
    game::TieBreakRequest request;
    for (game::CardId card = 101; card <= 160; ++card)
        request.cards.append(card);
    TieBreakDialog dialog(request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.height() <= dialog.screen()->availableGeometry().height(), qPrintable(QString::number(dialog.height())));
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("tiedCards"));
    QVERIFY(scroll);
    QVERIFY(scroll->widget()->height() > scroll->viewport()->height());
    QCOMPARE(dialog.numbers().size(), 60);
}

// The offer of a game to resume, alone: which games, in which order, and
// the organiser's "not this one" kept.
void TestShout::resumeOfferWithoutWindows()
{
    const QString folder = m_fixture.path();
    QStringList games;
    for (int game = 0; game < 2; ++game) {
        game::GameSetup setup;
        setup.storePath = m_fixture.filePath(QStringLiteral("Data.prm"));
        setup.cards = game::CardRanges::fromText(QStringLiteral("7-9"));
        setup.started = QDateTime(QDate(2026, 12, 24), QTime(21, game));
        const QString path = m_fixture.filePath(QStringLiteral("partita-%1.tombola").arg(game));
        auto session = game::Session::start(setup, path);
        for (int number = 1; number <= game + 1; ++number)
            session->add(number, setup.started);
        games.append(path);
    }
    const ResumeOffer offer(folder);
    QCOMPARE(offer.candidates().size(), 2);
    // The one started last from here comes first.
    offer.remember(games.at(0));
    QCOMPARE(offer.candidates().first(), games.at(0));
    const std::optional<ResumeOffer::Offer> first = offer.next();
    QVERIFY(first);
    QCOMPARE(first->path, games.at(0));
    QVERIFY2(first->text.contains(QStringLiteral("1 numero estratto")), qPrintable(first->text));
    offer.setAside(games.at(0));
    QCOMPARE(offer.candidates(), QStringList{games.at(1)});
    QVERIFY(offer.next()->text.contains(QStringLiteral("2 numeri estratti")));
    // Another folder is offered nothing of these.
    QTemporaryDir elsewhere;
    QVERIFY(ResumeOffer(elsewhere.path()).candidates().isEmpty());
}

QTEST_MAIN(TestShout)

#include "tst_shout.moc"
