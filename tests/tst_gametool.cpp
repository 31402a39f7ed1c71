/*
 * Runs the numerella-tool executable as a child process and checks its exit codes and Italian
 * messages for the verifica, vincitori, verbale, serata, store and help commands. Each run happens
 * in a fresh temporary folder that holds the fixture store Data.prm. init() rebuilds that folder
 * before every test and data row, and tool() starts the binary there, optionally under a preloaded
 * shim, and captures the exit code and both streams. Some tests first play a game in-process
 * through game::Session, ending the session by scope before the tool reads the file, and they read
 * the resulting PDFs back through pdftotext. Across the rows, exit 0 means a valid or found
 * result, 1 a refusal or lost result, and 2 a bad command line.
 */
#include "game/evening.h"
#include "game/session.h"
#include "gamefixtures.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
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
    void strictCommandLines_data();
    void strictCommandLines();
    void longValuesQuotedShort_data();
    void longValuesQuotedShort();
    void verbaleWithAnotherStoreNamed();
    void lateClaimRefused();
    void plansThroughTheTool_data();
    void plansThroughTheTool();
    void cellsFromTheStoreShownSafely_data();
    void cellsFromTheStoreShownSafely();
    void verbaleWithTheStoreElsewhere();
    void wholeEveningFromTheTool();
    void eveningGameWarnsOfASurprisingOrder_data();
    void eveningGameWarnsOfASurprisingOrder();
    void killedCreationCleanedUp();
    void storeMovedAwayRefused_data();
    void storeMovedAwayRefused();
    void tieBreakNumbersCheckedBeforeWriting_data();
    void tieBreakNumbersCheckedBeforeWriting();
    void undoOfTwoAwardsReachesTheVerbale();
    void salesFromManyTerminalsAtOnce();
    void answerLostOnAFullOutput();
    void eveningCommandLines_data();
    void eveningCommandLines();
    void helpHasExamples_data();
    void helpHasExamples();

private:
    // What one run of the tool left behind. exitCode stays -1 when the process did not finish
    // normally within tool()'s wait: killed, crashed, timed out or never started. That lets a test
    // tell this apart from any real exit code. out and err are decoded as UTF-8.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs NUMERELLA_TOOL with the arguments in the test folder. A non-empty faults string
    // switches on the preloaded shim and passes that string to it.
    Result tool(const QStringList &arguments, const QString &faults = {}) const;

    // Recreated by init() before every test function and data row, so each one starts with only a
    // fresh Data.prm. Replacing the pointer deletes the previous folder and everything the tool
    // wrote there.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestGameTool::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // Every test depends on this store existing under this exact name: tool() runs in this folder,
    // and many commands find Data.prm there without --store.
    QVERIFY(writeFixtureStore(m_folder->filePath(QStringLiteral("Data.prm")), fixtureCards()));
}

