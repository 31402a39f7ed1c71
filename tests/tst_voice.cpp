/*
 * Checks the program's Italian voice for the numbers 1 to 90, from number words, call texts and
 * smorfia lists through the phrase queue, speech synthesis, WAV output, the numerella-tool
 * annuncia command and the Caller object. Helpers in the anonymous namespace measure loudness,
 * catch Failure messages, run the tool as a child process and read its WAV files back. The
 * organiser's lists are shared state on disk: initTestCase points XDG_CONFIG_HOME at a temporary
 * folder, which child processes inherit, and init deletes both list files before every test.
 * Because of that, tests can rely on a list file being absent at their start.
 */
#include "base/failure.h"
#include "gamefixtures.h"
#include "testfiles.h"
#include "voice/caller.h"
#include "voice/numberwords.h"
#include "voice/phrasequeue.h"
#include "voice/smorfia.h"
#include "voice/speech.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

#include <sys/stat.h>

using namespace voice;

// Registering the type lets QList<Phrase> serve as a QTest data column, since addColumn and QFETCH
// need a known metatype.
Q_DECLARE_METATYPE(QList<voice::Phrase>)

namespace {

// The loudness of the sound as the root mean square of its samples, in
// sample units (full scale 32767).
double rms(const Pcm &pcm)
{
    // Each frame is read as one signed 16-bit sample, so the sum runs over exactly frames()
    // samples.
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.samples.constData());
    double sum = 0;
    for (qint64 i = 0; i < pcm.frames(); ++i)
        sum += double(samples[i]) * samples[i];
    // An empty sound gives 0 instead of dividing by zero. For samples 1000 and -1000 the sum is
    // 2,000,000, half of it is 1,000,000, and the root is 1000.
    return pcm.frames() ? std::sqrt(sum / double(pcm.frames())) : 0.0;
}

// Returns an empty string when the job finishes without throwing, so a check that the message
// contains some text fails both on a missing throw and on a wrong message. Exceptions other than
// Failure pass through.
QString failureOf(const std::function<void()> &job)
{
    try {
        job();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return {};
}

struct ToolRun
{
    // Stays -1 when the child does not finish within the wait or does not exit normally, so no
    // expected exit code of 0, 1 or 2 can match it by chance.
    int exitCode = -1;
    QString err;
};

// numerella-tool annuncia, in the folder given, with the organiser's lists
// in the test's configuration folder.
ToolRun runAnnuncia(const QString &folder, const QStringList &arguments, const QByteArray &espeakData = {})
{
    // Without a changed environment the child inherits the test's own one, including the
    // XDG_CONFIG_HOME set in initTestCase. That is how the tool finds the test's lists.
    QProcess process;
    process.setWorkingDirectory(folder);
    // The espeak-ng data path is overridden only when the caller passes one, as the no-voice row
    // of annunciaRefuses does.
    if (!espeakData.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ESPEAK_DATA_PATH"), QString::fromLocal8Bit(espeakData));
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(NUMERELLA_TOOL), QStringList{QStringLiteral("annuncia")} + arguments);
    ToolRun run;
    // A crash leaves exitCode at -1. Standard error is still collected either way, so failures can
    // print what the tool said.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A WAV as numerella-tool writes it, read back: 16-bit mono PCM after the
// 44 bytes of its header.
Pcm readWav(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    Pcm pcm;
    // Any file that is too short or lacks these markers at their fixed offsets comes back as an
    // empty Pcm, whose zero length then fails the duration checks.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(36, 4) != "data")
        return pcm;
    // Offset 24 holds the sample rate and offset 40 the data length. For 8 data bytes the samples
    // are bytes 44 to 51.
    pcm.sampleRate = int(qFromLittleEndian<quint32>(bytes.constData() + 24));
    pcm.samples = bytes.mid(44, qFromLittleEndian<quint32>(bytes.constData() + 40));
    return pcm;
}

// Builds the queue entries that phraseQueue_data expects, so each row reads as a plain list.
Phrase callOf(int number)
{
    return {Phrase::Kind::Call, number};
}

Phrase withdrawnOf(int number)
{
    return {Phrase::Kind::Withdrawn, number};
}

} // namespace

// Each private slot is a QTest test function, and a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class TestVoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void numberWords_data();
    void numberWords();
    void numbersAreDistinctWords();
    void numberOutsideTheBoardIsRefused();
    void callTexts_data();
    void callTexts();

    void builtInListsAreWholeAndApart();
    void goodSmorfiaFiles_data();
    void goodSmorfiaFiles();
    void badSmorfiaFiles_data();
    void badSmorfiaFiles();
    void manyBadLinesAreCountedNotHidden();
    void organiserFileIsWrittenOnceAndThenRead();
    void damagedOrganiserFileIsRefusedByName();
    void organiserFileThatIsNoListIsRefusedAtOnce_data();
    void organiserFileThatIsNoListIsRefusedAtOnce();

    void phraseQueue_data();
    void phraseQueue();

    void speechIsItalianAndAudible();
    void smorfiaLengthensTheCall();
    void rateChangesTheLength();
    void wavHeaderDescribesTheSamples();

    void annunciaWritesTheCall_data();
    void annunciaWritesTheCall();
    void annunciaSaysTheOrganisersName();
    void annunciaRefuses_data();
    void annunciaRefuses();

    void callerWithoutDeviceSaysSoOnce();
    void callerSettingsStayInRange();

private:
    // Lives as long as the test object, so every test and every child tool run shares one
    // configuration folder that is deleted at the end.
    QTemporaryDir m_config;
};

