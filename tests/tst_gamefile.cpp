#include "game/evening.h"
#include "game/gamefile.h"
#include "game/session.h"
#include "game/storecards.h"
#include "game/verbaledata.h"
#include "gamefixtures.h"
#include "testfiles.h"
#include "base/failure.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace game;

namespace {

const QDateTime nine()
{
    return QDateTime(QDate(2026, 12, 12), QTime(21, 0));
}

// Runs statements on a file as any SQLite program could, triggers and all.
bool editFile(const QString &path, const QStringList &statements)
{
    static int edits = 0;
    const QString name = QStringLiteral("edit-%1").arg(++edits);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &sql : statements) {
            if (!query.exec(sql)) {
                qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString singleValue(const QString &path, const QString &sql)
{
    static int reads = 0;
    const QString name = QStringLiteral("read-%1").arg(++reads);
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toString();
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// A game file of the first format, written as the program wrote it then:
// a list of prizes, the numbers, an undo, a prize, a verification.
bool writeFirstFormat(const QString &path, const QString &store, const QString &sha)
{
    const QString time = QStringLiteral("2026-12-12T21:0%1:00.000");
    return editFile(path, {
        QStringLiteral("PRAGMA journal_mode = DELETE"),
        QStringLiteral("CREATE TABLE Partita (Chiave TEXT PRIMARY KEY, Valore TEXT)"),
        QStringLiteral("CREATE TABLE Estrazioni (Progressivo INTEGER PRIMARY KEY, Numero INTEGER NOT NULL UNIQUE, Ora TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE Annullati (Progressivo INTEGER, Numero INTEGER, Ora TEXT)"),
        QStringLiteral("CREATE TABLE Premi (Premio TEXT, Progressivo INTEGER, Numero INTEGER, Cartella INTEGER, Riga INTEGER, NumeroFinale INTEGER, EstrazioneFinale INTEGER)"),
        QStringLiteral("CREATE TABLE Verifiche (Ora TEXT, Cartella INTEGER, Premio TEXT, Valida INTEGER, Esito TEXT)"),
        QStringLiteral("INSERT INTO Partita VALUES ('formato', '1'), ('archivio', '%1'), ('sha256', '%2'), "
                       "('cartelle', 'tutte'), ('serie', 'A'), ('premi', 'ambo, terno'), "
                       "('inizio', '2026-12-12T21:00:00.000'), ('seiblocchi', '0'), ('conclusa', '0'), "
                       "('luogo', 'Oratorio'), ('note', '')").arg(store, sha),
        QStringLiteral("INSERT INTO Estrazioni VALUES (1, 9, '%1'), (2, 26, '%2')").arg(time.arg(1), time.arg(2)),
        QStringLiteral("INSERT INTO Premi VALUES ('ambo', 2, 26, 8, 2, 26, 2), ('ambo', 2, 26, 9, 2, 26, 2)"),
        // Checked at 21:03 with two numbers; 41 drawn and taken back at 21:05.
        QStringLiteral("INSERT INTO Verifiche VALUES ('%1', 8, 'ambo', 1, 'Ambo valido sulla seconda riga')").arg(time.arg(3)),
        QStringLiteral("INSERT INTO Annullati VALUES (3, 41, '%1')").arg(time.arg(5)),
    });
}

} // namespace

class TestGameFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writtenAheadInALog();
    void syncedBeforeEachCallReturns();
    void copyOfTheOpenFileIsWhole();
    void eveningWrittenFromTwoPlaces();
    void gameWrittenFromTwoPlaces();
    void fullDiskSaidWithTheFile();
    void fileReplacedWhileOpen_data();
    void fileReplacedWhileOpen();
    void readingWritesNothing_data();
    void readingWritesNothing();
    void firstFormatStillReadsAndResumes();
    void tamperedFilesRefused_data();
    void tamperedFilesRefused();
    void fuzzedFilesNeverCrashNorPrint();
    void storesThatWouldHang_data();
    void storesThatWouldHang();
    void storeFoundBesideTheGame();
    void hostilePathsEndInTime_data();
    void hostilePathsEndInTime();
    void unfinishedGamesSkipSpecialFiles();
    void failingSyncKeepsTheNumberOut_data();
    void failingSyncKeepsTheNumberOut();
    void failedStartLeavesNothing_data();
    void failedStartLeavesNothing();
    void notOursInItalian_data();
    void notOursInItalian();
    void emptyNameRefused();
    void bundleGivenTwiceRefused();

private:
    // A game of a few numbers, an award, a verification and an undo, closed.
    QString playedGame(const QString &name = QStringLiteral("partita.tombola"));

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_store;
};

void TestGameFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    QVERIFY(writeFixtureStore(m_store, fixtureCards()));
}

QString TestGameFile::playedGame(const QString &name)
{
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(QStringLiteral("ambo spareggio, 2 terno, cinquina"));
    setup.started = nine();
    const QString path = m_folder->filePath(name);
    std::unique_ptr<Session> session = Session::start(setup, path);
    const QList<int> numbers = {9, 26, 41, 2, 12};
    for (qsizetype i = 0; i < numbers.size(); ++i)
        session->add(numbers.at(i), nine().addSecs(60 * (i + 1)), [](const TieBreakRequest &request) {
            QList<int> drawn;
            for (qsizetype i = 0; i < request.cards.size(); ++i)
                drawn.append(int(90 - i));
            return drawn;
        });
    session->verify(8, Prize::Ambo, nine().addSecs(400));
    session->undo(nine().addSecs(420));
    session->setPlaceAndNotes(QStringLiteral("Oratorio"), QStringLiteral("Serata di prova"));
    return path;
}

void TestGameFile::writtenAheadInALog()
{
    const QString path = playedGame();
    // Bytes 18 and 19 of the header say 2 for a file kept with a write-ahead log.
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.size() > 100);
    QCOMPARE(int(bytes.at(18)), 2);
    QCOMPARE(int(bytes.at(19)), 2);
    // Closed cleanly, the log is back in the file and gone.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
}

