#include "base/failure.h"
#include "base/fonts.h"
#include "game/evening.h"
#include "game/gamefile.h"
#include "consolefixture.h"
#include "report/render.h"
#include "report/translations.h"
#include "report/run.h"
#include "tabellone/consolewindow.h"
#include "tabellone/eveningwindow.h"
#include "tabellone/plandialog.h"
#include "voice/caller.h"
#include "voice/numberwords.h"
#include "voice/smorfia.h"
#include "web/phoneservice.h"
#include "widgets/failurereport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>

using namespace tabellone;

// The console as the night uses it beyond the numbers: the plan with its
// awards, ties and cash pot, the evening's games, the voice, the phones and
// the large print, each following the one game model.
class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewsFollowTheModel();
    void planDetailsMakeTheGamePlan();
    void planDialogFitsALaptop();
    void potSplitToTheCent_data();
    void potSplitToTheCent();
    void tiesFromTheBag();
    void eveningGamesAtTheConsole();
    void voiceFollowsTheBoard();
    void phonesFollowTheConsole();
    void largePrintOfACheckedCard();
    void webOptionRefusesNonsense_data();
    void webOptionRefusesNonsense();

private:
    ConsoleFixture m_fixture;
};

void TestConsole::initTestCase()
{
    QVERIFY(m_fixture.setUp());
}

void TestConsole::init()
{
    QVERIFY(m_fixture.enterFolder());
}

void TestConsole::cleanup()
{
    m_fixture.leaveFolder();
}

// A game driven through the model alone, with no key pressed at the
// console: its labels, its copy of the hall's board and the hall's board
// itself all show the model's state, through undo and a new game.
void TestConsole::viewsFollowTheModel()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    game::GameModel *model = console.model();
    auto check = [&] {
        const game::HallState state = model->hallState();
        QCOMPARE(console.hallBoard()->state().game, state);
        QCOMPARE(console.hallCopy()->state().game, state);
        if (!state.prize.isEmpty())
            QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: %1").arg(state.prize));
    };
    for (int number : {2, 12, 36})
        model->draw(number);
    check();
    QCOMPARE(console.hallBoard()->state().game.numbers, (QList<int>{2, 12, 36}));
    QCOMPARE(console.winnersList()->count(), 2);   // ambo and terno to cards 7 and 9
    model->undo();
    check();
    QCOMPARE(console.winnersList()->count(), 1);
    model->close();
    check();
    QVERIFY(console.hallBoard()->state().game.numbers.isEmpty());
    QCOMPARE(console.winnersList()->count(), 0);
}

// The plan's details reach the game: counts, ties, goods, value, the rule
// for repeated awards; the dialog names a plan that surprises.
void TestConsole::planDetailsMakeTheGamePlan()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    PlanDialog dialog(console.planRows(), false);
    QTableWidget *table = dialog.table();
    // Rows in the console's order: ambo, terno, quaterna, cinquina, tombola, tombolino.
    static_cast<QSpinBox *>(table->cellWidget(1, PlanDialog::AwardsColumn))->setValue(2);
    static_cast<QComboBox *>(table->cellWidget(3, PlanDialog::TiesColumn))->setCurrentIndex(1);
    table->item(4, PlanDialog::GoodsColumn)->setText(QStringLiteral("Bicicletta"));
    table->item(4, PlanDialog::ValueColumn)->setText(QStringLiteral("150,00"));
    table->item(2, PlanDialog::PrizeColumn)->setCheckState(Qt::Unchecked);
    QVERIFY2(dialog.noticeLabel()->text().contains(QStringLiteral("150,00")), qPrintable(dialog.noticeLabel()->text()));
    console.setPlanRows(dialog.rows(), dialog.repeatWins());
    QCOMPARE(console.prizesField()->item(1)->text(), QStringLiteral("2 × Terno"));
    QCOMPARE(console.prizeLabel()->text(), QStringLiteral("Si gioca: Ambo"));

    QVERIFY(console.enterNumber(2));
    const game::Plan plan = console.session()->game().setup().plan;
    QCOMPARE(plan.text(), game::Plan::fromText(QStringLiteral("ambo, 2 terno, cinquina spareggio, tombola")).text());
    QCOMPARE(plan.lines.at(3).goods, QStringLiteral("Bicicletta"));
    QCOMPARE(plan.lines.at(3).valueCents, 15000);
    // What the game file holds is what the console shows.
    QCOMPARE(game::GameFile::open(console.session()->file().path()).setup().plan, plan);

    // A lower prize after a higher one is named as the organiser edits.
    QList<PlanRow> rows = console.planRows();
    std::swap(rows[0], rows[3]);
    PlanDialog surprising(rows, false);
    QVERIFY2(surprising.noticeLabel()->text().contains(QStringLiteral("mbo")), qPrintable(surprising.noticeLabel()->text()));
}