// Runs once before any test. Setting the variable here, before the first call to smorfiaFilePath
// or to the tool, keeps all list reads and writes inside m_config.
void TestVoice::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Every test that reads the organiser's lists reads them here, never
    // from the home of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

// Each test starts as on a computer where the lists were never used.
void TestVoice::init()
{
    // QFile::remove clears a plain file or the FIFO left by an earlier test. rmdir clears the
    // empty folder that the folder row of organiserFileThatIsNoListIsRefusedAtOnce creates at the
    // list's path.
    for (const SmorfiaKind kind : {SmorfiaKind::Classic, SmorfiaKind::Family}) {
        QFile::remove(smorfiaFilePath(kind));
        QDir().rmdir(smorfiaFilePath(kind));
    }
}

void TestVoice::numberWords_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("words");
    // The rows cover the elided tens such as ventuno and ventotto, and the accented tré endings.
    const QList<std::pair<int, const char *>> rows = {
        {1, "uno"}, {3, "tre"}, {8, "otto"}, {10, "dieci"}, {11, "undici"}, {14, "quattordici"},
        {16, "sedici"}, {17, "diciassette"}, {18, "diciotto"}, {19, "diciannove"}, {20, "venti"},
        {21, "ventuno"}, {22, "ventidue"}, {23, "ventitré"}, {28, "ventotto"}, {29, "ventinove"},
        {30, "trenta"}, {31, "trentuno"}, {33, "trentatré"}, {38, "trentotto"}, {41, "quarantuno"},
        {47, "quarantasette"}, {48, "quarantotto"}, {53, "cinquantatré"}, {58, "cinquantotto"},
        {61, "sessantuno"}, {66, "sessantasei"}, {71, "settantuno"}, {77, "settantasette"},
        {78, "settantotto"}, {81, "ottantuno"}, {83, "ottantatré"}, {88, "ottantotto"},
        {89, "ottantanove"}, {90, "novanta"}};
    // Each row is named after its number, so a failure reports which number went wrong.
    for (const auto &[number, words] : rows)
        QTest::addRow("%d", number) << number << QString::fromUtf8(words);
}

void TestVoice::numberWords()
{
    QFETCH(int, number);
    QFETCH(QString, words);
    QCOMPARE(voice::numberWords(number), words);
}

// A rule that went wrong for one ten (a lost elision, a missing accent)
// would give two numbers the same words or a vowel clash the table misses.
void TestVoice::numbersAreDistinctWords()
{
    QSet<QString> seen;
    for (int number = 1; number <= 90; ++number) {
        const QString words = voice::numberWords(number);
        // Catches two numbers that produce the same words. The words themselves are printed on
        // failure.
        QVERIFY2(!seen.contains(words), qPrintable(words));
        seen.insert(words);
        // Numbers below 20 are skipped because their proper forms break these rules: 18 is
        // diciotto, which contains "io", and 3 is tre.
        if (number < 20)
            continue;
        // Each clash is a tens vowel left before a vowel-initial unit. A lost elision at 28 would
        // give ventiotto, which contains "io".
        for (const char *clash : {"ao", "au", "io", "iu"})
            QVERIFY2(!words.contains(QLatin1String(clash)), qPrintable(words));
        // From 20 on, a final tre must carry its accent, so ventitre without it fails here.
        QVERIFY2(!words.endsWith(QLatin1String("tre")), qPrintable(words));
    }
}