void TestGameFile::syncedBeforeEachCallReturns()
{
    // A child starts a game, draws numbers and records a sale, with every
    // fsync and fdatasync noted in a log; after each call returns it notes
    // the call itself. Each call must have made the log (or, for the
    // creation, the file and its folder) durable before it returned.
    const QString log = m_folder->filePath(QStringLiteral("sincronie.txt"));
    const QString gamePath = m_folder->filePath(QStringLiteral("partita.tombola"));
    const QString eveningPath = m_folder->filePath(QStringLiteral("serata.tombola"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NUMERELLA_SYNCWATCH));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
    environment.insert(QStringLiteral("NUMERELLA_SYNC_LOG"), log);
    environment.insert(QStringLiteral("NUMERELLA_SYNC_CHILD_STORE"), m_store);
    environment.insert(QStringLiteral("NUMERELLA_SYNC_CHILD_GAME"), gamePath);
    environment.insert(QStringLiteral("NUMERELLA_SYNC_CHILD_EVENING"), eveningPath);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList synced;
    int calls = 0;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("fatto "))) {
            synced.append(line.section(u' ', 1));
            continue;
        }
        ++calls;
        const QString call = line.section(u' ', 1);
        const QString target = call.startsWith(QLatin1String("vendita")) ? eveningPath : gamePath;
        if (call == u"inizio" || call == u"serata") {
            QVERIFY2(synced.contains(QFileInfo(target).absolutePath()), qPrintable(call + u'\n' + synced.join(u'\n')));
        } else {
            QVERIFY2(synced.contains(target + QStringLiteral("-wal")), qPrintable(call + u'\n' + synced.join(u'\n')));
        }
        synced.clear();
    }
    QCOMPARE(calls, 10);
}

// The console keeps the game file open all night; the file alone, copied
// meanwhile without its log, holds every number and award so far.
void TestGameFile::copyOfTheOpenFileIsWhole()
{
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(QStringLiteral("ambo, terno"));
    std::unique_ptr<Session> session = Session::start(setup, m_folder->filePath(QStringLiteral("partita.tombola")));
    QTemporaryDir stick;
    const QString copied = stick.filePath(QStringLiteral("partita.tombola"));
    for (int number : {9, 26, 41}) {
        session->add(number);
        QFile::remove(copied);
        QVERIFY(QFile::copy(session->file().path(), copied));
        const GameFile copy = GameFile::open(copied);
        QCOMPARE(copy.numbers().size(), session->game().draw().count());
        QCOMPARE(copy.awards(), session->game().awards());
    }
    QCOMPARE(session->game().awards().size(), 2);
    session->undo();
    QFile::remove(copied);
    QVERIFY(QFile::copy(session->file().path(), copied));
    QCOMPARE(GameFile::open(copied).undos().size(), 1);
}

// The evening's window and numerella-tool (or two windows) on one evening
// file: a sale, a close or a game start is never judged against a register
// or a game count read before the other wrote, and never fails with the
// database's own words.
void TestGameFile::eveningWrittenFromTwoPlaces()
{
    EveningSetup setup;
    setup.cardPriceCents = 200;
    setup.storePath = m_store;
    setup.printed = CardSet::fromText(QStringLiteral("7-9"));
    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    Evening::create(path, setup);
    const std::unique_ptr<Evening> window = Evening::open(path);
    const std::unique_ptr<Evening> tool = Evening::open(path);
    const auto refusal = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const Failure &failure) {
            return failure.message();
        }
        return QString();
    };
    const QString changed = QStringLiteral("è stato cambiato da un altro programma");

    tool->sell(QStringLiteral("Bruno"), {7, 7});
    QVERIFY(refusal([&] { window->sell(QStringLiteral("Anna"), {7, 8}); }).contains(changed));
    QCOMPARE(refusal([&] { window->sell(QStringLiteral("Anna"), {7, 8}); }), QStringLiteral("La cartella 7 è già venduta"));
    QCOMPARE(window->sell(QStringLiteral("Anna"), {8, 8}).id, 2);
    QVERIFY(refusal([&] { tool->closeSales(); }).contains(changed));
    tool->closeSales();
    QVERIFY(refusal([&] { window->sell(QStringLiteral("Anna"), {9, 9}); }).contains(changed));
    QCOMPARE(refusal([&] { window->sell(QStringLiteral("Anna"), {9, 9}); }),
             QStringLiteral("Le vendite sono chiuse: non si vendono più cartelle"));
    const GameFile reread = GameFile::open(path);
    QCOMPARE(reread.sales().size(), 2);
    QCOMPARE(reread.sales().at(0).seller, QStringLiteral("Bruno"));
    QCOMPARE(reread.sales().at(1).range, (CardRange{8, 8}));

    // A game started from elsewhere after this file was opened.
    GameFile stale = GameFile::open(path, GameFile::Access::ReadWrite);
    const GameSetup gameSetup = Evening::open(path)->gameSetup(Plan::fromText(QStringLiteral("ambo")), false, nine());
    const std::unique_ptr<Session> first = Session::startInEvening(path, Plan::fromText(QStringLiteral("ambo")));
    QCOMPARE(first->game().setup().number, 1);
    QVERIFY(refusal([&] { stale.addGame(gameSetup); }).contains(QStringLiteral("è stata cambiata da un altro programma")));
    QCOMPARE(GameFile::open(path).gameCount(), 1);
}