TestGameTool::Result TestGameTool::tool(const QStringList &arguments, const QString &faults) const
{
    QProcess process;
    // Relative paths in the arguments, such as Data.prm or serata.tombola, resolve against the
    // test folder.
    process.setWorkingDirectory(m_folder->path());
    if (!faults.isEmpty()) {
        // Copies the current environment and adds to it, so the child keeps PATH and the rest when
        // the shim is on. Without faults, the child simply inherits the environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NUMERELLA_FAULT_SHIM));
        environment.insert(QStringLiteral("NUMERELLA_FAULT"), faults);
        // The sanitizers' runtime then comes after the shim.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    Result result;
    // Allows sixty seconds per run. On a timeout, a failed start or an abnormal exit (including a
    // kill from the shim), the default Result with exitCode -1 is returned and neither stream is
    // read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    // Both streams are read only after the process has ended, in one go each.
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestGameTool::verifica_data()
{
    // Each row gives the tool's arguments, the expected exit code and a fragment that must appear
    // on stdout or stderr.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // Twenty-one padding numbers. The 9 numbers before them, these 21 and the final 47 make 31
    // draws, so the expected text names estrazione n. 31.
    const QString filler = QStringLiteral("3,4,5,6,10,11,13,15,16,18,20,21,22,23,24,27,30,31,32,34,35");
    QTest::newRow("cinquina valid")
        << QStringList{"verifica", "--estratti", "7,25,63,71,2,36,54,19,38," + filler + ",47",
                       "--cartella", "7", "--premio", "cinquina"}
        << 0 << "Cinquina valida sulla seconda riga, completata con il 47 (estrazione n. 31)";
    // Only six numbers are given, so the message lists the two numbers still missing on the row,
    // 12 and 85.
    QTest::newRow("cinquina not valid")
        << QStringList{"verifica", "--estratti", "2,36,54,7,25,19", "--cartella", "7", "--premio", "cinquina"}
        << 1 << "Non valida: mancano 12 e 85";
    // The prize a player would claim now: the one in play, as no award is made yet.
    QTest::newRow("claimable prize by default")
        << QStringList{"verifica", "--store", "Data.prm", "--estratti", "5,12,47", "--cartella", "7"}
        << 1 << "premio: ambo";
    // Without --premio: every prize still claimable, each one won named.
    QTest::newRow("cinquina won, the ambo gone to others with the same number")
        << QStringList{"verifica", "--estratti", "2,12,1,14,33,50,77", "--cartella", "8", "--piano",
                       "cinquina, ambo, tombola"}
        << 0 << "Cinquina valida sulla prima riga, completata con il 77 (estrazione n. 7)";
    // With the plan given and no --premio, card 9 is reported as winning all three prizes with the
    // same number, listed on one premi line.
    QTest::newRow("several prizes with one number")
        << QStringList{"verifica", "--estratti", "9,26,41,65,80", "--cartella", "9", "--piano",
                       "cinquina, ambo, terno"}
        << 0 << "premi: cinquina, ambo, terno";
    // The 20 numbers fill cards 8 and 9 together. The tie-break numbers go one per card in card
    // order, 20 to card 8 and 45 to card 9, and card 8, losing the tombola, is valid for the
    // tombolino.
    QTest::newRow("tombola tie lost, tombolino won")
        << QStringList{"verifica", "--estratti", "2,12,36,54,85,1,14,33,50,77,9,26,41,65,80,17,29,44,58,90",
                       "--cartella", "8", "--piano", "tombola spareggio, tombolino", "--spareggi", "20,45"}
        << 0 << "Tombolino valido, completato con il 90 (estrazione n. 20)";
    // The message names the row and the count still missing for the terno, together with who took
    // the ambo and at which draw.
    QTest::newRow("nothing won")
        << QStringList{"verifica", "--estratti", "9,26,2", "--cartella", "7", "--piano", "ambo, terno"}
        << 1 << "Non valida per il terno: alla prima riga mancano ancora 2 numeri tra 12, 36, 54 e 85; "
                "l'ultimo premio, l'ambo, è stato vinto dalle cartelle 8 e 9 all'estrazione n. 2";
    // Only the fragment [12] is matched, so any layout of the card display passes as long as the
    // drawn 12 appears bracketed.
    QTest::newRow("row counts shown")
        << QStringList{"verifica", "--estratti", "2,12,47", "--cartella", "7", "--premio", "ambo"}
        << 0 << "[12]";
    // No --piano here. On the same 20 numbers, card 8 completes at the 77, the 20th draw; the next
    // row shows card 9 refused the tombolino on those same numbers.
    QTest::newRow("tombolino after the tombola")
        << QStringList{"verifica", "--estratti", "2,12,36,54,85,17,29,44,58,90,9,26,41,65,80,1,14,33,50,77",
                       "--cartella", "8", "--premio", "tombolino"}
        << 0 << "Tombolino valido, completato con il 77 (estrazione n. 20)";
    QTest::newRow("tombolino is not the tombola")
        << QStringList{"verifica", "--estratti", "2,12,36,54,85,17,29,44,58,90,9,26,41,65,80,1,14,33,50,77",
                       "--cartella", "9", "--premio", "tombolino"}
        << 1 << "Non valida per il tombolino";
    // The rows from here are command-line or data errors. Each must exit 2 and name the offending
    // value or the missing option.
    QTest::newRow("card not in store")
        << QStringList{"verifica", "--estratti", "5", "--cartella", "1234"} << 2 << "non è nell'archivio";
    // --cartelle 1-8 limits the cards in play, so card 9 is refused even though it is in the
    // store.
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
    // Only arguments and says are fetched; QTEST reads exitCode directly from the data row.
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Result result = tool(arguments);
    QTEST(result.exitCode, "exitCode");
    // The fragment may come on either stream, so the two are searched joined, and a failure prints
    // both.
    QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
}

void TestGameTool::vincitori_data()
{
    // lines holds whole output lines, except that error rows may give a fragment of stderr (see
    // vincitori()).
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("shared ambo")
        << QStringList{"vincitori", "--estratti", "9,26,2", "--premio", "ambo"} << 0
        << QStringList{"Ambo: vinto con il 26 (estrazione n. 2) da 2 cartelle (premio diviso)",
                       "  cartella 8, seconda riga, completata con il 26 (estrazione n. 2)",
                       "  cartella 9, seconda riga, completata con il 26 (estrazione n. 2)"};
    // With 9,26,2,12, the ambo goes to cards 8 and 9 at draw 2. Card 7 reaches it only at draw 4
    // and is listed under its own heading.
    QTest::newRow("later ones listed apart")
        << QStringList{"vincitori", "--estratti", "9,26,2,12", "--premio", "ambo"} << 0
        << QStringList{"L'ha raggiunto dopo 1 cartella:",
                       "  cartella 7, prima riga, completata con il 12 (estrazione n. 4)"};
    // The heading agrees with the feminine cinquina (raggiunta) and uses the elided article before
    // 80 (l'80).
    QTest::newRow("two later, feminine")
        << QStringList{"vincitori", "--estratti", "7,25,47,63,71,9,26,41,65,80", "--premio", "cinquina"} << 0
        << QStringList{"L'hanno raggiunta dopo 2 cartelle:",
                       "  cartella 8, seconda riga, completata con l'80 (estrazione n. 10)",
                       "  cartella 9, seconda riga, completata con l'80 (estrazione n. 10)"};
    // Limited to card 7, the ambo is won only at draw 4, hence the singular "una cartella".
    QTest::newRow("cards in play only")
        << QStringList{"vincitori", "--estratti", "9,26,2,12", "--premio", "ambo", "--cartelle", "7"} << 0
        << QStringList{"Ambo: vinto con il 12 (estrazione n. 4) da una cartella"};
    QTest::newRow("nobody")
        << QStringList{"vincitori", "--estratti", "9,26", "--premio", "terno"} << 1
        << QStringList{"Terno: nessuna cartella in gioco l'ha raggiunto con 2 numeri estratti"};
    QTest::newRow("no prize")
        << QStringList{"vincitori", "--estratti", "9,26"} << 2 << QStringList{"manca --premio"};
    // A range given high to low, 9-1, is rejected rather than reversed.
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
    // Output is split into lines so that an expected line must match a whole line, not merely
    // appear inside a longer one.
    const QStringList said = (result.out + result.err).split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(said.contains(line) || result.err.contains(line), qPrintable(line + u'\n' + said.join(u'\n')));
}

void TestGameTool::verbale()
{
    // file receives the game file's path from inside the block. The Session is destroyed at the
    // end of the block, before the tool reads that file.
    QString file;
    {
        game::GameSetup setup;
        setup.storePath = m_folder->filePath(QStringLiteral("Data.prm"));
        // A one-prize plan. With 9, 26, 41 the ambo is awarded at the 26, which the PDF must state
        // as estrazione n. 2.
        setup.plan = game::Plan::ofPrizes({game::Prize::Ambo});
        std::unique_ptr<game::Session> session = game::Session::start(setup);
        for (int number : {9, 26, 41})
            session->add(number);
        // The place set here must appear in the PDF text as "Luogo Circolo".
        session->setPlaceAndNotes(QStringLiteral("Circolo"), QString());
        file = session->file().path();
    }
    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), file, QStringLiteral("--pdf"), pdf}).exitCode, 0);
    QProcess text;
    // pdftotext -layout writes the PDF's text to stdout ("-"). simplified() collapses the layout's
    // line breaks and runs of spaces, so phrases can be matched across them.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(read.contains(QStringLiteral("Luogo Circolo")) && read.contains(QStringLiteral("3 numeri"))
                 && read.contains(QStringLiteral("Ambo con il numero 26 (estrazione n. 2)")),
             qPrintable(read));
    // A game file that does not exist is a refusal (exit 1), while leaving out --partita
    // altogether is a usage error (exit 2).
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), m_folder->filePath(QStringLiteral("manca.tombola")),
                   QStringLiteral("--pdf"), pdf}).exitCode, 1);
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--pdf"), pdf}).exitCode, 2);

    // The verbale must never take the place of the game it reports on, nor of the store.
    const QString store = m_folder->filePath(QStringLiteral("Data.prm"));
    const QByteArray gameBefore = fileBytes(file);
    const QByteArray storeBefore = fileBytes(store);
    // The three targets are the game file itself, the store, and the store reached through
    // ./sub/.. (the sub folder is created so that path resolves). Each must be refused with exit 1
    // and leave both files byte for byte as they were.
    for (const QString &target : {file, store, m_folder->filePath(QStringLiteral("./sub/../Data.prm"))}) {
        QDir(m_folder->path()).mkpath(QStringLiteral("sub"));
        QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), file, QStringLiteral("--pdf"), target}).exitCode, 1);
    }
    QCOMPARE(fileBytes(file), gameBefore);
    QCOMPARE(fileBytes(store), storeBefore);
}

void TestGameTool::strictCommandLines_data()
{
    // Each row is a malformed command line. strictCommandLines() expects exit 2, the fragment on
    // stderr and nothing on stdout.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");

    QTest::newRow("empty item in the numbers")
        << QStringList{"verifica", "--estratti", "3,,4", "--cartella", "7"} << "\"3,,4\" ha una virgola di troppo";
    QTest::newRow("trailing comma in the numbers")
        << QStringList{"vincitori", "--estratti", "3,4,", "--premio", "ambo"} << "ha una virgola di troppo";
    QTest::newRow("no numbers at all")
        << QStringList{"verifica", "--estratti", "", "--cartella", "7"} << "elenco dei numeri estratti vuoto";
    QTest::newRow("empty item in the cards")
        << QStringList{"verifica", "--estratti", "3", "--cartella", "7", "--cartelle", "1,,5"} << "ha una virgola di troppo";
    QTest::newRow("empty cards") << QStringList{"vincitori", "--estratti", "3", "--premio", "ambo", "--cartelle", ""}
                                 << "il valore di --cartelle è vuoto";
    // Repeating a single-valued option is an error even when both values are the same, as the
    // prize and store rows show.
    QTest::newRow("card twice") << QStringList{"verifica", "--estratti", "3", "--cartella", "7", "--cartella", "8"}
                                << "l'opzione --cartella è data due volte";
    QTest::newRow("prize twice")
        << QStringList{"verifica", "--estratti", "3", "--cartella", "7", "--premio", "ambo", "--premio", "ambo"}
        << "l'opzione --premio è data due volte";
    QTest::newRow("numbers twice") << QStringList{"vincitori", "--estratti", "3", "--estratti", "4", "--premio", "ambo"}
                                   << "l'opzione --estratti è data due volte";
    QTest::newRow("store twice")
        << QStringList{"vincitori", "--store", "Data.prm", "--store", "Data.prm", "--estratti", "3", "--premio", "ambo"}
        << "l'opzione --store è data due volte";
    QTest::newRow("card 0") << QStringList{"verifica", "--estratti", "3", "--cartella", "0"} << "numero di cartella non valido: 0";
    QTest::newRow("plan with an empty item")
        << QStringList{"vincitori", "--estratti", "3", "--piano", "ambo,,terno"} << "ha una virgola di troppo";
    // The order within the plan is checked too: a tombolino listed before the tombola is refused.
    QTest::newRow("tombolino before the tombola")
        << QStringList{"vincitori", "--estratti", "3", "--piano", "tombolino, tombola"} << "solo dopo la tombola";
    QTest::newRow("verbale file twice")
        << QStringList{"verbale", "--partita", "a.tombola", "--partita", "b.tombola", "--pdf", "v.pdf"}
        << "l'opzione --partita è data due volte";
}