void TestVoice::numberOutsideTheBoardIsRefused()
{
    // Zero, one past the top and a negative number must each throw a Failure whose message names
    // the refused number.
    for (int number : {0, 91, -5})
        QVERIFY(failureOf([number] { voice::numberWords(number); }).contains(QString::number(number)));
}

void TestVoice::callTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A single digit gets only its capitalised word, while two-digit numbers are followed by their
    // digits spoken one by one. Both texts end in punctuation.
    QTest::newRow("one digit") << callText(7) << QStringLiteral("Sette!");
    QTest::newRow("two digits") << callText(47) << QStringLiteral("Quarantasette! Quattro, sette.");
    QTest::newRow("round ten") << callText(10) << QStringLiteral("Dieci! Uno, zero.");
    QTest::newRow("last number") << callText(90) << QStringLiteral("Novanta! Nove, zero.");
    // The smorfia name is appended capitalised and closed with a full stop.
    QTest::newRow("with smorfia") << callText(47, QStringLiteral("il morto che parla"))
                                  << QStringLiteral("Quarantasette! Quattro, sette. Il morto che parla.");
    QTest::newRow("withdrawn") << withdrawnText(23) << QStringLiteral("Ventitré: annullato.");
}

void TestVoice::callTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestVoice::builtInListsAreWholeAndApart()
{
    // The second argument only labels the source in error messages, so the built-in texts are
    // checked with the same parser as the organiser's files.
    const SmorfiaList classic = parseSmorfia(builtInSmorfiaText(SmorfiaKind::Classic), QStringLiteral("classica"));
    const SmorfiaList family = parseSmorfia(builtInSmorfiaText(SmorfiaKind::Family), QStringLiteral("famiglia"));
    QCOMPARE(classic.size(), 90);
    QCOMPARE(family.size(), 90);
    int replaced = 0;
    for (int number = 1; number <= 90; ++number) {
        // Counts the numbers where the family list gives a different name. At least 10 must
        // differ, so the two lists cannot be near copies.
        if (family.name(number) != classic.name(number))
            ++replaced;
        // Names the family list exists to keep out of a parish hall.
        for (const char *unfit : {"nud", "senza vestiti", "ubriac", "ammazz", "sedere", "seno", "palle",
                                  "corda al collo", "peli", "non vale niente"})
            QVERIFY2(!family.name(number).contains(QLatin1String(unfit)), qPrintable(family.name(number)));
    }
    QVERIFY(replaced >= 10);
}

void TestVoice::goodSmorfiaFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("plain") << QByteArray("1 l'Italia\n2 la bambina\n") << 2 << QStringLiteral("la bambina") << 2;
    // Lines starting with # are skipped even when a number follows, as with "# 6 no", so only 5 is
    // counted.
    QTest::newRow("comments and blanks") << QByteArray("# mia\n\n  \n5 la mano\n# 6 no\n") << 5
                                         << QStringLiteral("la mano") << 1;
    QTest::newRow("windows line ends") << QByteArray("42 il caffè\r\n43 la finestra\r\n") << 42
                                       << QStringLiteral("il caffè") << 2;
    // Whitespace around the number and the name, including a tab, is trimmed, but the double space
    // inside the name is kept.
    QTest::newRow("spaces around") << QByteArray("   9\t i  figli  \n") << 9 << QStringLiteral("i  figli") << 1;
    QTest::newRow("no last newline") << QByteArray("90 la paura") << 90 << QStringLiteral("la paura") << 1;
    // A number that is not in the file has an empty name, and size counts only the numbers
    // present.
    QTest::newRow("number left out") << QByteArray("1 a\n3 c\n") << 2 << QString() << 2;
    // The leading zero is read as decimal, so 07 is 7.
    QTest::newRow("leading zero") << QByteArray("07 il vaso\n") << 7 << QStringLiteral("il vaso") << 1;
}