// The file opened on a disk with no room left even for the log's index
// beside it: the disk is named as full, with the file, and nothing is lost.
void TestGameFile::fullDiskSaidWithTheFile()
{
    const QString folder = m_folder->filePath(QStringLiteral("chiavetta"));
    QVERIFY(QDir().mkdir(folder));
    if (::geteuid() != 0
        || QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=256k", "tmpfs", folder}) != 0)
        QSKIP("a small file system needs a tmpfs mount, which this machine refuses");
    const auto unmount = qScopeGuard([&folder] { QProcess::execute(QStringLiteral("umount"), {folder}); });
    const QString path = folder + QStringLiteral("/partita.tombola");
    QVERIFY(QFile::copy(playedGame(), path));
    {
        QFile filler(folder + QStringLiteral("/riempitivo"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QString message;
    try {
        GameFile::open(path, GameFile::Access::ReadWrite);
    } catch (const Failure &failure) {
        message = failure.message();
    }
    QCOMPARE(message, QStringLiteral("Errore nel file della partita %1: il disco è pieno: liberate spazio o scegliete "
                                     "un'altra cartella").arg(path));
    QVERIFY(QFile::remove(folder + QStringLiteral("/riempitivo")));
    QCOMPARE(GameFile::open(path).numbers().size(), 4);
}

void TestGameFile::fileReplacedWhileOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("renamed") << "renamed";
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("an older copy put in its place") << "replaced";
}

// The console keeps the game file open for the night; a number drawn after
// the file was moved, deleted or overwritten by a copy is refused in words,
// never written where no one will find it.
void TestGameFile::fileReplacedWhileOpen()
{
    QFETCH(QString, how);
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(QStringLiteral("ambo"));
    const QString path = m_folder->filePath(QStringLiteral("partita.tombola"));
    std::unique_ptr<Session> session = Session::start(setup, path);
    session->add(9);
    const QString older = m_folder->filePath(QStringLiteral("copia.tombola"));
    QVERIFY(QFile::copy(path, older));
    session->add(26);
    if (how == u"renamed") {
        QVERIFY(QFile::rename(path, m_folder->filePath(QStringLiteral("altrove.tombola"))));
    } else if (how == u"deleted") {
        QVERIFY(QFile::remove(path));
    } else {
        QVERIFY(::rename(QFile::encodeName(older).constData(), QFile::encodeName(path).constData()) == 0);
    }
    const QByteArray before = fileBytes(path);
    QString message;
    try {
        session->add(41);
    } catch (const Failure &failure) {
        message = failure.message();
    }
    QCOMPARE(message, QStringLiteral("Il file della partita %1 è stato spostato, cancellato o sostituito mentre era "
                                     "aperto qui: nulla è stato registrato. Rimettete il file al suo posto, o riapritelo")
                          .arg(path));
    QCOMPARE(session->game().draw().count(), 2);
    QCOMPARE(fileBytes(path), before);
}

// Two consoles resumed on one game (or a console and numerella-tool): the
// one that did not draw last refuses its number, undo, verdict and close in
// words, and the file stays whole. An undo from the stale one once removed
// a number that was no longer the last, and the game could not be opened.
void TestGameFile::gameWrittenFromTwoPlaces()
{
    GameSetup setup;
    setup.storePath = m_store;
    setup.plan = Plan::fromText(QStringLiteral("ambo, tombola"));
    const QString path = m_folder->filePath(QStringLiteral("partita.tombola"));
    Session::start(setup, path)->add(9);
    const std::unique_ptr<Session> first = Session::resume(path);
    const std::unique_ptr<Session> second = Session::resume(path);
    QVERIFY(!first->add(26).awards.isEmpty());
    const auto refusal = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const Failure &failure) {
            return failure.message();
        }
        return QString();
    };
    const QString changed = QStringLiteral("La partita nel file %1 è stata cambiata da un altro programma (un'altra "
                                           "console o numerella-tool) mentre era aperta qui: nulla è stato registrato. "
                                           "Chiudete la partita e riapritela").arg(path);
    QCOMPARE(refusal([&] { second->add(41); }), changed);
    QCOMPARE(second->game().draw().count(), 1);
    QCOMPARE(refusal([&] { second->verify(8, Prize::Ambo); }), changed);
    QCOMPARE(refusal([&] { second->undo(); }), changed);
    QCOMPARE(refusal([&] { second->conclude(); }), changed);

    first->verify(8, Prize::Ambo);
    first->undo();
    const GameFile file = GameFile::open(path);
    QCOMPARE(file.numbers().size(), 1);
    QCOMPARE(file.undos().size(), 1);
    QCOMPARE(file.verifications().size(), 1);
    QVERIFY(!file.isConcluded());
    const std::unique_ptr<Session> again = Session::resume(path);
    again->add(41);
    QCOMPARE(again->game().draw().count(), 2);
}

void TestGameFile::readingWritesNothing_data()
{
    QTest::addColumn<bool>("writerOpen");
    QTest::newRow("file at rest") << false;
    QTest::newRow("while the console plays") << true;
}

void TestGameFile::readingWritesNothing()
{
    QFETCH(bool, writerOpen);
    const QString path = playedGame();
    std::unique_ptr<Session> playing;
    if (writerOpen) {
        playing = Session::resume(path);
        playing->add(5, nine().addSecs(500));
    }
    const QByteArray before = fileBytes(path);
    const QStringList entries = folderEntries(m_folder->path());
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();

    const std::unique_ptr<Session> read = Session::read(path);
    const VerbaleData data = verbaleData(*read);
    QCOMPARE(data.numbers.size(), writerOpen ? 5 : 4);
    QCOMPARE(data.place, QStringLiteral("Oratorio"));
    const GameFile again = GameFile::open(path);
    QCOMPARE(again.numbers().size(), writerOpen ? 5 : 4);

    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QCOMPARE(folderEntries(m_folder->path()), entries);
}

void TestGameFile::firstFormatStillReadsAndResumes()
{
    const QString path = m_folder->filePath(QStringLiteral("vecchia.tombola"));
    QVERIFY(writeFirstFormat(path, m_store, storecards::fileSha256(m_store)));
    // Put in WAL mode by some other program: reading must leave even that as it is.
    QVERIFY(editFile(path, {QStringLiteral("PRAGMA journal_mode = WAL")}));
    const QByteArray before = fileBytes(path);
    QCOMPARE(int(before.at(18)), 2);

    {
        const std::unique_ptr<Session> read = Session::read(path);
        QCOMPARE(read->file().format(), 1);
        const VerbaleData data = verbaleData(*read);
        QCOMPARE(data.numbers.size(), 2);
        QCOMPARE(data.awards.size(), 1);
        QCOMPARE(data.awards.first().winners.size(), 2);
        QCOMPARE(data.undone.size(), 1);
        QVERIFY(!data.undone.first().drawn.isValid());
        // The first format does not say how many numbers a check saw: the
        // undo after it may have taken one of them, so its verdict is void.
        QCOMPARE(data.verifications.size(), 1);
        QVERIFY(data.verifications.first().voided);
        QCOMPARE(data.place, QStringLiteral("Oratorio"));
    }
    QCOMPARE(fileBytes(path), before);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));

    // Resumed, it is rewritten in the current format and plays on.
    {
        std::unique_ptr<Session> resumed = Session::resume(path);
        QCOMPARE(resumed->file().format(), 2);
        QCOMPARE(resumed->game().awards().size(), 1);
        QCOMPARE(resumed->add(41).awards.size(), 1);
    }
    const std::unique_ptr<Session> reread = Session::read(path);
    QCOMPARE(reread->file().format(), 2);
    QCOMPARE(reread->game().draw().count(), 3);
    QCOMPARE(reread->file().undos().size(), 1);
    QCOMPARE(reread->file().verifications().size(), 1);
    QCOMPARE(reread->file().place(), QStringLiteral("Oratorio"));
}