void TestGameTool::strictCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Result result = tool(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    // stdout must stay empty, so a refused command line prints no partial result.
    QVERIFY(result.out.isEmpty());
}

void TestGameTool::longValuesQuotedShort_data()
{
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("says");

    // A value of 100000 digits is quoted as its first 40 characters followed by an ellipsis
    // (U+2026).
    QTest::newRow("one number of a hundred thousand digits")
        << QString(100000, u'1') << QStringLiteral("non valido: \"%1\u2026\"").arg(QString(40, u'1'));
    // 100000 characters ending in a comma: the quote is the first 40 characters, "5," twenty
    // times, then the ellipsis, and the extra-comma error is still reported.
    QTest::newRow("a hundred thousand characters and a comma too many")
        << QStringLiteral("5,").repeated(50000)
        << QStringLiteral("non valido: \"%1\u2026\" ha una virgola di troppo").arg(QStringLiteral("5,").repeated(20));
    // A value short enough is quoted whole, and only the bad item x7 is named, not the full value.
    QTest::newRow("a short value whole") << QStringLiteral("5,x7") << QStringLiteral("non valido: \"x7\"");
}

void TestGameTool::longValuesQuotedShort()
{
    QFETCH(QString, numbers);
    QFETCH(QString, says);
    const Result result = tool({"vincitori", "--estratti", numbers, "--premio", "ambo"});
    QCOMPARE(result.exitCode, 2);
    // Only the first 1000 characters are printed on failure, since err could hold the whole value.
    QVERIFY2(result.err.contains(says), qPrintable(result.err.left(1000)));
    // The message and the usage line, not the value.
    QVERIFY2(result.err.size() < 600, qPrintable(QString::number(result.err.size())));
}

void TestGameTool::verbaleWithAnotherStoreNamed()
{
    const QString store = m_folder->filePath(QStringLiteral("Data.prm"));
    QString file;
    {
        game::GameSetup setup;
        setup.storePath = store;
        setup.plan = game::Plan::fromText(QStringLiteral("ambo"));
        std::unique_ptr<game::Session> session = game::Session::start(setup);
        session->add(9);
        file = session->file().path();
    }
    // The game was played with Data.prm. A second store is now written as altro.prm, differing
    // only in one cell of the first fixture card.
    QList<FixtureCard> cards = fixtureCards();
    cards[0].rows[0][0] = 3;
    const QString other = m_folder->filePath(QStringLiteral("altro.prm"));
    QVERIFY(writeFixtureStore(other, cards));
    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    const Result refused = tool({"verbale", "--partita", file, "--store", other, "--pdf", pdf});
    QCOMPARE(refused.exitCode, 1);
    // It names the store the game was played with, by its place and its SHA-256.
    const QString says = QStringLiteral("L'archivio delle cartelle %1 non è quello della partita: la partita si è giocata "
                                        "con l'archivio %2 (SHA-256 %3); il verbale si fa solo con l'archivio con cui "
                                        "si è giocato; rimettetelo al suo posto o indicatelo con --store FILE")
                             .arg(QDir::toNativeSeparators(other), QDir::toNativeSeparators(store),
                                  game::GameFile::open(file).setup().storeSha256);
    // The expected message uses native separators for both paths and takes storeSha256 as read
    // back from the game file through game::GameFile, so it matches whatever digest the game
    // recorded.
    QVERIFY2(refused.err.contains(says), qPrintable(refused.err));
    // A refusal must leave no PDF behind, and the same command succeeds once the right store is
    // named.
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(tool({"verbale", "--partita", file, "--store", store, "--pdf", pdf}).exitCode, 0);
}

void TestGameTool::lateClaimRefused()
{
    // A card that met the cinquina after card 142 had won it, with a store
    // made as the organiser makes one.
    QCOMPARE(tool({QStringLiteral("store"), QStringLiteral("--cards"), QStringLiteral("600"), QStringLiteral("--seed"),
                   QStringLiteral("77"), QStringLiteral("tardi.prm")}).exitCode, 0);
    // common is appended to each verifica below: the store just made, 19 numbers, and the cards in
    // play. The ranges 1-200 and 301-400 plus 250 include both 142 and 371.
    const QStringList common = {QStringLiteral("--store"), QStringLiteral("tardi.prm"), QStringLiteral("--estratti"),
                                QStringLiteral("66,33,3,4,61,27,34,17,23,76,69,90,56,87,46,44,55,77,75"),
                                QStringLiteral("--cartelle"), QStringLiteral("1-200, 301-400, 250")};
    const Result late = tool(QStringList{QStringLiteral("verifica"), QStringLiteral("--cartella"), QStringLiteral("371"),
                                         QStringLiteral("--premio"), QStringLiteral("cinquina")} + common);
    // Card 371 reached the cinquina, but only after card 142 was awarded it at the 18th draw, so
    // 371 is refused with exit 1 and the winner is named.
    QCOMPARE(late.exitCode, 1);
    QVERIFY2(late.out.contains(QStringLiteral("Non valida: la cinquina è già stata vinta dalla cartella 142 all'estrazione n. 18")),
             qPrintable(late.out));
    const Result winner = tool(QStringList{QStringLiteral("verifica"), QStringLiteral("--cartella"), QStringLiteral("142")}
                               + common);
    QCOMPARE(winner.exitCode, 1);   // the number after the award moved the claim to the tombola
    // Asked for the cinquina explicitly, card 142 is valid, completed by the 77, the 18th number
    // in common; the 75 after it is the 19th.
    const Result right = tool(QStringList{QStringLiteral("verifica"), QStringLiteral("--cartella"), QStringLiteral("142"),
                                          QStringLiteral("--premio"), QStringLiteral("cinquina")} + common);
    QCOMPARE(right.exitCode, 0);
    QVERIFY2(right.out.contains(QStringLiteral("Cinquina valida sulla terza riga, completata con il 77 (estrazione n. 18)")),
             qPrintable(right.out));
}