void TestVoice::goodSmorfiaFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(int, size);
    const SmorfiaList list = parseSmorfia(content, QStringLiteral("prova.txt"));
    QCOMPARE(list.name(number), name);
    QCOMPARE(list.size(), size);
}

void TestVoice::badSmorfiaFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("no number") << QByteArray("1 a\nciao\n") << QStringLiteral("riga 2: manca il numero");
    QTest::newRow("above 90") << QByteArray("91 x\n") << QStringLiteral("riga 1: il numero 91 non è tra 1 e 90");
    QTest::newRow("zero") << QByteArray("\n0 x\n") << QStringLiteral("riga 2: il numero 0 non è tra 1 e 90");
    // Only the start of the message is pinned, so a number beyond any integer type must be
    // reported as it was written.
    QTest::newRow("huge") << QByteArray("100000000000000000001 x\n") << QStringLiteral("riga 1: il numero 100000000000000000001");
    // The minus sign is not a digit, so the line is treated as having no number at all.
    QTest::newRow("negative") << QByteArray("-5 x\n") << QStringLiteral("riga 1: manca il numero");
    QTest::newRow("twice") << QByteArray("5 a\n6 b\n5 c\n") << QStringLiteral("riga 3: il numero 5 ha già un nome alla riga 1");
    QTest::newRow("no name") << QByteArray("5   \n") << QStringLiteral("riga 1: manca il nome dopo il numero 5");
    QTest::newRow("glued name") << QByteArray("5x\n") << QStringLiteral("riga 1: dopo il numero ci vuole uno spazio");
    // Byte e8 is è in Latin-1 and is not valid UTF-8, so the parser must reject the file instead
    // of guessing its encoding.
    QTest::newRow("latin-1") << QByteArray("1 a\n42 il caff\xe8\n") << QStringLiteral("riga 2: contiene caratteri che non sono UTF-8");
    QTest::newRow("good lines do not hide a bad one")
        << QByteArray("1 a\n2 b\n3\n4 d\n") << QStringLiteral("riga 3: manca il nome dopo il numero 3");
}

void TestVoice::badSmorfiaFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // The path is only a label and no file is created. The message must carry it so the organiser
    // knows which file to fix.
    const QString message = failureOf([&content] { parseSmorfia(content, QStringLiteral("/tmp/mia.txt")); });
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("/tmp/mia.txt")), qPrintable(message));
}

void TestVoice::manyBadLinesAreCountedNotHidden()
{
    QByteArray content;
    // Fourteen lines without a number give fourteen errors.
    for (int line = 1; line <= 14; ++line)
        content += "x\n";
    const QString message = failureOf([&content] { parseSmorfia(content, QStringLiteral("mia.txt")); });
    QVERIFY2(message.contains(QStringLiteral("riga 1:")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("riga 10:")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("riga 11:")), qPrintable(message));
    // The message lists the first 10 lines and summarises the rest, 14 - 10 = 4, so a long message
    // never hides how much is wrong.
    QVERIFY2(message.contains(QStringLiteral("e altre 4 righe sbagliate")), qPrintable(message));
}

void TestVoice::organiserFileIsWrittenOnceAndThenRead()
{
    const QString path = smorfiaFilePath(SmorfiaKind::Family);
    // The file lives under XDG_CONFIG_HOME in a numerella folder, named after the list kind.
    QCOMPARE(path, m_config.filePath(QStringLiteral("numerella/smorfia-famiglia.txt")));
    QVERIFY(!QFile::exists(path));
    // The first load, with no file present, writes the built-in text byte for byte and returns all
    // 90 names.
    QCOMPARE(loadSmorfia(SmorfiaKind::Family).size(), 90);
    QCOMPARE(fileBytes(path), builtInSmorfiaText(SmorfiaKind::Family));

    // The organiser's change is what the caller says from then on.
    QVERIFY(writeFile(path, "47 il morto che balla\n"));
    const SmorfiaList edited = loadSmorfia(SmorfiaKind::Family);
    QCOMPARE(edited.name(47), QStringLiteral("il morto che balla"));
    // The edited file replaces the built-in list completely. Numbers missing from it are not
    // filled back in, so the size is 1.
    QCOMPARE(edited.size(), 1);
    QCOMPARE(fileBytes(path), QByteArray("47 il morto che balla\n"));
}