// The plan's details fit a laptop's screen with every category in view and
// the cash pot filled in. With NUMERELLA_SCREENSHOTS set to a folder, the
// dialog is saved there as the organiser sees it (tabellone-piano.png).
void TestConsole::planDialogFitsALaptop()
{
    // The dialog's own buttons in Italian, as the program shows them.
    report::installItalianTranslations(*qApp);
    ConsoleWindow console;
    m_fixture.watch(console);
    PlanDialog dialog(console.planRows(), false);
    QTableWidget *table = dialog.table();
    // A family game played for money: the pot's shares, most to the tombola.
    const char *const shares[] = {"10", "15", "15", "20", "40"};
    for (int row = 0; row < 5; ++row)
        table->item(row, PlanDialog::ShareColumn)->setText(QString::fromUtf8(shares[row]));
    static_cast<QSpinBox *>(table->cellWidget(3, PlanDialog::AwardsColumn))->setValue(3);
    static_cast<QComboBox *>(table->cellWidget(3, PlanDialog::TiesColumn))->setCurrentIndex(1);
    dialog.cardsSoldField()->setValue(320);
    dialog.priceField()->setText(QStringLiteral("1,50"));
    dialog.splitPot();
    QVERIFY2(dialog.noticeLabel()->text().startsWith(QStringLiteral("Montepremi di 480,00")),
             qPrintable(dialog.noticeLabel()->text()));

    const QSize room(1366, 768 - 40);
    QVERIFY(dialog.minimumSizeHint().width() <= room.width());
    QVERIFY(dialog.minimumSizeHint().height() <= room.height());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int row = 0; row < table->rowCount(); ++row)
        QVERIFY2(table->viewport()->rect().contains(table->visualItemRect(table->item(row, 0))), qPrintable(QString::number(row)));
    const QString screenshots = qEnvironmentVariable("NUMERELLA_SCREENSHOTS");
    if (!screenshots.isEmpty())
        QVERIFY(dialog.grab().save(QDir(screenshots).filePath(QStringLiteral("tabellone-piano.png"))));
}

void TestConsole::potSplitToTheCent_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("shares");
    QTest::addColumn<qint64>("pot");
    QTest::addColumn<QList<qint64>>("values");
    QTest::addColumn<qint64>("leftOver");
    QTest::newRow("even") << QStringLiteral("ambo, 2 terno, 3 cinquina, tombola") << QList<int>{1000, 2000, 3000, 4000}
                          << qint64(25000) << QList<qint64>{2500, 2500, 2500, 10000} << qint64(0);
    QTest::newRow("cents left in a line") << QStringLiteral("3 cinquina, tombola") << QList<int>{5000, 5000}
                                          << qint64(700) << QList<qint64>{116, 350} << qint64(2);
    QTest::newRow("thirds") << QStringLiteral("ambo, terno, tombola") << QList<int>{3333, 3333, 3334}
                            << qint64(1000) << QList<qint64>{333, 333, 334} << qint64(0);
}

// Every cent of a cash pot is either in an award or stated as left over.
void TestConsole::potSplitToTheCent()
{
    QFETCH(QString, plan);
    QFETCH(QList<int>, shares);
    QFETCH(qint64, pot);
    QFETCH(QList<qint64>, values);
    QFETCH(qint64, leftOver);
    QList<PlanRow> rows;
    for (const game::PlanLine &line : game::Plan::fromText(plan).lines)
        rows.append(PlanRow{true, line});
    PlanRow tombolino;
    tombolino.played = false;
    tombolino.line.prize = game::Prize::Tombolino;
    rows.append(tombolino);
    const PotSplit split = splitPotAmongRows(rows, shares, pot);
    QList<qint64> got;
    qint64 total = split.leftOverCents;
    for (const PlanRow &row : split.rows) {
        if (!row.played)
            continue;
        got.append(row.line.valueCents);
        total += row.line.valueCents * row.line.awards;
    }
    QCOMPARE(got, values);
    QCOMPARE(split.leftOverCents, leftOver);
    QCOMPARE(total, pot);

    // The same through the dialog, from cards sold and the price.
    PlanDialog dialog(rows, false);
    int share = 0;
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).played)
            dialog.table()->item(row, PlanDialog::ShareColumn)->setText(QString::number(shares.at(share++) / 100.0, 'f', 2));
    }
    dialog.cardsSoldField()->setValue(int(pot / 50));
    dialog.priceField()->setText(QStringLiteral("0,50"));
    dialog.splitPot();
    QList<qint64> shown;
    for (const PlanRow &row : dialog.rows()) {
        if (row.played)
            shown.append(row.line.valueCents);
    }
    QCOMPARE(shown, values);
    if (leftOver > 0)
        QVERIFY2(dialog.noticeLabel()->text().contains(QStringLiteral("Restano")), qPrintable(dialog.noticeLabel()->text()));
}