void TestGameTool::plansThroughTheTool_data()
{
    // Same columns as vincitori_data(). Each expected line must match a whole output line.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("cinquina on the third row")
        << QStringList{"vincitori", "--estratti", "19,38,59,68,88", "--premio", "cinquina"} << 0
        << QStringList{"Cinquina: vinta con l'88 (estrazione n. 5) da una cartella",
                       "  cartella 7, terza riga, completata con l'88 (estrazione n. 5)"};
    // "2 terno" gives two terno awards, named primo and secondo, both won at the 41 at draw 3,
    // with card 8 listed for the first. Five numbers reach no tombola, so it is reported
    // unassigned.
    QTest::newRow("every award of a plan")
        << QStringList{"vincitori", "--estratti", "9,26,41,65,80", "--piano", "ambo, 2 terno, cinquina, tombola"} << 0
        << QStringList{"Piano dei premi: ambo, 2 terno, cinquina, tombola",
                       "Ambo: vinto con il 26 (estrazione n. 2) da 2 cartelle (premio diviso)",
                       "Primo terno: vinto con il 41 (estrazione n. 3) da una cartella",
                       "  cartella 8, seconda riga, completata con il 41 (estrazione n. 3)",
                       "Secondo terno: vinto con il 41 (estrazione n. 3) da una cartella",
                       "Cinquina: vinta con l'80 (estrazione n. 5) da 2 cartelle (premio diviso)",
                       "Tombola: non ancora assegnata"};
    // --premio together with --piano narrows the report to that prize's awards; only the first
    // terno line is checked.
    QTest::newRow("one prize of a plan")
        << QStringList{"vincitori", "--estratti", "9,26,41", "--piano", "ambo, 2 terno", "--premio", "terno"} << 0
        << QStringList{"Primo terno: vinto con il 41 (estrazione n. 3) da una cartella"};
    // Uses dodici.prm, written in plansThroughTheTool() before the row runs. All twelve cards
    // reach the ambo at the 12 together, so all eleven awards fall in one shared tie, named in one
    // line with ordinal words up to decimo, then 11º.
    QTest::newRow("a shared tie taking eleven awards")
        << QStringList{"vincitori", "--store", "dodici.prm", "--estratti", "2,12", "--piano", "11 ambo"} << 0
        << QStringList{"Primo, secondo, terzo, quarto, quinto, sesto, settimo, ottavo, nono, decimo e 11º ambo: vinti "
                       "con il 12 (estrazione n. 2) da 12 cartelle (premio diviso)"};
    // A prize listed after one it is reached before draws a warning first. The award line then
    // shows the ambo won with the 80, the same number that gave the cinquina.
    QTest::newRow("order that surprises")
        << QStringList{"vincitori", "--estratti", "9,26,41,65,80", "--piano", "cinquina, ambo"} << 0
        << QStringList{"Attenzione: L'ambo viene dopo la cinquina: entrerà in gioco già raggiunto e andrà alle "
                       "cartelle che l'hanno raggiunto per prime.",
                       "Ambo: vinto con l'80 (estrazione n. 5) da 2 cartelle (premio diviso)"};
    // With spareggio in the plan, the tie between cards 8 and 9 at the 26 is broken by --spareggi,
    // one number per card in card order. Card 9, with 45 against 20, wins.
    QTest::newRow("tie-break numbers given")
        << QStringList{"vincitori", "--estratti", "9,26", "--piano", "ambo spareggio", "--spareggi", "20,45"} << 0
        << QStringList{"Ambo: vinto con il 26 (estrazione n. 2) da una cartella, allo spareggio",
                       "  cartella 9, seconda riga, completata con il 26 (estrazione n. 2)",
                       "Spareggio per l'ambo tra le cartelle 8 e 9 (estrazione n. 2): cartella 8: 20, cartella 9: 45"};
    // Without those numbers the tie cannot be settled, so the tool stops with exit 2 and says how
    // to give them.
    QTest::newRow("tie-break numbers missing")
        << QStringList{"vincitori", "--estratti", "9,26", "--piano", "ambo spareggio"} << 2
        << QStringList{"numerella-tool vincitori: Spareggio per l'ambo tra le cartelle 8 e 9 all'estrazione n. 2: "
                       "date i numeri estratti per lo spareggio con --spareggi N,N,... (uno per cartella, "
                       "nell'ordine delle cartelle)"};
    // --vendute 7-8 leaves card 9 unsold, so of the tying cards 8 and 9 only card 8 wins the ambo.
    QTest::newRow("void card in the winners")
        << QStringList{"vincitori", "--estratti", "9,26", "--premio", "ambo", "--vendute", "7-8"} << 0
        << QStringList{"Ambo: vinto con il 26 (estrazione n. 2) da una cartella"};
    // A claim for an unsold card is refused with exit 1, whatever numbers it holds.
    QTest::newRow("void card claims")
        << QStringList{"verifica", "--estratti", "9,26", "--cartella", "9", "--premio", "ambo", "--vendute", "7-8"} << 1
        << QStringList{"Non valida: cartella non venduta (annullata alla chiusura delle vendite)"};
    // Without --premio, the claimable prize shown is terno, since the ambo has already gone at the
    // 26 with card 9 void.
    QTest::newRow("void card claims without a prize")
        << QStringList{"verifica", "--estratti", "9,26", "--cartella", "9", "--vendute", "7-8"} << 1
        << QStringList{"Cartella 9, 2 numeri estratti, premio: terno",
                       "Non valida: cartella non venduta (annullata alla chiusura delle vendite)"};
    // Card 9's claim is reported against the second of the two ambo awards, named by its ordinal
    // and with the masculine completato.
    QTest::newRow("second award named")
        << QStringList{"verifica", "--estratti", "9,26", "--cartella", "9", "--piano", "2 ambo"} << 0
        << QStringList{"Secondo ambo valido sulla seconda riga, completato con il 26 (estrazione n. 2)"};
    // Cards 8 and 9 fill with the 90, card 7 with the 88 after.
    const QString tombole = QStringLiteral("2,12,36,54,85,1,14,33,50,77,9,26,41,65,80,17,29,44,58,90");
    // After tombole, ten more numbers let card 7 complete at the 88 (draw 30). With the tie broken
    // for card 9, the tombolino goes at the same 90 to card 8, the loser, not to card 7.
    QTest::newRow("tombolino to the tombola tie's loser")
        << QStringList{"vincitori", "--estratti", tombole + ",7,25,47,63,71,19,38,59,68,88", "--piano",
                       "tombola spareggio, tombolino", "--spareggi", "20,45"}
        << 0
        << QStringList{"Tombola: vinta con il 90 (estrazione n. 20) da una cartella, allo spareggio",
                       "  cartella 9, completata con il 90 (estrazione n. 20)",
                       "Tombolino: vinto con il 90 (estrazione n. 20) da una cartella",
                       "  cartella 8, completata con il 90 (estrazione n. 20)"};
    QTest::newRow("tombolino of the tombola tie's loser, alone")
        << QStringList{"vincitori", "--estratti", tombole + ",7,25,47,63,71,19,38,59,68,88", "--piano",
                       "tombola spareggio, tombolino", "--spareggi", "20,45", "--premio", "tombolino"}
        << 0
        << QStringList{"Tombolino: vinto con il 90 (estrazione n. 20) da una cartella",
                       "  cartella 8, completata con il 90 (estrazione n. 20)"};
    // With no spareggio in the plan, cards 8 and 9 share the tombola at the 90, so the tombolino
    // waits for card 7's 88 at draw 30.
    QTest::newRow("tombolino after a shared tombola")
        << QStringList{"vincitori", "--estratti", tombole + ",7,25,47,63,71,19,38,59,68,88", "--premio", "tombolino"}
        << 0
        << QStringList{"Tombolino: vinto con l'88 (estrazione n. 30) da una cartella",
                       "  cartella 7, completata con l'88 (estrazione n. 30)"};
    // Stopping at the 20th number leaves no card for the tombolino, hence exit 1.
    QTest::newRow("tombolino not yet, after a shared tombola")
        << QStringList{"vincitori", "--estratti", tombole, "--premio", "tombolino"}
        << 1
        << QStringList{"Tombolino: nessuna cartella in gioco l'ha raggiunto con 20 numeri estratti"};
    // With --ripetute, shown as "vincite ripetute" in the plan line, the third ambo is still
    // awarded within four numbers: at the 12, draw 4, shared by two cards.
    QTest::newRow("repeated awards")
        << QStringList{"vincitori", "--estratti", "9,26,2,12", "--piano", "3 ambo", "--ripetute"} << 0
        << QStringList{"Piano dei premi: 3 ambo (vincite ripetute)",
                       "Terzo ambo: vinto con il 12 (estrazione n. 4) da 2 cartelle (premio diviso)"};
}

void TestGameTool::plansThroughTheTool()
{
    // Twelve cards with card 7's top row, for ties of many cards.
    QList<FixtureCard> twelve;
    // Written for every row, not only the one that uses it, because init() gives each row a fresh
    // folder.
    for (int id = 1; id <= 12; ++id)
        twelve.append({id, fixtureCards().first().rows});
    QVERIFY(writeFixtureStore(m_folder->filePath(QStringLiteral("dodici.prm")), twelve));
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    const Result result = tool(arguments);
    QTEST(result.exitCode, "exitCode");
    const QStringList said = (result.out + result.err).split(u'\n');
    for (const QString &line : lines)
        QVERIFY2(said.contains(line), qPrintable(line + u'\n' + said.join(u'\n')));
}