void TestVoice::damagedOrganiserFileIsRefusedByName()
{
    const QString path = smorfiaFilePath(SmorfiaKind::Classic);
    // The folder is created because init only deletes the file and the folder may not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(writeFile(path, "1 a\n2\n"));
    const QString message = failureOf([] { loadSmorfia(SmorfiaKind::Classic); });
    // The message must name both the file and the bad line.
    QVERIFY2(message.contains(path) && message.contains(QStringLiteral("riga 2")), qPrintable(message));
    // A refused file is the organiser's to fix: it is never put back as built in.
    QCOMPARE(fileBytes(path), QByteArray("1 a\n2\n"));
}

void TestVoice::organiserFileThatIsNoListIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("word");   // what the message calls it
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("FIFO");
    // The file is 2 GiB long but holds no written data, so reading it would return gigabytes of
    // zeros.
    QTest::newRow("a sparse file of 2 GiB") << QStringLiteral("sparse") << QStringLiteral("troppo grande");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("cartella");
}

// Where the organiser's list should be lies something no list could be:
// the caller refuses it by name at once, where reading it held the tool
// for good (a FIFO waits for a writer, a sparse file reads gigabytes of
// zeros). The tool runs it, so a hang is ended rather than waited out.
void TestVoice::organiserFileThatIsNoListIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, word);
    const QString path = smorfiaFilePath(SmorfiaKind::Classic);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (kind == QStringLiteral("fifo")) {
        // Mode 0600 gives a FIFO that only the test's user can open. Opening it for reading would
        // block until a writer appears.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QStringLiteral("sparse")) {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // The qint64 cast keeps the shift from overflowing: 2 << 30 is 2,147,483,648, one more
        // than the largest int.
        QVERIFY(sparse.resize(qint64(2) << 30));
    } else {
        // A folder sits where the list file should be.
        QVERIFY(QDir().mkpath(path));
    }
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(NUMERELLA_TOOL),
                  {QStringLiteral("annuncia"), QStringLiteral("5"), QStringLiteral("--smorfia"),
                   QStringLiteral("classica"), QStringLiteral("--wav"), QStringLiteral("five.wav")});
    // Ten seconds bounds the test. On timeout the child is killed and reaped before the failure,
    // so no process is left behind.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("the tool was still reading the list after 10 s");
    }
    const QString message = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Exit code 1 is the refusal of a run, unlike the 2 that annunciaRefuses expects for bad
    // arguments.
    QVERIFY2(process.exitCode() == 1, qPrintable(message));
    QVERIFY2(message.contains(path) && message.contains(word), qPrintable(message));
    // A refused list must stop the run before any WAV is written.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("five.wav"))));
}

void TestVoice::phraseQueue_data()
{
    QTest::addColumn<QString>("steps");   // c5: call 5, w5: withdraw 5
    QTest::addColumn<QList<Phrase>>("waiting");
    QTest::newRow("in order") << QStringLiteral("c5 c6") << QList<Phrase>{callOf(5), callOf(6)};
    // After three calls only the two most recent are left waiting.
    QTest::newRow("oldest left out") << QStringLiteral("c5 c6 c7") << QList<Phrase>{callOf(6), callOf(7)};
    // The withdrawal replaces the waiting call of 6 in its place, not behind it.
    QTest::newRow("withdrawn before said") << QStringLiteral("c5 c6 w6") << QList<Phrase>{callOf(5), withdrawnOf(6)};
    // A number whose call was already said, and so is no longer waiting, still gets its withdrawal
    // queued.
    QTest::newRow("withdrawn after said") << QStringLiteral("w9") << QList<Phrase>{withdrawnOf(9)};
    // Calling a number that is already waiting adds nothing.
    QTest::newRow("repeat does not stack") << QStringLiteral("c5 c5") << QList<Phrase>{callOf(5)};
    // A new call after a withdrawal is queued behind it, so the listener hears the withdrawal
    // first.
    QTest::newRow("drawn again after withdrawal") << QStringLiteral("c5 w5 c5")
                                                  << QList<Phrase>{withdrawnOf(5), callOf(5)};
}