// Cards 7 and 9 make ambo together with the 12: a broken tie asks the
// organiser for the bag's numbers; the highest wins; giving up enters
// nothing; a number typed twice is refused.
void TestConsole::tiesFromTheBag()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    QList<PlanRow> rows;
    for (const game::PlanLine &line : game::Plan::fromText(QStringLiteral("ambo spareggio, tombola")).lines)
        rows.append(PlanRow{true, line});
    console.setPlanRows(rows);
    console.setTiesFromBag(true);
    QList<std::optional<QList<int>>> answers = {std::nullopt, QList<int>{40, 40}, QList<int>{30, 70}};
    QList<game::TieBreakRequest> asked;
    console.setAskTieBreak([&](const game::TieBreakRequest &request) {
        asked.append(request);
        return answers.takeFirst();
    });
    QVERIFY(console.enterNumber(2));
    for (const char *refusal : {"Spareggio annullato", "due volte"}) {
        m_fixture.failures.clear();
        QVERIFY(!console.enterNumber(12));
        QVERIFY2(m_fixture.failures.size() == 1 && m_fixture.failures.first().contains(QString::fromUtf8(refusal)),
                 qPrintable(m_fixture.failures.join(u'|')));
        QCOMPARE(console.hallBoard()->state().game.numbers, QList<int>{2});
        QCOMPARE(game::GameFile::open(console.session()->file().path()).numbers().size(), 1);
    }
    QVERIFY(console.enterNumber(12));
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.last().cards, (QList<game::CardId>{7, 9}));
    const QList<game::Award> awards = console.session()->game().awards();
    QCOMPARE(awards.size(), 1);
    QCOMPARE(awards.first().winners.size(), 1);
    QCOMPARE(awards.first().winners.first().cardId, game::CardId(9));
    QVERIFY(awards.first().byTieBreak);
    QVERIFY2(console.statusBar()->currentMessage().contains(QStringLiteral("spareggio di ambo: 7 (30), 9 (70)")),
             qPrintable(console.statusBar()->currentMessage()));
}