void TestGameTool::cellsFromTheStoreShownSafely_data()
{
    QTest::addColumn<QString>("cell");     // in card 7's empty first-row cell
    QTest::addColumn<QString>("shown");

    // The cell must be shown with the ESC byte written out as the text \x1b, the letters after it
    // kept.
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[32mTombola valida") << "\\x1b[32mTombola valida";
    // The fixture's cells are INTEGER columns: "1e1" would be stored as 10
    // there, so the clear word is shown here for 91 (tst_game reads "1e1").
    QTest::newRow("91") << QStringLiteral("91") << "\"91\", che non è un numero da 1 a 90";
    // Qt-style %1%2 placeholders must come out literally rather than being filled by a later
    // arg().
    QTest::newRow("placeholders") << QStringLiteral("%1%2") << "\"%1%2\"";
}

void TestGameTool::cellsFromTheStoreShownSafely()
{
    QFETCH(QString, cell);
    {
        // Uses a named connection, so Qt's default connection is untouched and this one can be
        // removed by name below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cell"));
        db.setDatabaseName(m_folder->filePath(QStringLiteral("Data.prm")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The string is bound as a value, so it reaches the column exactly as given; SQLite's
        // column affinity may still turn a numeric string such as 91 into an integer.
        QVERIFY(query.prepare(QStringLiteral("UPDATE Cartelle SET Campo2 = ? WHERE ID = 7")));
        query.addBindValue(cell);
        QVERIFY(query.exec());
        // The query is finished and the database closed inside the block, and both objects go out
        // of scope before removeDatabase(), which Qt requires to remove a connection without a
        // warning.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cell"));
    // verifica of card 7, with no --store, reads the altered Data.prm from the test folder.
    const Result result = tool({QStringLiteral("verifica"), QStringLiteral("--estratti"), QStringLiteral("2,12"),
                                QStringLiteral("--cartella"), QStringLiteral("7"), QStringLiteral("--premio"),
                                QStringLiteral("ambo")});
    // A card that cannot be read is refused, with its cell as written and
    // nothing a terminal would act on.
    QCOMPARE(result.exitCode, 2);
    QFETCH(QString, shown);
    QVERIFY2(result.err.contains(shown), qPrintable(result.err));
    QVERIFY(!(result.out + result.err).contains(QChar(0x1b)));
    // The escape row's cell itself contains "Tombola valida", so only stdout is checked for
    // "valida": it may appear quoted on stderr, but never as a verdict.
    QVERIFY(!result.out.contains(QStringLiteral("valida")));
}

void TestGameTool::verbaleWithTheStoreElsewhere()
{
    QString file;
    {
        game::GameSetup setup;
        setup.storePath = m_folder->filePath(QStringLiteral("Data.prm"));
        setup.plan = game::Plan::fromText(QStringLiteral("ambo, terno"));
        std::unique_ptr<game::Session> session = game::Session::start(setup);
        for (int number : {9, 26})
            session->add(number);
        // The verification is followed by an undo, and the PDF must then show cancelled numbers,
        // the verification marked cancelled, and the ambo not assigned.
        session->verify(8, game::Prize::Ambo);
        session->undo();
        file = session->file().path();
    }
    // Copied with its store to a stick; the original store gone.
    QTemporaryDir stick;
    const QString copied = stick.filePath(QStringLiteral("partita.tombola"));
    QVERIFY(QFile::copy(file, copied));
    // The store now exists only beside the copied game, so success here shows the tool looks for
    // Data.prm next to the game file when the recorded path no longer holds it.
    QVERIFY(QFile::rename(m_folder->filePath(QStringLiteral("Data.prm")), stick.filePath(QStringLiteral("Data.prm"))));
    const QString pdf = stick.filePath(QStringLiteral("verbale.pdf"));
    const Result beside = tool({QStringLiteral("verbale"), QStringLiteral("--partita"), copied, QStringLiteral("--pdf"), pdf});
    QVERIFY2(beside.exitCode == 0, qPrintable(beside.err));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(read.contains(QStringLiteral("Numeri annullati")) && read.contains(QStringLiteral("VERIFICA ANNULLATA"))
                 && read.contains(QStringLiteral("Ambo non assegnato")),
             qPrintable(read));

    // Named with --store; another store refused in the verbale's words.
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath(QStringLiteral("archivio.prm"));
    QVERIFY(QFile::rename(stick.filePath(QStringLiteral("Data.prm")), moved));
    const QString again = stick.filePath(QStringLiteral("di-nuovo.pdf"));
    // With the store in neither place, the refusal says it is found neither at its path nor beside
    // the game file, and how to point at it.
    const Result missing = tool({QStringLiteral("verbale"), QStringLiteral("--partita"), copied, QStringLiteral("--pdf"), again});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("non si trova, né accanto al file della partita: il verbale si fa solo con "
                                                 "l'archivio con cui si è giocato; rimettetelo al suo posto o indicatelo "
                                                 "con --store FILE")),
             qPrintable(missing.err));
    // Naming the moved file with --store makes the same verbale succeed.
    QCOMPARE(tool({QStringLiteral("verbale"), QStringLiteral("--partita"), copied, QStringLiteral("--store"), moved,
                   QStringLiteral("--pdf"), again}).exitCode, 0);
    // A different store, with one cell of the second fixture card changed, is put back beside the
    // copy. It is found but refused, no PDF is written, and the message borrows no wording
    // ("riprendere") from another command.
    QList<FixtureCard> other = fixtureCards();
    other[1].rows[0][0] = 3;
    QVERIFY(writeFixtureStore(stick.filePath(QStringLiteral("Data.prm")), other));
    const QString third = stick.filePath(QStringLiteral("terzo.pdf"));
    const Result changed = tool({QStringLiteral("verbale"), QStringLiteral("--partita"), copied, QStringLiteral("--pdf"), third});
    QCOMPARE(changed.exitCode, 1);
    QVERIFY2(changed.err.contains(QStringLiteral("il verbale si fa solo con l'archivio con cui si è giocato")), qPrintable(changed.err));
    QVERIFY(!changed.err.contains(QStringLiteral("riprendere")));
    QVERIFY(!QFileInfo::exists(third));
}

void TestGameTool::wholeEveningFromTheTool()
{
    // The fixture's three cards printed for an evening; 7 is never sold.
    const auto run = [this](const QStringList &arguments) {
        const Result result = tool(QStringList{QStringLiteral("serata")} + arguments);
        return result;
    };
    // Prints cards 7-9 at 2,50 each, with a tier that makes two cards 4,00. The title, the
    // official and the prefecture reference must come back in mostra and in the verbale.
    QCOMPARE(run({"crea", "serata.tombola", "--store", "Data.prm", "--stampate", "7-9", "--prezzo", "2,50",
                  "--tagli", "2=4,00", "--titolo", "Tombola di San Rocco", "--funzionario", "Mario Rossi",
                  "--prefettura", "Prot. 123"}).exitCode, 0);
    // Two cards in one sale take the 2=4,00 tier, giving Vendita n. 1 at 4,00 euro.
    QCOMPARE(run({"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "7-8"}).out.trimmed(),
             QStringLiteral("Vendita n. 1: 2 cartelle 7-8 da Anna, 4,00 euro"));
    // --importo sets the amount, so card 9 is sold for 2 instead of 2,50.
    QCOMPARE(run({"vendi", "serata.tombola", "--venditore", "Bruno", "--cartelle", "9", "--importo", "2"}).exitCode, 0);
    // Selling an already sold card fails with exit 1 and names the range. It takes no number
    // either: the return below is n. 3, after sales 1 and 2.
    const Result twice = run({"vendi", "serata.tombola", "--venditore", "Bruno", "--cartelle", "8-9"});
    QCOMPARE(twice.exitCode, 1);
    QVERIFY2(twice.err.contains(QStringLiteral("Le cartelle 8-9 sono già vendute")), qPrintable(twice.err));
    // Returning card 7 from Anna's pair refunds the single-card price of 2,50, leaving Anna 4,00 -
    // 2,50 = 1,50 for card 8, as mostra shows.
    QCOMPARE(run({"rendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "7"}).out.trimmed(),
             QStringLiteral("Resa n. 3: 1 cartella 7 da Anna, 2,50 euro"));
    // Closing makes the unsold printed card 7 void, and any sale after closing fails.
    QCOMPARE(run({"chiudi", "serata.tombola"}).out.trimmed(),
             QStringLiteral("Vendite chiuse: vendute 8-9, annullate 7 (1 cartella)"));
    QCOMPARE(run({"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "7"}).exitCode, 1);

    // Two games on the cards sold, one with a broken tie, as the console plays them.
    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    {
        // Both games are started with Session::startInEvening on the evening file, the first
        // concluded before the second starts.
        std::unique_ptr<game::Session> first = game::Session::startInEvening(path, game::Plan::fromText(QStringLiteral("ambo spareggio, tombola")));
        first->add(9);
        // The tie-break callback answers with 20 and 45, one per tying card in card order. The
        // verbale reports this as cartella 8: 20, cartella 9: 45, with card 9 winning.
        first->add(26, QDateTime::currentDateTime(), [](const game::TieBreakRequest &) { return QList<int>{20, 45}; });
        first->conclude();
        std::unique_ptr<game::Session> second = game::Session::startInEvening(path, game::Plan::fromText(QStringLiteral("2 cinquina")));
        for (int number : {9, 26, 41, 65, 80})
            second->add(number);
    }
    // The expected total comes from 1,50 from Anna plus 2,00 from Bruno: 3,50 euro for the two
    // cards sold.
    const QStringList shown = run({"mostra", "serata.tombola"}).out.split(u'\n');
    for (const QString &line : {QStringLiteral("Serata: Tombola di San Rocco"),
                                QStringLiteral("Prezzi: 1 cartella 2,50 euro; 2 cartelle 4,00 euro"),
                                QStringLiteral("  Anna: 1 cartella (8), 1,50 euro"),
                                QStringLiteral("  Bruno: 1 cartella (9), 2,00 euro"),
                                QStringLiteral("Totale: 2 cartelle vendute, 3,50 euro"),
                                QStringLiteral("Partite giocate: 2")}) {
        QVERIFY2(shown.contains(line), qPrintable(line + u'\n' + shown.join(u'\n')));
    }

    const QString pdf = m_folder->filePath(QStringLiteral("verbale-1.pdf"));
    // --numero 1 picks the first game stored in the evening file.
    const Result verbale = tool({QStringLiteral("verbale"), QStringLiteral("--partita"), path, QStringLiteral("--numero"),
                                 QStringLiteral("1"), QStringLiteral("--pdf"), pdf});
    QVERIFY2(verbale.exitCode == 0, qPrintable(verbale.err));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const QString &expected : {QStringLiteral("Serata Tombola di San Rocco"), QStringLiteral("Partita n. 1"),
                                    QStringLiteral("Funzionario Mario Rossi"), QStringLiteral("prefettura: Prot. 123"),
                                    QStringLiteral("Cartelle vendute 8-9 (2 cartelle)"),
                                    QStringLiteral("Cartelle annullate 7 (1 cartella)"),
                                    QStringLiteral("Ambo con il numero 26 (estrazione n. 2): cartella 9 (seconda riga), allo spareggio"),
                                    QStringLiteral("Ambo (estrazione n. 2): cartella 8: 20, cartella 9: 45; vince la 9"),
                                    QStringLiteral("Tombola non assegnata")}) {
        QVERIFY2(read.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + read));
    }
    // Outside any evening, --vendute 8-9 makes card 7 void for a plain verifica, with the same
    // refusal text.
    const Result void7 = tool({QStringLiteral("verifica"), QStringLiteral("--estratti"), QStringLiteral("2,12"),
                               QStringLiteral("--cartella"), QStringLiteral("7"), QStringLiteral("--premio"),
                               QStringLiteral("ambo"), QStringLiteral("--vendute"), QStringLiteral("8-9")});
    QCOMPARE(void7.exitCode, 1);
    QVERIFY(void7.out.contains(QStringLiteral("Non valida: cartella non venduta (annullata alla chiusura delle vendite)")));
}

void TestGameTool::eveningGameWarnsOfASurprisingOrder_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QStringList>("warnings");

    // An empty list, so the first drawn number must follow the start line directly.
    QTest::newRow("usual order") << "ambo, cinquina" << QStringList{};
    QTest::newRow("ambo after the cinquina")
        << "cinquina, ambo"
        << QStringList{"Attenzione: L'ambo viene dopo la cinquina: entrerà in gioco già raggiunto e andrà alle "
                       "cartelle che l'hanno raggiunto per prime."};
    QTest::newRow("two after the tombola")
        << "tombola, terno, ambo"
        << QStringList{"Attenzione: Il terno viene dopo la tombola: entrerà in gioco già raggiunto e andrà alle "
                       "cartelle che l'hanno raggiunto per prime.",
                       "Attenzione: L'ambo viene dopo la tombola: entrerà in gioco già raggiunto e andrà alle "
                       "cartelle che l'hanno raggiunto per prime."};
}

void TestGameTool::eveningGameWarnsOfASurprisingOrder()
{
    QFETCH(QString, plan);
    QFETCH(QStringList, warnings);
    // Every row rebuilds the evening, since init() gave it a fresh folder. All three cards are
    // sold, so none is void, and sales are closed before the game is played.
    QCOMPARE(tool({"serata", "crea", "serata.tombola", "--store", "Data.prm", "--stampate", "7-9", "--prezzo", "1"}).exitCode, 0);
    QCOMPARE(tool({"serata", "vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "7-9"}).exitCode, 0);
    QCOMPARE(tool({"serata", "chiudi", "serata.tombola"}).exitCode, 0);
    const Result played = tool({"serata", "gioca", "serata.tombola", "--piano", plan, "--estratti", "9,26"});
    QCOMPARE(played.exitCode, 0);
    const QStringList said = played.out.split(u'\n');
    // The warnings come right after the game's start, before any number.
    QCOMPARE(said.first(), QStringLiteral("Partita n. 1 cominciata: ") + plan);
    QCOMPARE(said.mid(1, warnings.size()), warnings);
    // The entry right after the expected warnings must be the first draw, so there can be neither
    // more nor fewer warnings than listed.
    QCOMPARE(said.at(1 + warnings.size()), QStringLiteral("Estrazione n. 1: 9"));
}

void TestGameTool::killedCreationCleanedUp()
{
    // The same create command, built for either target file.
    const auto crea = [](const QString &file) {
        return QStringList{"serata", "crea", file, "--store", "Data.prm", "--stampate", "7-9", "--prezzo", "2,00"};
    };
    // Killed as the new file, whole under its hidden name, takes its own.
    QCOMPARE(tool(crea(QStringLiteral("prima.tombola")), QStringLiteral("kill-at-link")).exitCode, -1);
    // Among the folder's entries, exactly one hidden partial file must remain from the killed run,
    // and the target file must not exist.
    const QStringList left = folderEntries(m_folder->path()).filter(QStringLiteral(".numerella-nuova-"));
    QCOMPARE(left.size(), 1);
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("prima.tombola"))));
    // A journal of the same dead start, and a start of a process that runs
    // (this test): only the dead one's files go.
    QVERIFY(writeFile(m_folder->filePath(left.first() + QStringLiteral("-journal")), QByteArray(512, 'j')));
    // This name follows the hidden prefix with this test's own pid and abcdef in place of the
    // random part.
    const QString running = QStringLiteral(".numerella-nuova-%1-abcdef.tombola").arg(QCoreApplication::applicationPid());
    QVERIFY(writeFile(m_folder->filePath(running), QByteArray("in corso")));

    const Result next = tool(crea(QStringLiteral("seconda.tombola")));
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    // After a normal create, only the live process's file remains among the hidden files: the dead
    // run's file and its journal are gone, and the new target exists.
    QCOMPARE(folderEntries(m_folder->path()).filter(QStringLiteral(".numerella-")), QStringList{running});
    QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("seconda.tombola"))));
}

void TestGameTool::storeMovedAwayRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("store");    // where the command looks for it
    QTest::addColumn<QString>("says");     // the failure, with %1 for the store's path

    // missing has a %1 for the store path, and each command appends its own reason and advice to
    // it.
    const QString missing = QStringLiteral("L'archivio delle cartelle della partita (%1) non si trova, né accanto al file "
                                           "della partita: ");
    // The claim message ends at "rimettetelo al suo posto", without the --store advice that the
    // receipts and verbale messages carry.
    const QString claim = missing + QStringLiteral("la cartella non si può verificare senza l'archivio con cui si è "
                                                   "giocato; rimettetelo al suo posto");
    const QString receipts = QStringLiteral("le ricevute non si possono scrivere senza l'archivio con cui si è giocato; "
                                            "rimettetelo al suo posto o indicatelo con --store FILE");
    QTest::newRow("claim") << QStringList{"verifica", "serata.tombola", "--cartella", "8"} << "Data.prm" << claim;
    QTest::newRow("claim of a prize") << QStringList{"verifica", "serata.tombola", "--cartella", "8", "--premio", "ambo"}
                                      << "Data.prm" << claim;
    QTest::newRow("receipts") << QStringList{"ricevute", "serata.tombola", "--pdf", "r.pdf"} << "Data.prm" << missing + receipts;
    QTest::newRow("receipts of a game") << QStringList{"ricevute", "serata.tombola", "--partita", "1", "--pdf", "r.pdf"}
                                        << "Data.prm" << missing + receipts;
    // Named, it is looked for there only.
    QTest::newRow("receipts from the store named")
        << QStringList{"ricevute", "serata.tombola", "--pdf", "r.pdf", "--store", "altrove.prm"} << "altrove.prm"
        << QStringLiteral("L'archivio delle cartelle %1 non si trova: ") + receipts;
    QTest::newRow("verbale") << QStringList{"verbale", "serata.tombola", "--pdf", "r.pdf"} << "Data.prm"
                             << missing + QStringLiteral("il verbale si fa solo con l'archivio con cui si è giocato; "
                                                         "rimettetelo al suo posto o indicatelo con --store FILE");
}

// The store taken away mid-evening: a claim gets a refusal, never a
// verdict, and a paper is not written; each names the store and says what
// to do in the words of the command run. With the store back, the evening
// goes on.
void TestGameTool::storeMovedAwayRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, store);
    QFETCH(QString, says);
    const auto run = [this](const QStringList &arguments) { return tool(QStringList{QStringLiteral("serata")} + arguments); };
    // An evening with all cards sold and one game played with 9 and 26, all while Data.prm is in
    // place.
    QCOMPARE(run({"crea", "serata.tombola", "--store", "Data.prm", "--stampate", "7-9", "--prezzo", "2"}).exitCode, 0);
    QCOMPARE(run({"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "7-9"}).exitCode, 0);
    QCOMPARE(run({"chiudi", "serata.tombola"}).exitCode, 0);
    QCOMPARE(run({"gioca", "serata.tombola", "--piano", "ambo, tombola", "--estratti", "9,26"}).exitCode, 0);

    QTemporaryDir away;
    const QString moved = away.filePath(QStringLiteral("Data.prm"));
    // The store is moved out, and the evening file's bytes are kept to prove the refused command
    // writes nothing.
    QVERIFY(QFile::rename(m_folder->filePath(QStringLiteral("Data.prm")), moved));
    const QByteArray before = fileBytes(m_folder->filePath(QStringLiteral("serata.tombola")));
    const Result refused = run(arguments);
    QCOMPARE(refused.exitCode, 1);
    // %1 is filled with the store's absolute path in the test folder: Data.prm, or altrove.prm for
    // the row that names it.
    QVERIFY2(refused.err.contains(says.arg(m_folder->filePath(store))), qPrintable(refused.err));
    // Words from other commands' advice must not leak into the message, unless the expected
    // message itself contains them.
    for (const QString &otherWork : {QStringLiteral("riprendere"), QStringLiteral("il verbale si fa")}) {
        if (!says.contains(otherWork))
            QVERIFY2(!refused.err.contains(otherWork), qPrintable(refused.err));
    }
    // "valid" covers both valida and valido, so no verdict of any kind may be printed.
    QVERIFY2(!refused.out.contains(QStringLiteral("valid")), qPrintable(refused.out));
    QCOMPARE(fileBytes(m_folder->filePath(QStringLiteral("serata.tombola"))), before);
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("r.pdf"))));

    // Put back where the command looks, the store lets the same command succeed; for the named row
    // it now exists as altrove.prm.
    QVERIFY(QFile::rename(moved, m_folder->filePath(store)));
    const Result back = run(arguments);
    QVERIFY2(back.exitCode == 0, qPrintable(back.err));
}

void TestGameTool::tieBreakNumbersCheckedBeforeWriting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // Cards 8 and 9 tie for the ambo on 9 and 26; 5 and 12 make nothing.
    const QString tooMany = QStringLiteral("--spareggi dà 3 numeri, ma gli spareggi di questi numeri estratti ne usano 2");
    // --piano starts a new game, while --partita 1 continues game 1 as begun with the 5.
    QTest::newRow("a new game, one too many")
        << QStringList{"--piano", "ambo spareggio, tombola", "--estratti", "9,26", "--spareggi", "20,45,60"} << 2 << tooMany;
    QTest::newRow("the game going on, one too many")
        << QStringList{"--partita", "1", "--estratti", "9,26", "--spareggi", "20,45,60"} << 2 << tooMany;
    QTest::newRow("no tie at all") << QStringList{"--partita", "1", "--estratti", "9,12", "--spareggi", "20"} << 2
                                   << "--spareggi dà 1 numero, ma con questi numeri estratti non c'è nessuno spareggio";
    // The one tie needs a number per tying card, two, and only one is given. Unlike the other
    // refusals this row exits 1, yet the file must still be unchanged.
    QTest::newRow("one too few") << QStringList{"--partita", "1", "--estratti", "12,9,26", "--spareggi", "20"} << 1
                                 << "--spareggi non ha abbastanza numeri";
    // Exactly two numbers for the tie between cards 8 and 9 succeed, with card 9 winning on its
    // 45.
    QTest::newRow("as many as the ties take")
        << QStringList{"--partita", "1", "--estratti", "9,26", "--spareggi", "20,45"} << 0 << "vince la 9";
    // The numbers after the last award are not drawn, so they break no tie.
    QTest::newRow("numbers after the last award")
        << QStringList{"--piano", "ambo spareggio", "--estratti", "9,26,41,65", "--spareggi", "20,45"} << 0
        << "i 2 numeri dati dopo l'ultimo premio non sono estratti";
}