void TestVoice::phraseQueue()
{
    QFETCH(QString, steps);
    QFETCH(QList<Phrase>, waiting);
    PhraseQueue queue;
    // The first letter chooses the action and the rest is the number. Any step that does not start
    // with c is treated as a withdrawal.
    for (const QString &step : steps.split(u' ')) {
        const int number = step.mid(1).toInt();
        if (step.startsWith(u'c'))
            queue.call(number);
        else
            queue.withdraw(number);
    }
    QCOMPARE(queue.waiting(), waiting);
}

void TestVoice::speechIsItalianAndAudible()
{
    const Pcm pcm = synthesize(callText(47));
    // Synthesis runs at 22050 Hz, the same rate the tool's WAV files carry.
    QCOMPARE(pcm.sampleRate, 22050);
    // Two words and two digits at a caller's pace: a second or two.
    QVERIFY2(pcm.seconds() > 1.2 && pcm.seconds() < 5.0, qPrintable(QString::number(pcm.seconds())));
    // An RMS above 500 on the 32767 full scale rules out silence or a near-silent voice.
    QVERIFY2(rms(pcm) > 500, qPrintable(QString::number(rms(pcm))));
}

void TestVoice::smorfiaLengthensTheCall()
{
    const Pcm bare = synthesize(callText(47));
    const Pcm named = synthesize(callText(47, QStringLiteral("il morto che parla")));
    // Adding the smorfia name must make the call at least half a second longer.
    QVERIFY2(named.seconds() > bare.seconds() + 0.5,
             qPrintable(QStringLiteral("%1 %2").arg(named.seconds()).arg(bare.seconds())));
}

void TestVoice::rateChangesTheLength()
{
    // The same text at the two ends of the rate range must differ in length by at least half
    // again.
    const Pcm slow = synthesize(callText(88), slowestRate);
    const Pcm fast = synthesize(callText(88), fastestRate);
    QVERIFY2(slow.seconds() > 1.5 * fast.seconds(),
             qPrintable(QStringLiteral("%1 %2").arg(slow.seconds()).arg(fast.seconds())));
}

void TestVoice::wavHeaderDescribesTheSamples()
{
    Pcm pcm;
    pcm.sampleRate = 22050;
    // Four samples of two bytes each give 8 data bytes.
    for (qint16 sample : {qint16(0), qint16(1000), qint16(-1000), qint16(32767)})
        pcm.samples.append(reinterpret_cast<const char *>(&sample), 2);
    const QByteArray wav = wavBytes(pcm);
    // A 44-byte header plus 8 data bytes gives 52 bytes.
    QCOMPARE(wav.size(), 44 + 8);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    // The RIFF size counts everything after its own 8 bytes: 52 - 8 = 44.
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1));       // PCM
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1));       // mono
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(22050));
    // 22050 frames per second times 1 channel times 2 bytes gives 44100 bytes per second.
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 28), quint32(44100));   // bytes per second
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(8));
    // Offset 44 holds the first sample, which is 0, so offsets 46 and 48 are the second and third
    // samples.
    QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 46), qint16(1000));
    QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 48), qint16(-1000));
}

void TestVoice::annunciaWritesTheCall_data()
{
    QTest::addColumn<QString>("smorfia");
    QTest::addColumn<double>("shortest");   // seconds
    QTest::addColumn<double>("longest");
    // The value no means no smorfia, so the result should last about as long as the bare number.
    QTest::newRow("number alone") << QStringLiteral("no") << 1.2 << 4.0;
    QTest::newRow("classic") << QStringLiteral("classica") << 2.5 << 7.0;
    QTest::newRow("family") << QStringLiteral("famiglia") << 2.5 << 7.0;
}