void TestGameFile::tamperedFilesRefused_data()
{
    QTest::addColumn<QStringList>("edits");

    QTest::newRow("number past 32 bits") << QStringList{"UPDATE Estrazioni SET Numero = 4294967308 WHERE Progressivo = 1"};
    QTest::newRow("number as a real") << QStringList{"UPDATE Estrazioni SET Numero = 12.7 WHERE Progressivo = 1"};
    QTest::newRow("number as a padded text") << QStringList{"UPDATE Estrazioni SET Numero = ' 12 ' WHERE Progressivo = 1"};
    QTest::newRow("number 91") << QStringList{"UPDATE Estrazioni SET Numero = 91 WHERE Progressivo = 1"};
    QTest::newRow("a gap in the numbers") << QStringList{"UPDATE Estrazioni SET Progressivo = 7 WHERE Progressivo = 2"};
    QTest::newRow("time that is no time") << QStringList{"UPDATE Estrazioni SET Ora = 'ieri' WHERE Progressivo = 1"};
    QTest::newRow("another winner") << QStringList{"UPDATE Premi SET Cartella = 7 WHERE Cartella = 8"};
    QTest::newRow("card number as a word") << QStringList{"UPDATE Premi SET Cartella = 'otto' WHERE Cartella = 8"};
    QTest::newRow("tie-break changed") << QStringList{"UPDATE Spareggi SET Numero = 1 WHERE Numero = 90"};
    QTest::newRow("unknown prize") << QStringList{"UPDATE Piano SET Premio = 'bingo' WHERE Linea = 0"};
    QTest::newRow("unknown key") << QStringList{"INSERT INTO Partite VALUES (1, 'extra', 'x')"};
    QTest::newRow("missing key") << QStringList{"DELETE FROM Partite WHERE Chiave = 'serie'"};
    QTest::newRow("fingerprint that is none") << QStringList{"UPDATE Partite SET Valore = 'abc' WHERE Chiave = 'sha256'"};
    QTest::newRow("a second game") << QStringList{"INSERT INTO Partite SELECT 2, Chiave, Valore FROM Partite"};
    QTest::newRow("extra table") << QStringList{"CREATE TABLE Altro (x)"};
    QTest::newRow("extra index") << QStringList{"CREATE INDEX Indice ON Verifiche (Cartella)"};
    QTest::newRow("trigger that changes a number")
        << QStringList{"CREATE TRIGGER Cambia AFTER INSERT ON Estrazioni BEGIN "
                       "UPDATE Estrazioni SET Numero = 50 WHERE Progressivo = new.Progressivo; END"};
    QTest::newRow("view in place of a table")
        << QStringList{"DROP TABLE Verifiche",
                       "CREATE VIEW Verifiche AS SELECT 1 AS Partita, '' AS Ora, 0 AS Estratti, 1 AS Cartella, "
                       "'ambo' AS Premio, 1 AS Valida, 'Ambo valido' AS Esito"};
    QTest::newRow("recursive view without end")
        << QStringList{"DROP TABLE Annullati",
                       "CREATE VIEW Annullati AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                       "SELECT 1 AS Partita, x AS Progressivo, 5 AS Numero, '' AS OraEstrazione, '' AS Ora FROM r"};
}

void TestGameFile::tamperedFilesRefused()
{
    QFETCH(QStringList, edits);
    const QString path = playedGame();
    const QByteArray played = fileBytes(path);
    QVERIFY(editFile(path, edits));
    const QByteArray before = fileBytes(path);
    QVERIFY(before != played);
    const QStringList entries = folderEntries(m_folder->path());
    for (const bool resume : {false, true}) {
        try {
            const std::unique_ptr<Session> session = resume ? Session::resume(path) : Session::read(path);
            QFAIL("a file changed outside the program was used");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(QDir::toNativeSeparators(path)), qPrintable(failure.message()));
        }
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(folderEntries(m_folder->path()), entries);
    }
}