// The ties a number brings depend on the cards, so --spareggi can be
// judged only by drawing: a command refused for it must still have written
// nothing, neither a number nor the start of a game.
void TestGameTool::tieBreakNumbersCheckedBeforeWriting()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const auto run = [this](const QStringList &arguments) { return tool(QStringList{QStringLiteral("serata")} + arguments); };
    QCOMPARE(run({"crea", "serata.tombola", "--store", "Data.prm", "--stampate", "7-9", "--prezzo", "2"}).exitCode, 0);
    QCOMPARE(run({"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "7-9"}).exitCode, 0);
    QCOMPARE(run({"chiudi", "serata.tombola"}).exitCode, 0);
    // Game 1 starts with a single 5, which completes nothing, so every row begins from the same
    // written state.
    QCOMPARE(run({"gioca", "serata.tombola", "--piano", "ambo spareggio, tombola", "--estratti", "5"}).exitCode, 0);

    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    const QByteArray before = fileBytes(path);
    const Result result = run(QStringList{"gioca", "serata.tombola"} + arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
    // A success must change the file, and any refusal must leave it byte for byte as before,
    // whatever its exit code.
    if (exitCode == 0)
        QVERIFY(fileBytes(path) != before);
    else
        QCOMPARE(fileBytes(path), before);
}

void TestGameTool::undoOfTwoAwardsReachesTheVerbale()
{
    QString file;
    {
        game::GameSetup setup;
        setup.storePath = m_folder->filePath(QStringLiteral("Data.prm"));
        // cinquina comes before ambo, so the ambo enters already reached and both are awarded on
        // the same number.
        setup.plan = game::Plan::fromText(QStringLiteral("cinquina, ambo"));
        std::unique_ptr<game::Session> session = game::Session::start(setup);
        game::Settlement settled;
        for (int number : {9, 26, 41, 65, 80})
            settled = session->add(number);
        QCOMPARE(settled.awards.size(), 2);
        // Undoing that one number must take back both awards.
        session->undo();
        file = session->file().path();
    }
    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    const Result written = tool({QStringLiteral("verbale"), QStringLiteral("--partita"), file, QStringLiteral("--pdf"), pdf});
    QVERIFY2(written.exitCode == 0, qPrintable(written.err));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const QString &expected : {QStringLiteral("Numeri annullati"), QStringLiteral("80 (estrazione n. 5), estratto alle"),
                                    QStringLiteral("Cinquina non assegnata"), QStringLiteral("Ambo non assegnato")})
        QVERIFY2(read.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + read));
    // Once cancelled, the 80 may appear only in the list of cancelled numbers with its draw time,
    // never in an award line.
    QVERIFY2(!read.contains(QStringLiteral("con il numero 80")), qPrintable(read));
}

// Sellers at several terminals selling at the same moment: each sale is
// recorded whole or refused with what to do, never with the database's
// words, and the register holds exactly the sales the tool said it made.
void TestGameTool::salesFromManyTerminalsAtOnce()
{
    // A generated store of 60 cards, all of them printed for the evening.
    QCOMPARE(tool({"store", "--cards", "60", "--seed", "5", "molte.prm"}).exitCode, 0);
    QCOMPARE(tool({"serata", "crea", "serata.tombola", "--store", "molte.prm", "--stampate", "1-60", "--prezzo", "2"}).exitCode, 0);
    std::vector<std::unique_ptr<QProcess>> sellers;
    // Eight sellers are started without waiting, each for its own five cards: seller s sells s*5+1
    // to s*5+5, so V0 takes 1-5 and V7 takes 36-40. No two ranges overlap, and 41-60 stay unsold.
    for (int seller = 0; seller < 8; ++seller) {
        auto &process = sellers.emplace_back(std::make_unique<QProcess>());
        process->setWorkingDirectory(m_folder->path());
        process->start(QStringLiteral(NUMERELLA_TOOL),
                       {QStringLiteral("serata"), QStringLiteral("vendi"), QStringLiteral("serata.tombola"),
                        QStringLiteral("--venditore"), QStringLiteral("V%1").arg(seller), QStringLiteral("--cartelle"),
                        QStringLiteral("%1-%2").arg(seller * 5 + 1).arg(seller * 5 + 5)});
    }
    int made = 0;
    // Each seller either recorded its sale (exit 0 and "Vendita n.") or exited 1 saying another
    // program changed the file; any other outcome fails the test.
    for (const auto &process : sellers) {
        QVERIFY(process->waitForFinished(60000));
        const QString said = QString::fromUtf8(process->readAllStandardOutput() + process->readAllStandardError());
        if (process->exitCode() == 0) {
            ++made;
            QVERIFY2(said.startsWith(QStringLiteral("Vendita n. ")), qPrintable(said));
        } else {
            QCOMPARE(process->exitCode(), 1);
            QVERIFY2(said.contains(QStringLiteral("è stato cambiato da un altro programma")), qPrintable(said));
        }
    }
    // At least one sale must get through, and the register's total must equal exactly the reported
    // sales. At 2 euro a card, three sales give 15 cartelle and 30,00 euro.
    QVERIFY(made >= 1);
    const Result shown = tool({"serata", "mostra", "serata.tombola"});
    QVERIFY2(shown.out.contains(QStringLiteral("Totale: %1 cartelle vendute, %2,00 euro").arg(made * 5).arg(made * 10)),
             qPrintable(shown.out));
}

// The winners written to a file on a full disk are lost: the exit code
// must not tell a script they were found. Started with its output closed,
// the tool still does its work and writes none of its words into a file
// of its own.
void TestGameTool::answerLostOnAFullOutput()
{
    QProcess full;
    full.setWorkingDirectory(m_folder->path());
    // /dev/full accepts the open but fails every write with no space left, so the answer on stdout
    // is lost.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(NUMERELLA_TOOL), {"vincitori", "--estratti", "9,26", "--premio", "ambo"});
    QVERIFY(full.waitForFinished(60000));
    // The exit is 1, not 0, because the result never reached the caller, and stderr still carries
    // the reason.
    QCOMPARE(full.exitCode(), 1);
    QVERIFY2(full.readAllStandardError().contains("numerella-tool vincitori: impossibile scrivere il risultato "
                                                  "sull'uscita: spazio esaurito sul disco"),
             "no word of the lost output");

    QProcess closed;
    closed.setWorkingDirectory(m_folder->path());
    // sh execs the tool with descriptors 1 and 2 closed; $0 takes the tool path and $@ the store
    // arguments.
    closed.start(QStringLiteral("sh"), {"-c", "exec \"$0\" \"$@\" >&- 2>&-", QStringLiteral(NUMERELLA_TOOL), "store",
                                        "--cards", "30", "chiuso.prm"});
    QVERIFY(closed.waitForFinished(60000));
    QCOMPARE(closed.exitCode(), 0);
    // A file the tool opens can take the lowest free descriptor, 1 or 2, so a message printed to
    // stdout or stderr could land inside the new store. The store must start with the SQLite
    // header and must not contain "creato".
    const QByteArray written = fileBytes(m_folder->filePath(QStringLiteral("chiuso.prm")));
    QVERIFY(written.startsWith("SQLite format 3"));
    QVERIFY(!written.contains("creato"));
}

void TestGameTool::eveningCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");

    // Each row must exit 2 before any evening file named s.tombola is created, as
    // eveningCommandLines() checks.
    QTest::newRow("no action") << QStringList{"serata"} << "manca l'azione";
    QTest::newRow("unknown action") << QStringList{"serata", "apri", "s.tombola"} << "azione sconosciuta: apri";
    QTest::newRow("no file") << QStringList{"serata", "chiudi"} << "manca il FILE della serata";
    QTest::newRow("no seller") << QStringList{"serata", "vendi", "s.tombola", "--cartelle", "1-5"} << "manca --venditore";
    QTest::newRow("price that is no price")
        << QStringList{"serata", "crea", "s.tombola", "--store", "Data.prm", "--stampate", "7-9", "--prezzo", "due"}
        << "prezzo non valido: due";
    // A sale takes a single range, so a list such as 1-5, 8 is refused.
    QTest::newRow("two ranges in one sale")
        << QStringList{"serata", "vendi", "s.tombola", "--venditore", "Anna", "--cartelle", "1-5, 8"} << "un intervallo solo";
    QTest::newRow("seller twice")
        << QStringList{"serata", "vendi", "s.tombola", "--venditore", "Anna", "--venditore", "Bruno", "--cartelle", "1"}
        << "l'opzione --venditore è data due volte";
}

void TestGameTool::eveningCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Result result = tool(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("s.tombola"))));
}

void TestGameTool::helpHasExamples_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("verifica") << "verifica";
    QTest::newRow("vincitori") << "vincitori";
    QTest::newRow("verbale") << "verbale";
    QTest::newRow("serata") << "serata";
}

void TestGameTool::helpHasExamples()
{
    QFETCH(QString, command);
    // Per-command help exits 0 and shows examples that begin with the command itself.
    const Result result = tool({command, QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains(QStringLiteral("esempi:\n  numerella-tool ") + command));
    const Result overall = tool({QStringLiteral("--help")});
    // The general help lists each command indented by two spaces and followed by a space.
    QVERIFY(overall.out.contains(QStringLiteral("  ") + command + QStringLiteral(" ")));
    const Result asked = tool({QStringLiteral("help"), command});
    QCOMPARE(asked.exitCode, 0);
    // help COMMAND must print exactly what COMMAND --help prints.
    QCOMPARE(asked.out, result.out);
}

// Provides a QCoreApplication without a GUI, which QProcess and the SQL driver use.
QTEST_GUILESS_MAIN(TestGameTool)

#include "tst_gametool.moc"