void TestVoice::annunciaWritesTheCall()
{
    QFETCH(QString, smorfia);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    QTemporaryDir folder;
    // The bare run, without --smorfia, is the baseline that every row compares against.
    const ToolRun bare = runAnnuncia(folder.path(), {QStringLiteral("47"), QStringLiteral("--wav"), QStringLiteral("bare.wav")});
    QCOMPARE(bare.exitCode, 0);
    const ToolRun run = runAnnuncia(folder.path(), {QStringLiteral("47"), QStringLiteral("--smorfia"), smorfia,
                                                    QStringLiteral("--wav"), QStringLiteral("call.wav")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const Pcm pcm = readWav(folder.filePath(QStringLiteral("call.wav")));
    QCOMPARE(pcm.sampleRate, 22050);
    QVERIFY2(pcm.seconds() >= shortest && pcm.seconds() <= longest, qPrintable(QString::number(pcm.seconds())));
    QVERIFY2(rms(pcm) > 500, qPrintable(QString::number(rms(pcm))));
    const QByteArray withName = fileBytes(folder.filePath(QStringLiteral("call.wav")));
    const QByteArray without = fileBytes(folder.filePath(QStringLiteral("bare.wav")));
    // Without a smorfia the two files must be byte-identical. With one they must differ.
    QCOMPARE(withName == without, smorfia == u"no");
    if (smorfia != u"no")
        QVERIFY(pcm.seconds() > readWav(folder.filePath(QStringLiteral("bare.wav"))).seconds() + 0.5);
}

void TestVoice::annunciaSaysTheOrganisersName()
{
    QTemporaryDir folder;
    const QStringList arguments = {QStringLiteral("5"), QStringLiteral("--smorfia"), QStringLiteral("classica"),
                                   QStringLiteral("--wav"), QStringLiteral("five.wav")};
    // This run reads the built-in classic list, because init removed any organiser file.
    QCOMPARE(runAnnuncia(folder.path(), arguments).exitCode, 0);
    const double builtIn = readWav(folder.filePath(QStringLiteral("five.wav"))).seconds();
    const QString path = smorfiaFilePath(SmorfiaKind::Classic);
    // The long name for 5 must be spoken in place of the built-in one.
    QVERIFY(writeFile(path, "5 la mano che saluta tutta la sala dal primo all'ultimo tavolo\n"));
    // --force is needed because five.wav already exists from the first run.
    QCOMPARE(runAnnuncia(folder.path(), arguments + QStringList{QStringLiteral("--force")}).exitCode, 0);
    // The long name must add more than a second and a half to the call.
    QVERIFY(readWav(folder.filePath(QStringLiteral("five.wav"))).seconds() > builtIn + 1.5);
}

void TestVoice::annunciaRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("espeakData");   // a data folder of espeak-ng's, when not the system's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString wav = QStringLiteral("--wav");
    // Exit code 2 marks a bad command line, and 1 marks a run that was refused.
    QTest::newRow("above 90") << QStringList{QStringLiteral("91"), wav, QStringLiteral("x.wav")} << QByteArray()
                              << 2 << QStringLiteral("il numero va da 1 a 90: 91");
    QTest::newRow("no number") << QStringList{wav, QStringLiteral("x.wav")} << QByteArray() << 2
                               << QStringLiteral("manca il numero");
    QTest::newRow("two numbers") << QStringList{QStringLiteral("4"), QStringLiteral("5"), wav, QStringLiteral("x.wav")}
                                 << QByteArray() << 2 << QStringLiteral("un numero solo: 5");
    QTest::newRow("no wav") << QStringList{QStringLiteral("4")} << QByteArray() << 2 << QStringLiteral("manca --wav FILE");
    QTest::newRow("unknown list") << QStringList{QStringLiteral("4"), QStringLiteral("--smorfia"), QStringLiteral("napoletana"),
                                                 wav, QStringLiteral("x.wav")}
                                  << QByteArray() << 2 << QStringLiteral("smorfia sconosciuta: napoletana");
    QTest::newRow("too fast") << QStringList{QStringLiteral("4"), QStringLiteral("--velocita"), QStringLiteral("900"), wav,
                                             QStringLiteral("x.wav")}
                              << QByteArray() << 2 << QStringLiteral("la velocità va da 80 a 300");
    // ESPEAK_DATA_PATH points at an empty data folder, so espeak-ng finds no voice.
    QTest::newRow("no voice") << QStringList{QStringLiteral("4"), wav, QStringLiteral("x.wav")} << QByteArray("nodata")
                              << 1 << QStringLiteral("La voce non è disponibile");
    QTest::newRow("repeated option") << QStringList{QStringLiteral("4"), wav, QStringLiteral("x.wav"), wav, QStringLiteral("y.wav")}
                                     << QByteArray() << 2 << QStringLiteral("opzione ripetuta: --wav");
    QTest::newRow("existing file") << QStringList{QStringLiteral("4"), wav, QStringLiteral("kept.wav")} << QByteArray() << 1
                                   << QStringLiteral("il file esiste già (--force per sostituirlo)");
    // Even with --force the night's store must not be overwritten by a WAV.
    QTest::newRow("existing store") << QStringList{QStringLiteral("4"), wav, QStringLiteral("Data.prm"), QStringLiteral("--force")}
                                    << QByteArray() << 1 << QStringLiteral("Data.prm");
    // The output path is the tool's own family list file. It is refused with or without --force,
    // and the message names the file.
    QTest::newRow("over its own list")
        << QStringList{QStringLiteral("4"), QStringLiteral("--smorfia"), QStringLiteral("famiglia"), wav,
                       smorfiaFilePath(SmorfiaKind::Family)}
        << QByteArray() << 1 << QStringLiteral("smorfia-famiglia.txt");
    QTest::newRow("over its own list, forced")
        << QStringList{QStringLiteral("4"), QStringLiteral("--smorfia"), QStringLiteral("famiglia"), wav,
                       smorfiaFilePath(SmorfiaKind::Family), QStringLiteral("--force")}
        << QByteArray() << 1 << QStringLiteral("smorfia-famiglia.txt");
}

void TestVoice::annunciaRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, espeakData);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Loading the family list first makes its file exist, so its bytes can be compared after the
    // refused run.
    QVERIFY(loadSmorfia(SmorfiaKind::Family).size() == 90);
    QTemporaryDir folder;
    // An espeak-ng data folder with nothing in it: the voice is missing.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("nodata/espeak-ng-data")));
    // A WAV of the organiser's from an earlier try, and the night's store.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("kept.wav")), "RIFF earlier"));
    // The fixture store gives the existing-store row a real file to protect.
    QVERIFY(writeFixtureStore(folder.filePath(QStringLiteral("Data.prm")), fixtureCards()));
    const QByteArray store = fileBytes(folder.filePath(QStringLiteral("Data.prm")));
    const QByteArray family = fileBytes(smorfiaFilePath(SmorfiaKind::Family));
    const ToolRun run = runAnnuncia(folder.path(), arguments,
                                    espeakData.isEmpty() ? QByteArray() : QFile::encodeName(folder.filePath(QString::fromLatin1(espeakData))));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Whatever the refusal, nothing is written: no x.wav appears, and the kept WAV, the store and
    // the list keep their exact bytes.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("x.wav"))));
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("kept.wav"))), QByteArray("RIFF earlier"));
    QCOMPARE(fileBytes(folder.filePath(QStringLiteral("Data.prm"))), store);
    QCOMPARE(fileBytes(smorfiaFilePath(SmorfiaKind::Family)), family);
}