void TestGameFile::fuzzedFilesNeverCrashNorPrint()
{
    // Bit flips, cuts and garbage at the end of a real game file: each copy
    // is refused or read whole; none crashes, hangs past the test's limit or
    // changes; a copy read is one SQLite finds whole, never a damaged one.
    const QByteArray original = fileBytes(playedGame());
    QRandomGenerator random(2026);
    int refused = 0;
    int read = 0;
    constexpr int copies = 240;
    for (int i = 0; i < copies; ++i) {
        QByteArray bytes = original;
        switch (i % 4) {
        case 0:
        case 1:
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                bytes[random.bounded(int(bytes.size()))] ^= char(1 << random.bounded(8));
            break;
        case 2:
            bytes.truncate(random.bounded(int(bytes.size())));
            break;
        case 3:
            bytes.append(QByteArray(1 + random.bounded(9000), char(random.bounded(256))));
            break;
        }
        const QString path = m_folder->filePath(QStringLiteral("copia-%1.tombola").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        try {
            const std::unique_ptr<Session> session = Session::read(path, 0, m_store);
            const VerbaleData data = verbaleData(*session);
            QCOMPARE(singleValue(path, QStringLiteral("PRAGMA quick_check")), QStringLiteral("ok"));
            QVERIFY(!data.numbers.isEmpty());
            ++read;
        } catch (const Failure &) {
            ++refused;
        }
        QCOMPARE(fileBytes(path), bytes);
        QFile::remove(path);
    }
    qInfo("%d copies: %d refused, %d read whole", copies, refused, read);
    QCOMPARE(refused + read, copies);
    QVERIFY(refused > copies / 4);
}

void TestGameFile::storesThatWouldHang_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe in the store's place") << "pipe";
    QTest::newRow("endless device given") << "device";
    QTest::newRow("20 GB file in the store's place") << "huge";
    QTest::newRow("folder in the store's place") << "folder";
}

void TestGameFile::storesThatWouldHang()
{
    QFETCH(QString, kind);
    const QString path = playedGame();
    QString given;
    QVERIFY(QFile::remove(m_store));
    if (kind == u"pipe") {
        QVERIFY(::mkfifo(QFile::encodeName(m_store).constData(), 0600) == 0);
    } else if (kind == u"device") {
        given = QStringLiteral("/dev/zero");
    } else if (kind == u"huge") {
        QFile huge(m_store);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(20) << 30));
    } else {
        QVERIFY(QDir().mkdir(m_store));
    }
    // The test's own time limit is what catches a hang.
    for (const bool resume : {false, true}) {
        try {
            const std::unique_ptr<Session> session = resume ? Session::resume(path, 0, given) : Session::read(path, 0, given);
            QFAIL("a game was opened without its store");
        } catch (const Failure &failure) {
            QVERIFY2(!failure.message().isEmpty(), qPrintable(kind));
        }
    }
}

