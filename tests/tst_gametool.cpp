#include "game/session.h"
#include "gamefixtures.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// numerella-tool verifica and vincitori, run as a user runs them, on the
// three fixture cards (see gamefixtures.h).
class TestGameTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void verifica_data();
    void verifica();
    void vincitori_data();
    void vincitori();
    void verbale();
    void helpHasExamples_data();
    void helpHasExamples();

private:
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Result tool(const QStringList &arguments) const;

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestGameTool::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(writeFixtureStore(m_folder->filePath(QStringLiteral("Data.prm")), fixtureCards()));
}

TestGameTool::Result TestGameTool::tool(const QStringList &arguments) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder->path());
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    Result result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestGameTool::verifica_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    const QString filler = QStringLiteral("3,4,5,6,10,11,13,15,16,18,20,21,22,23,24,27,30,31,32,34,35");
    QTest::newRow("cinquina valid")
        << QStringList{"verifica", "--estratti", "7,25,63,71,2,36,54,19,38," + filler + ",47",
                       "--cartella", "7", "--premio", "cinquina"}
        << 0 << "Cinquina valida sulla seconda riga, completata con il 47 (estrazione n. 31)";
    QTest::newRow("cinquina not valid")
        << QStringList{"verifica", "--estratti", "2,36,54,7,25,19", "--cartella", "7", "--premio", "cinquina"}
        << 1 << "Non valida: mancano 12 e 85";
    // The prize a player would claim now: the one in play, as no award is made yet.
    QTest::newRow("claimable prize by default")
        << QStringList{"verifica", "--store", "Data.prm", "--estratti", "5,12,47", "--cartella", "7"}
        << 1 << "premio: ambo";
    QTest::newRow("row counts shown")
        << QStringList{"verifica", "--estratti", "2,12,47", "--cartella", "7", "--premio", "ambo"}
        << 0 << "[12]";
    QTest::newRow("tombolino after the tombola")
        << QStringList{"verifica", "--estratti", "2,12,36,54,85,17,29,44,58,90,9,26,41,65,80,1,14,33,50,77",
                       "--cartella", "8", "--premio", "tombolino"}
        << 0 << "Tombolino valido, completato con il 77 (estrazione n. 20)";
    QTest::newRow("tombolino is not the tombola")
        << QStringList{"verifica", "--estratti", "2,12,36,54,85,17,29,44,58,90,9,26,41,65,80,1,14,33,50,77",
                       "--cartella", "9", "--premio", "tombolino"}
        << 1 << "Non valida per il tombolino";
    QTest::newRow("card not in store")
        << QStringList{"verifica", "--estratti", "5", "--cartella", "1234"} << 2 << "non è nell'archivio";
    QTest::newRow("card not in play")
        << QStringList{"verifica", "--estratti", "5", "--cartella", "9", "--cartelle", "1-8"} << 2
        << "non è in gioco";
    QTest::newRow("number twice")
        << QStringList{"verifica", "--estratti", "5,12,5", "--cartella", "7"} << 2 << "già stato estratto";
    QTest::newRow("number 91")
        << QStringList{"verifica", "--estratti", "91", "--cartella", "7"} << 2 << "non è tra 1 e 90";
    QTest::newRow("not a number")
        << QStringList{"verifica", "--estratti", "5,dodici", "--cartella", "7"} << 2 << "dodici";
    QTest::newRow("unknown prize")
        << QStringList{"verifica", "--estratti", "5", "--cartella", "7", "--premio", "bingo"} << 2 << "bingo";
    QTest::newRow("no numbers")
        << QStringList{"verifica", "--cartella", "7"} << 2 << "manca --estratti";
    QTest::newRow("no card")
        << QStringList{"verifica", "--estratti", "5"} << 2 << "manca --cartella";
    QTest::newRow("missing store")
        << QStringList{"verifica", "--store", "manca.prm", "--estratti", "5", "--cartella", "7"} << 2
        << "manca.prm";
}

void TestGameTool::verifica()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Result result = tool(arguments);
    QTEST(result.exitCode, "exitCode");
    QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
}