// The evening's games are played at the console: started from the
// evening's window with the plan its notice gives, on the cards sold only,
// the hall told which game is on.
void TestConsole::eveningGamesAtTheConsole()
{
    game::EveningSetup setup;
    setup.title = QStringLiteral("Tombola di San Rocco");
    setup.organiser = QStringLiteral("Parrocchia di San Rocco");
    setup.officer = QStringLiteral("Mario Rossi");
    setup.cardPriceCents = 200;
    setup.storePath = m_fixture.filePath(QStringLiteral("Data.prm"));
    setup.printed = game::CardSet::fromText(QStringLiteral("7-9"));
    const QString path = m_fixture.filePath(QStringLiteral("serata.tombola"));
    {
        const std::unique_ptr<game::Evening> evening = game::Evening::create(path, setup);
        evening->sell(QStringLiteral("Anna"), game::CardRange{7, 8});
        evening->closeSales();
    }
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    EveningWindow *window = console.eveningWindow();
    QVERIFY(window->openEvening(path));
    window->noticeTable()->setRowCount(2);
    window->noticeTable()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("ambo, tombola")));
    window->noticeTable()->setItem(1, 0, new QTableWidgetItem(QStringLiteral("2 terno")));

    emit window->startGameRequested(path);
    QVERIFY2(console.session(), qPrintable(m_fixture.failures.join(u'|')));
    QCOMPARE(console.model()->setup().number, 1);
    QCOMPARE(console.model()->setup().plan.text(), game::Plan::fromText(QStringLiteral("ambo, tombola")).text());
    QCOMPARE(console.hallBoard()->state().game.title, QStringLiteral("Tombola di San Rocco, partita 1"));
    QVERIFY(console.enterNumber(2));
    console.cardField()->setText(QStringLiteral("9"));
    console.checkCard();
    QVERIFY2(console.lastVerdict().contains(QStringLiteral("non venduta")), qPrintable(console.lastVerdict()));

    // The next game: the one on is closed first, once the organiser agrees.
    emit window->startGameRequested(path);
    QCOMPARE(console.model()->setup().number, 2);
    QCOMPARE(console.model()->setup().plan.text(), game::Plan::fromText(QStringLiteral("2 terno")).text());
    QCOMPARE(console.hallBoard()->state().game.title, QStringLiteral("Tombola di San Rocco, partita 2"));
    QCOMPARE(window->gamesTable()->rowCount(), 2);

    // Game 1 again, from the window, once the console is free.
    console.newGame();
    emit window->resumeGameRequested(path, 1);
    QCOMPARE(console.model()->setup().number, 1);
    QCOMPARE(console.hallBoard()->state().game.numbers, QList<int>{2});

    // With the store taken away, no game of the evening starts, and the
    // organiser is told why and what to do.
    console.newGame();
    QVERIFY(QFile::rename(m_fixture.filePath(QStringLiteral("Data.prm")), m_fixture.filePath(QStringLiteral("via.prm"))));
    m_fixture.failures.clear();
    emit window->startGameRequested(path);
    QVERIFY(!console.session());
    QCOMPARE(m_fixture.failures.size(), 1);
    QVERIFY2(m_fixture.failures.first().contains(QStringLiteral("non si trova"))
                 && m_fixture.failures.first().contains(QStringLiteral("si gioca solo con il suo archivio; rimettetelo al suo posto")),
             qPrintable(m_fixture.failures.first()));
    QCOMPARE(window->gamesTable()->rowCount(), 2);
}

// Each number is said after the board shows it, with its smorfia name when
// one is chosen; a number taken back is said as such; muted, nothing.
void TestConsole::voiceFollowsTheBoard()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    console.setConfirm([](const QString &) { return true; });
    console.setVoiceOn(true);
    auto *smorfia = console.findChild<QComboBox *>(QStringLiteral("smorfiaChoice"));
    smorfia->setCurrentIndex(smorfia->findData(voice::smorfiaKey(voice::SmorfiaKind::Family)));
    const voice::SmorfiaList names = voice::loadSmorfia(voice::SmorfiaKind::Family);

    QStringList said;
    QStringList late;
    connect(console.caller(), &voice::Caller::speaking, this, [&](const QString &text) {
        said.append(text);
        for (int number = 1; number <= 90; ++number) {
            if (text == voice::callText(number, names.name(number))
                && !console.hallBoard()->state().game.drawn.contains(number))
                late.append(text);
        }
    });
    const QList<int> numbers = {47, 2, 90, 12, 33};
    for (int number : numbers)
        QVERIFY(console.enterNumber(number));
    QCOMPARE(console.hallBoard()->state().smorfia, names.name(33));
    QTRY_COMPARE_WITH_TIMEOUT(said.size(), numbers.size(), 10000);
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(said.at(i), voice::callText(numbers.at(i), names.name(numbers.at(i))));
    QVERIFY2(late.isEmpty(), qPrintable(late.join(u'|')));

    console.undoLast();
    QTRY_COMPARE_WITH_TIMEOUT(said.size(), numbers.size() + 1, 10000);
    QCOMPARE(said.last(), voice::withdrawnText(33));

    console.setVoiceOn(false);
    QVERIFY(console.enterNumber(33));
    QTest::qWait(300);
    QCOMPARE(said.size(), numbers.size() + 1);
    QVERIFY(QSettings().value(QStringLiteral("voce/attiva"), true).toBool() == false);
}