void TestGameFile::storeFoundBesideTheGame()
{
    // The game file and the store copied to a stick, the original gone.
    const QString path = playedGame();
    QTemporaryDir stick;
    const QString copiedGame = stick.filePath(QStringLiteral("partita.tombola"));
    QVERIFY(QFile::copy(path, copiedGame));
    QVERIFY(QFile::copy(m_store, stick.filePath(QStringLiteral("Data.prm"))));
    QVERIFY(QFile::remove(m_store));
    const std::unique_ptr<Session> beside = Session::read(copiedGame);
    QCOMPARE(beside->storePath(), stick.filePath(QStringLiteral("Data.prm")));
    QCOMPARE(beside->game().draw().count(), 4);

    // Elsewhere, it is named; a store of other cards is refused, speaking of the verbale.
    QTemporaryDir elsewhere;
    QVERIFY(QFile::rename(stick.filePath(QStringLiteral("Data.prm")), elsewhere.filePath(QStringLiteral("archivio.prm"))));
    QCOMPARE(Session::read(copiedGame, 0, elsewhere.filePath(QStringLiteral("archivio.prm")))->game().draw().count(), 4);
    QList<FixtureCard> other = fixtureCards();
    other[0].rows[0][0] = 3;
    QVERIFY(writeFixtureStore(stick.filePath(QStringLiteral("Data.prm")), other));
    try {
        Session::read(copiedGame);
        QFAIL("another store was taken for the game's");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("il verbale si fa solo con l'archivio con cui si è giocato")),
                 qPrintable(failure.message()));
    }
}

namespace {

struct Run
{
    bool finished = false;   // false: still running at the bound, killed
    int exitCode = -1;       // -1: ended by a signal
    QString out;
    QString err;
};

// A program run with a bound on its time: a path that makes an open() or a
// read wait for ever must end the run in a word, never hold it.
Run boundedRun(const QString &program, const QStringList &arguments, const QMap<QString, QString> &environment = {})
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto variable = environment.cbegin(); variable != environment.cend(); ++variable)
        variables.insert(variable.key(), variable.value());
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = true;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// This test's own program as a child that opens a game file as the console
// does (resume, or the list of unfinished games of a folder).
Run openInChild(const QString &how, const QString &path)
{
    return boundedRun(QCoreApplication::applicationFilePath(), {},
                      {{QStringLiteral("NUMERELLA_OPEN_CHILD"), how}, {QStringLiteral("NUMERELLA_OPEN_PATH"), path}});
}

} // namespace

void TestGameFile::hostilePathsEndInTime_data()
{
    QTest::addColumn<QString>("game");    // what the game file's path names
    QTest::addColumn<QString>("store");   // what the store path the game recorded names

    QTest::newRow("game file that is a pipe") << "pipe" << "store";
    QTest::newRow("game file that is an endless device") << "device" << "store";
    QTest::newRow("recorded store that is a pipe") << "game" << "pipe";
    QTest::newRow("recorded store that is an endless device") << "game" << "device";
    QTest::newRow("recorded store that is a 20 GB sparse file") << "game" << "huge";
}

// Resumed by the console or read for the verbale, a game file path or the
// store path it recorded that names a pipe nobody writes to, an endless
// device or a huge file ends in a refusal, in bounded time, never a hang.
void TestGameFile::hostilePathsEndInTime()
{
    QFETCH(QString, game);
    QFETCH(QString, store);
    QString path = playedGame();
    if (game == u"pipe") {
        path = m_folder->filePath(QStringLiteral("tubo.tombola"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (game == u"device") {
        path = QStringLiteral("/dev/zero");
    }
    if (store != u"store") {
        QString recorded = m_folder->filePath(QStringLiteral("archivio.prm"));
        if (store == u"pipe") {
            QVERIFY(::mkfifo(QFile::encodeName(recorded).constData(), 0600) == 0);
        } else if (store == u"device") {
            recorded = QStringLiteral("/dev/zero");
        } else {
            QFile huge(recorded);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(20) << 30));
        }
        // The game's own store is gone too: only the recorded path is left to try.
        QVERIFY(QFile::remove(m_store));
        QVERIFY(editFile(path, {QStringLiteral("UPDATE Partite SET Valore = '%1' WHERE Chiave = 'archivio'").arg(recorded)}));
    }

    const Run resumed = openInChild(QStringLiteral("resume"), path);
    QVERIFY2(resumed.finished, "resuming the game did not end in time");
    QCOMPARE(resumed.exitCode, 3);
    QVERIFY2(!resumed.err.trimmed().isEmpty(), qPrintable(resumed.err));

    const QString pdf = m_folder->filePath(QStringLiteral("verbale.pdf"));
    const Run verbale = boundedRun(QStringLiteral(NUMERELLA_TOOL), {QStringLiteral("verbale"), QStringLiteral("--partita"),
                                                                   path, QStringLiteral("--pdf"), pdf});
    QVERIFY2(verbale.finished, "the verbale did not end in time");
    QCOMPARE(verbale.exitCode, 1);
    QVERIFY2(verbale.err.startsWith(QStringLiteral("numerella-tool verbale: ")), qPrintable(verbale.err));
    QVERIFY(!QFileInfo::exists(pdf));
}

// The console offers to resume the unfinished games of its folder: a pipe,
// a link to an endless device or a folder named like a game file is passed
// over, in bounded time.
void TestGameFile::unfinishedGamesSkipSpecialFiles()
{
    const QString path = playedGame();
    QVERIFY(::mkfifo(QFile::encodeName(m_folder->filePath(QStringLiteral("partita-tubo.tombola"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_folder->filePath(QStringLiteral("partita-zero.tombola"))));
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("partita-cartella.tombola")));
    const Run listed = openInChild(QStringLiteral("unfinished"), m_folder->path());
    QVERIFY2(listed.finished, "listing the unfinished games did not end in time");
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out.split(u'\n', Qt::SkipEmptyParts), QStringList{path});
}

void TestGameFile::failingSyncKeepsTheNumberOut_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("awards");

    QTest::newRow("the disk comes back") << "goes on" << QList<int>{9, 26, 41} << 2;
    QTest::newRow("killed right after") << "killed" << QList<int>{9} << 0;
}