void TestGameTool::vincitori_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("shared ambo")
        << QStringList{"vincitori", "--estratti", "9,26,2", "--premio", "ambo"} << 0
        << QStringList{"Ambo: vinto con il 26 (estrazione n. 2) da 2 cartelle (premio diviso)",
                       "  cartella 8, seconda riga, completata con il 26 (estrazione n. 2)",
                       "  cartella 9, seconda riga, completata con il 26 (estrazione n. 2)"};
    QTest::newRow("later ones listed apart")
        << QStringList{"vincitori", "--estratti", "9,26,2,12", "--premio", "ambo"} << 0
        << QStringList{"L'hanno raggiunto dopo 1 cartella:",
                       "  cartella 7, prima riga, completata con il 12 (estrazione n. 4)"};
    QTest::newRow("cards in play only")
        << QStringList{"vincitori", "--estratti", "9,26,2,12", "--premio", "ambo", "--cartelle", "7"} << 0
        << QStringList{"Ambo: vinto con il 12 (estrazione n. 4) da una cartella"};
    QTest::newRow("nobody")
        << QStringList{"vincitori", "--estratti", "9,26", "--premio", "terno"} << 1
        << QStringList{"Terno: nessuna cartella in gioco l'ha raggiunto con 2 numeri estratti"};
    QTest::newRow("no prize")
        << QStringList{"vincitori", "--estratti", "9,26"} << 2 << QStringList{"manca --premio"};
    QTest::newRow("bad range")
        << QStringList{"vincitori", "--estratti", "9", "--premio", "ambo", "--cartelle", "9-1"} << 2
        << QStringList{"dalla più alta alla più bassa"};
}

void TestGameTool::vincitori()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    const Result result = tool(arguments);
    QTEST(result.exitCode, "exitCode");
    const QStringList said = (result.out + result.err).split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(said.contains(line) || result.err.contains(line), qPrintable(line + u'\n' + said.join(u'\n')));
}

void TestGameTool::verbale()
{
    QString file;
    {
        game::GameSetup setup;
        setup.storePath = m_folder->filePath(QStringLiteral("Data.prm"));
        setup.plan = game::Plan::ofPrizes({game::Prize::Ambo});
        std::unique_ptr<game::Session> session = game::Session::start(setup);
        for (int number : {9, 26, 41})
            session->add(number);
        session->setPlaceAndNotes(QStringLiteral("Circolo"), QString());
        file = session->file().path();
    }
    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), file, QStringLiteral("--pdf"), pdf}).exitCode, 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(read.contains(QStringLiteral("Luogo Circolo")) && read.contains(QStringLiteral("3 numeri"))
                 && read.contains(QStringLiteral("Ambo con il numero 26 (estrazione n. 2)")),
             qPrintable(read));
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), m_folder->filePath(QStringLiteral("manca.tombola")),
                   QStringLiteral("--pdf"), pdf}).exitCode, 1);
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--pdf"), pdf}).exitCode, 2);

    // The verbale must never take the place of the game it reports on, nor of the store.
    const QString store = m_folder->filePath(QStringLiteral("Data.prm"));
    const QByteArray gameBefore = fileBytes(file);
    const QByteArray storeBefore = fileBytes(store);
    for (const QString &target : {file, store, m_folder->filePath(QStringLiteral("./sub/../Data.prm"))}) {
        QDir(m_folder->path()).mkpath(QStringLiteral("sub"));
        QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), file, QStringLiteral("--pdf"), target}).exitCode, 1);
    }
    QCOMPARE(fileBytes(file), gameBefore);
    QCOMPARE(fileBytes(store), storeBefore);
}

void TestGameTool::helpHasExamples_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("verifica") << "verifica";
    QTest::newRow("vincitori") << "vincitori";
    QTest::newRow("verbale") << "verbale";
}

void TestGameTool::helpHasExamples()
{
    QFETCH(QString, command);
    const Result result = tool({command, QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains(QStringLiteral("esempi:\n  numerella-tool ") + command));
    const Result overall = tool({QStringLiteral("--help")});
    QVERIFY(overall.out.contains(QStringLiteral("  ") + command + QStringLiteral(" ")));
}

QTEST_GUILESS_MAIN(TestGameTool)

#include "tst_gametool.moc"