// The phones' page, opened from the console, serves the model's state and
// the cards in play; the hall's board shows where to join while it is open.
void TestConsole::phonesFollowTheConsole()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    QVERIFY(console.joinUrl().isEmpty());
    // A port free now: the organiser always names one.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    auto *smorfia = console.findChild<QComboBox *>(QStringLiteral("smorfiaChoice"));
    smorfia->setCurrentIndex(smorfia->findData(voice::smorfiaKey(voice::SmorfiaKind::Family)));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    QVERIFY2(console.startPhones(address), qPrintable(m_fixture.failures.join(u'|')));
    // The field says where the page is open, however it was opened.
    QCOMPARE(console.phonesAddressField()->text(), address);
    const QString url = console.joinUrl();
    QVERIFY(url.startsWith(QStringLiteral("http://127.0.0.1:")));
    QCOMPARE(console.hallBoard()->state().joinUrl, url);
    for (int number : {2, 12})
        QVERIFY(console.enterNumber(number));

    QNetworkAccessManager network;
    auto get = [&network](const QString &address) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!done.wait(5000))
            return QJsonObject();
        return QJsonDocument::fromJson(reply->readAll()).object();
    };
    QTRY_COMPARE_WITH_TIMEOUT(get(url + QStringLiteral("stato")).value(QStringLiteral("estratti")).toArray(),
                              (QJsonArray{2, 12}), 5000);
    const QJsonObject state = get(url + QStringLiteral("stato"));
    QCOMPARE(state.value(QStringLiteral("vincitori")).toArray().size(), 1);
    QCOMPARE(state.value(QStringLiteral("premio")).toString(), QStringLiteral("Terno"));
    QCOMPARE(get(url + QStringLiteral("cartella/7")).value(QStringLiteral("numero")).toInt(), 7);
    // The phones see the smorfia exactly when the hall's board shows it.
    const QString name = voice::loadSmorfia(voice::SmorfiaKind::Family).name(12);
    QCOMPARE(console.hallBoard()->state().smorfia, name);
    QCOMPARE(state.value(QStringLiteral("smorfia")).toString(), name);
    console.findChild<QCheckBox *>(QStringLiteral("smorfiaOnBoard"))->setChecked(false);
    QVERIFY(console.hallBoard()->state().smorfia.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(get(url + QStringLiteral("stato")).value(QStringLiteral("smorfia")).isNull(), 5000);

    console.stopPhones();
    QVERIFY(console.joinUrl().isEmpty());
    {
        // A console closed with the page open shuts it down with it.
        ConsoleWindow open;
        m_fixture.watch(open);
        QVERIFY(open.startPhones(QStringLiteral("127.0.0.1:%1").arg(port)));
    }
    QVERIFY(console.hallBoard()->state().joinUrl.isEmpty());
    // An address that is not this computer's is refused in words.
    m_fixture.failures.clear();
    QVERIFY(!console.startPhones(QStringLiteral("nonsense")));
    QCOMPARE(m_fixture.failures.size(), 1);
    QVERIFY(console.phonesStatus()->text().startsWith(QStringLiteral("Chiuso")));
}

// A card checked can be printed alone and large: one page, its numbers.
void TestConsole::largePrintOfACheckedCard()
{
    ConsoleWindow console;
    m_fixture.watch(console);
    QVERIFY(console.enterNumber(2));
    // The runs read the store through their factory, which outlives them.
    const report::RunFactory runs = console.largeCardRuns(8);
    const std::unique_ptr<report::ReportRun> run = runs();
    run->layoutAll();
    const QList<int> pages = report::allPages(*run);
    QCOMPARE(pages.size(), 1);
    QStringList texts;
    for (const report::Command &command : run->page(pages.first()).commands)
        texts.append(command.text());
    for (int number : {1, 14, 33, 50, 77, 9, 26, 41, 65, 80, 17, 29, 44, 58, 90})
        QVERIFY2(texts.contains(QString::number(number)), qPrintable(QString::number(number)));
    QVERIFY_THROWS_EXCEPTION(Failure, console.largeCardRuns(5));
}

void TestConsole::webOptionRefusesNonsense_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("not an address") << QStringList{QStringLiteral("--web"), QStringLiteral("sala")} << QStringLiteral("--web sala");
    QTest::newRow("twice") << QStringList{QStringLiteral("--web=:8080"), QStringLiteral("--web=:8081")}
                           << QStringLiteral("una volta");
    QTest::newRow("no value") << QStringList{QStringLiteral("--web")} << QStringLiteral("web");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("Data.prm")} << QStringLiteral("Data.prm");
}

// The command line is checked before any window opens.
void TestConsole::webOptionRefusesNonsense()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QProcess program;
    program.start(QStringLiteral(NUMERELLA_TABELLONE), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 2);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
}

QTEST_MAIN(TestConsole)

#include "tst_console.moc"