// A disk whose sync fails as a number is drawn: the number is refused with
// the disk's word, the game goes on without it, and the file holds exactly
// what the board showed, even when the program is killed at once.
void TestGameFile::failingSyncKeepsTheNumberOut()
{
    QFETCH(QString, then);
    const QString path = m_folder->filePath(QStringLiteral("partita.tombola"));
    const Run child = boundedRun(QCoreApplication::applicationFilePath(), {},
                                 {{QStringLiteral("NUMERELLA_OPEN_CHILD"), QStringLiteral("failing-sync")},
                                  {QStringLiteral("NUMERELLA_OPEN_PATH"), path},
                                  {QStringLiteral("NUMERELLA_SYNC_CHILD_STORE"), m_store},
                                  {QStringLiteral("NUMERELLA_SYNC_CHILD_THEN"), then},
                                  {QStringLiteral("LD_PRELOAD"), QStringLiteral(NUMERELLA_FAULT_SHIM)},
                                  {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0")}});
    QVERIFY2(child.finished, "the game did not end in time");
    QVERIFY2(child.exitCode == (then == u"killed" ? -1 : 0), qPrintable(child.err));
    QVERIFY2(child.out.contains(QStringLiteral("errore di scrittura sul disco: controllate il disco")), qPrintable(child.out));
    const std::unique_ptr<Session> resumed = Session::resume(path);
    QList<int> numbers;
    for (const DrawnNumber &drawn : resumed->file().numbers())
        numbers.append(drawn.number);
    QTEST(numbers, "numbers");
    // With 26 and 41 the ambo and the terno, each recorded once.
    QTEST(int(resumed->file().awards().size()), "awards");
}

void TestGameFile::failedStartLeavesNothing_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("says");

    QTest::newRow("missing folder") << "missing" << "non esiste: scegliete un'altra cartella";
    QTest::newRow("store's folder is a file") << "file" << "non esiste: scegliete un'altra cartella";
    QTest::newRow("full disk") << "full" << "il disco è pieno: liberate spazio o scegliete un'altra cartella";
    QTest::newRow("read-only disk") << "readonly" << "scegliete un'altra cartella";
}

void TestGameFile::failedStartLeavesNothing()
{
    QFETCH(QString, place);
    QString folder = m_folder->filePath(QStringLiteral("disco"));
    QVERIFY(QDir().mkdir(folder));
    bool mounted = false;
    if (place == u"full" || place == u"readonly") {
        // A small disk of our own: a tmpfs, where the test may mount one.
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted)
            QSKIP("a small tmpfs cannot be mounted here (needs root)");
        if (place == u"full") {
            QFile filler(folder + QStringLiteral("/riempitivo"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            // Room for a name and a page, not for a game.
            QVERIFY(QFile::resize(filler.fileName(), filler.size() - 8192));
        } else {
            QVERIFY(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        }
    } else if (place == u"missing") {
        folder += QStringLiteral("/non-esiste");
    } else {
        folder = m_store;
    }
    const QStringList before = mounted ? folderEntries(folder) : QStringList();
    GameSetup setup;
    setup.storePath = m_store;
    try {
        Session::start(setup, folder + QStringLiteral("/partita.tombola"));
        QFAIL("a game started where it cannot be written");
    } catch (const Failure &failure) {
        QFETCH(QString, says);
        QVERIFY2(failure.message().contains(says), qPrintable(failure.message()));
        static const QRegularExpression english(QStringLiteral("\\b(database|disk|unable|full|file is)\\b"));
        QVERIFY2(!english.match(failure.message()).hasMatch(), qPrintable(failure.message()));
    }
    if (mounted) {
        QCOMPARE(folderEntries(folder), before);
        QVERIFY(::umount(QFile::encodeName(folder).constData()) == 0);
    }
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/partita.tombola")));
}

void TestGameFile::notOursInItalian_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");

    QTest::newRow("text") << QByteArray("Tombola di Natale\n") << "non è un file di partita di Numerella";
    QTest::newRow("empty") << QByteArray() << "non è un file di partita di Numerella";
    QTest::newRow("a header and nothing") << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0')
                                         << "non è un file di partita di Numerella";
}

void TestGameFile::notOursInItalian()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_folder->filePath(QStringLiteral("strano.tombola"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    for (const GameFile::Access access : {GameFile::Access::ReadOnly, GameFile::Access::ReadWrite}) {
        try {
            GameFile::open(path, access);
            QFAIL("a file not ours was opened");
        } catch (const Failure &failure) {
            QTEST(failure.message().section(QStringLiteral(" "), 1), "says");
        }
        QCOMPARE(fileBytes(path), bytes);
    }
}

// An empty file name (a script's unset variable) is said as such, never
// taken for the working folder.
void TestGameFile::emptyNameRefused()
{
    EveningSetup setup;
    setup.cardPriceCents = 200;
    setup.storePath = m_store;
    setup.printed = CardSet::fromText(QStringLiteral("7-9"));
    for (const std::function<void()> &work : std::initializer_list<std::function<void()>>{
             [&setup] { Evening::create(QString(), setup); },
             [] { GameFile::open(QString()); },
             [] { GameFile::open(QString(), GameFile::Access::ReadWrite); }}) {
        QString message;
        try {
            work();
        } catch (const Failure &failure) {
            message = failure.message();
        }
        QCOMPARE(message, QStringLiteral("Manca il nome del file della partita"));
    }
}

// Two prices for one number of cards together (a typing slip in "3=5,00;
// 3=4,00") are refused before any file is made, in words.
void TestGameFile::bundleGivenTwiceRefused()
{
    EveningSetup setup;
    setup.cardPriceCents = 200;
    setup.storePath = m_store;
    setup.printed = CardSet::fromText(QStringLiteral("7-9"));
    setup.bundles = {{3, 500}, {6, 900}, {3, 400}};
    const QStringList before = folderEntries(m_folder->path());
    QString message;
    try {
        Evening::create(m_folder->filePath(QStringLiteral("serata.tombola")), setup);
    } catch (const Failure &failure) {
        message = failure.message();
    }
    QCOMPARE(message, QStringLiteral("Il prezzo per 3 cartelle insieme è dato due volte: datene uno solo"));
    QCOMPARE(folderEntries(m_folder->path()), before);
}

int main(int argc, char *argv[])
{
    // The child of the bounded opens: resumes a game as the console does, or
    // lists a folder's unfinished games; a refusal's text on stderr, exit 3.
    const QByteArray openChild = qgetenv("NUMERELLA_OPEN_CHILD");
    if (!openChild.isEmpty()) {
        QGuiApplication application(argc, argv);
        const QString path = QString::fromLocal8Bit(qgetenv("NUMERELLA_OPEN_PATH"));
        try {
            if (openChild == "unfinished") {
                for (const QString &game : GameFile::unfinishedGames(path))
                    std::printf("%s\n", qPrintable(game));
            } else if (openChild == "failing-sync") {
                // Loaded with the fault shim: the disk fails to sync from the
                // second number on, then comes back.
                GameSetup setup;
                setup.storePath = QString::fromLocal8Bit(qgetenv("NUMERELLA_SYNC_CHILD_STORE"));
                setup.plan = Plan::fromText(QStringLiteral("ambo, terno"));
                std::unique_ptr<Session> session = Session::start(setup, path);
                session->add(9);
                qputenv("NUMERELLA_FAULT", "fsync");
                try {
                    session->add(26);
                    std::fprintf(stderr, "a number was kept that the disk did not hold\n");
                    return 1;
                } catch (const Failure &failure) {
                    std::printf("%s\n", failure.what());
                }
                if (session->game().draw().count() != 1 || !session->game().awards().isEmpty()) {
                    std::fprintf(stderr, "the game kept the refused number\n");
                    return 1;
                }
                qunsetenv("NUMERELLA_FAULT");
                // A kill leaves the log as it is, with no checkpoint at the close.
                if (qgetenv("NUMERELLA_SYNC_CHILD_THEN") == "killed") {
                    std::fflush(stdout);
                    ::raise(SIGKILL);
                }
                session->add(26);
                session->add(41);
            } else {
                Session::resume(path);
            }
        } catch (const Failure &failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            return 3;
        }
        return 0;
    }

    // The child of syncedBeforeEachCallReturns: notes each call once it returned.
    const QByteArray childGame = qgetenv("NUMERELLA_SYNC_CHILD_GAME");
    if (!childGame.isEmpty()) {
        QGuiApplication application(argc, argv);
        const auto done = [](const QString &what) {
            QFile log(QString::fromLocal8Bit(qgetenv("NUMERELLA_SYNC_LOG")));
            if (log.open(QIODevice::Append))
                log.write("fatto " + what.toUtf8() + '\n');
        };
        try {
            GameSetup setup;
            setup.storePath = QString::fromLocal8Bit(qgetenv("NUMERELLA_SYNC_CHILD_STORE"));
            setup.plan = Plan::fromText(QStringLiteral("ambo, terno, cinquina"));
            std::unique_ptr<Session> session = Session::start(setup, QString::fromLocal8Bit(childGame));
            done(QStringLiteral("inizio"));
            for (int number : {9, 26, 41, 65, 80}) {
                session->add(number);
                done(QStringLiteral("numero %1").arg(number));
            }
            session->undo();
            done(QStringLiteral("annullo"));
            EveningSetup evening;
            evening.storePath = setup.storePath;
            evening.printed = CardSet::fromText(QStringLiteral("7-9"));
            evening.cardPriceCents = 200;
            std::unique_ptr<Evening> created = Evening::create(QString::fromLocal8Bit(qgetenv("NUMERELLA_SYNC_CHILD_EVENING")), evening);
            done(QStringLiteral("serata"));
            created->sell(QStringLiteral("Anna"), {7, 8});
            done(QStringLiteral("vendita 7-8"));
            created->giveBack(QStringLiteral("Anna"), {8, 8});
            done(QStringLiteral("vendita resa"));
        } catch (const Failure &failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            return 1;
        }
        return 0;
    }
    QGuiApplication application(argc, argv);
    TestGameFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gamefile.moc"