// The night goes on without sound: the organiser hears of it once, however
// many numbers follow, and the calls never throw or wait.
void TestVoice::callerWithoutDeviceSaysSoOnce()
{
    // The test only runs where no audio output exists, since it needs the missing-device path.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("this computer has a sound device");
    Caller caller;
    QSignalSpy unavailable(&caller, &Caller::unavailable);
    caller.call(47);
    caller.call(12);
    caller.withdraw(12);
    caller.repeat(47);
    // Four requests are made before the signal is awaited, because the report may arrive after
    // them, within five seconds.
    QVERIFY(unavailable.wait(5000));
    QVERIFY2(unavailable.first().first().toString().contains(QStringLiteral("Nessun dispositivo audio")),
             qPrintable(unavailable.first().first().toString()));
    for (int number = 1; number <= 5; ++number)
        caller.call(number);
    QTest::qWait(300);
    // Five more calls and 300 ms of event processing must not repeat the report.
    QCOMPARE(unavailable.size(), 1);
}

void TestVoice::callerSettingsStayInRange()
{
    Caller caller;
    caller.setRate(1000);
    // Values outside the range are clamped: 1000 gives fastestRate, 10 gives slowestRate and a
    // volume of -1 gives 0.0.
    QCOMPARE(caller.rate(), fastestRate);
    caller.setRate(10);
    QCOMPARE(caller.rate(), slowestRate);
    caller.setVolume(-1);
    QCOMPARE(caller.volume(), 0.0);
    caller.setVolume(0.4);
    // A volume inside the range is kept as given.
    QCOMPARE(caller.volume(), 0.4);
    caller.setMuted(true);
    QVERIFY(caller.isMuted());
}

// A QCoreApplication without a GUI is enough for QProcess, QSignalSpy waits and the event loop
// that the Caller tests use.
QTEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
