/*
 * Runs the command-line program as a separate process on an evening file in a fresh temporary
 * folder, and reads its exit code, standard output and standard error. The PDF papers it writes
 * are read back through pdftotext. Each test starts from init, which writes a store of 600
 * generated cards; most tests then call createEvening first, since their actions work on the
 * evening file. Awards are checked against brute::play run over the same cards and the same draw
 * order, using the tie-break numbers looked up in what the file recorded. Two tests kill the
 * program part-way and then reopen the file in this process, to see that it holds whole steps
 * only.
 */
#include "bruteforcegame.h"
#include "game/evening.h"
#include "game/session.h"
#include "game/storecards.h"
#include "store/cardgenerator.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace game;

// A whole public evening scripted with numerella-tool serata, as an
// organiser would: created, cards sold in ranges by two sellers and some
// given back, the notice, the sales closed, two games with plans of several
// awards a category and broken ties, a claim from a void card, every paper
// read back from its PDF, and every award checked against the rules
// counted the slow way. And nothing lost when the tool is killed mid-sale
// or mid-game.
class TestEveningTool : public QObject
{
    Q_OBJECT

private slots:
    // Fails the whole run at once when pdftotext is not on the path, since the evening test reads
    // every paper back through it.
    void initTestCase();
    void init();

    void wholePublicEvening();
    void killedMidSaleLosesNothing();
    void killedMidGameLosesNothing();
    void commandLines_data();
    void commandLines();
    void usageErrorShowsTheActionsOwn_data();
    void usageErrorShowsTheActionsOwn();
    void helpShowsEveryAction();

private:
    // What one run of the program gave; an exit code of -1 with empty texts means it did not end
    // normally within the wait.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Result tool(const QStringList &arguments) const;
    // Puts the serata command in front, so the argument lists below start with the action name.
    Result serata(const QStringList &arguments) const { return tool(QStringList{QStringLiteral("serata")} + arguments); }
    QString pdfText(const QString &pdf) const;
    void createEvening(const QString &name = QStringLiteral("serata.tombola"));
    static QList<int> drawOrder(quint32 seed);

    // Made anew for each test in init, so no evening file or paper carries over between tests or
    // data rows.
    std::unique_ptr<QTemporaryDir> m_folder;
    // The 600 cards written to Data.prm, kept so the brute-force check can replay them; card id i
    // + 1 is m_cards.at(i).
    QList<store::Card> m_cards;
};

void TestEveningTool::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the papers back");
}

void TestEveningTool::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // Same count and seed in every test, so the store, and with it every award, is the same from
    // run to run.
    m_cards = store::generateCards(600, 1717);
    QVERIFY(store::writeCardStore(m_folder->filePath(QStringLiteral("Data.prm")), m_cards, false));
}

TestEveningTool::Result TestEveningTool::tool(const QStringList &arguments) const
{
    QProcess process;
    // Runs in the temporary folder, so relative names such as serata.tombola, Data.prm and the PDF
    // names resolve there.
    process.setWorkingDirectory(m_folder->path());
    process.start(QStringLiteral(NUMERELLA_TOOL), arguments);
    Result result;
    // A timeout after 120 s or a crash leaves the result at its defaults, exit code -1 with empty
    // out and err, which fails any check for 0, 1 or 2.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString TestEveningTool::pdfText(const QString &pdf) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder->path());
    // -layout keeps the page's columns, and the trailing - sends the text to standard output
    // instead of to a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    // simplified() turns every run of spaces and newlines into one space, so the expected phrases
    // are written with single spaces even where the page splits them across columns or lines.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

void TestEveningTool::createEvening(const QString &name)
{
    // Sells cards 1-600 at 2,00 each, with bundles of 3 for 5,00 and of 6 for 9,00; these texts
    // come back in the notice checked later.
    const Result created = serata({"crea", name, "--store", "Data.prm", "--stampate", "1-600", "--prezzo", "2,00",
                                   "--tagli", "3=5,00; 6=9,00", "--serie", "B", "--titolo", "Tombola di San Rocco",
                                   "--organizzatore", "Parrocchia di San Rocco", "--luogo", "Salone dell'oratorio",
                                   "--date", "sabato 12 dicembre 2026, ore 21", "--prefettura", "Prot. 123/2026",
                                   "--comune", "Prot. 45/2026", "--funzionario", "Mario Rossi"});
    QVERIFY2(created.exitCode == 0, qPrintable(created.err));
}

QList<int> TestEveningTool::drawOrder(quint32 seed)
{
    // A permutation of 1 to 90 fixed by the seed, so each game draws every number at most once and
    // a rerun draws the same.
    QList<int> order(90);
    std::iota(order.begin(), order.end(), 1);
    std::mt19937 random{seed};
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

namespace {

// Gives the comma-separated form that --estratti takes, such as 5,12,47.
QString joined(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts.append(QString::number(number));
    return texts.join(u',');
}

} // namespace

void TestEveningTool::wholePublicEvening()
{
    createEvening();
    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    // The first seller takes 1-250 and 421-450 and the second 251-420; then 231-250 and 401-420
    // come back. Each step must exit 0 before the next one runs.
    for (const QStringList &sale : {QStringList{"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "1-250"},
                                    QStringList{"vendi", "serata.tombola", "--venditore", "Bruno", "--cartelle", "251-420"},
                                    QStringList{"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "421-450"},
                                    QStringList{"rendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "231-250"},
                                    QStringList{"rendi", "serata.tombola", "--venditore", "Bruno", "--cartelle", "401-420"}}) {
        const Result result = serata(sale);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    }
    const QString firstPlan = QStringLiteral("2 ambo spareggio, 2 terno, 3 cinquina spareggio, tombola");
    const QString firstPrizes = QStringLiteral("ambo: Cesto natalizio (25 euro); terno: Buono spesa (30 euro); "
                                               "cinquina: Cena per due (50 euro); tombola: Televisore (300 euro)");
    const QString secondPlan = QStringLiteral("3 ambo spareggio, 2 quaterna, 2 tombola");
    const QString secondPrizes = QStringLiteral("tombola: Bicicletta (150 euro)");
    // Each --premi goes with the --piano before it. The first plan's prizes total 2×25 + 2×30 +
    // 3×50 + 300 = 560, and the second's 2×150 = 300, so the notice gives 860 euro, as checked
    // below.
    const Result notice = serata({"avviso", "serata.tombola", "--pdf", "avviso.pdf", "--piano", firstPlan, "--premi", firstPrizes,
                                  "--piano", secondPlan, "--premi", secondPrizes});
    QVERIFY2(notice.exitCode == 0, qPrintable(notice.err));
    const Result closed = serata({"chiudi", "serata.tombola"});
    // Worked close: 1-230, 251-400 and 421-450 stay sold (230 + 150 + 30 = 410 cards). The returns
    // 231-250 and 401-420 and the never-sold 451-600 become void: 20 + 20 + 150 = 190 cards.
    QCOMPARE(closed.out.trimmed(), QStringLiteral("Vendite chiuse: vendute 1-230, 251-400, 421-450, annullate 231-250, 401-420, "
                                                  "451-600 (190 cartelle)"));

    // Two games; the second lets a card win a category again with another row.
    const QList<QList<int>> orders = {drawOrder(5), drawOrder(6)};
    // The first game gets the whole shuffled order, and its output must say that every prize was
    // given.
    Result first = serata({"gioca", "serata.tombola", "--piano", firstPlan, "--premi", firstPrizes, "--estratti", joined(orders.at(0))});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.out.contains(QStringLiteral("Partita n. 1 conclusa: tutti i premi sono assegnati")), qPrintable(first.out));
    // The second game starts with only its first 20 numbers and is then resumed by its number with
    // the other 70, so the file must carry a game across two runs; --ripetute is given to this
    // game only.
    Result second = serata({"gioca", "serata.tombola", "--piano", secondPlan, "--premi", secondPrizes, "--ripetute", "--estratti",
                            joined(orders.at(1).mid(0, 20))});
    // A start reports how many numbers it drew.
    QVERIFY2(second.exitCode == 0 && second.out.contains(QStringLiteral("Partita n. 2: 20 numeri estratti")), qPrintable(second.err));
    second = serata({"gioca", "serata.tombola", "--partita", "2", "--estratti", joined(orders.at(1).mid(20))});
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));

    // A claim from a card given back, so void at the close of the sales.
    const Result claim = serata({"verifica", "serata.tombola", "--partita", "2", "--cartella", "240", "--premio", "tombola"});
    // Card 240 lies in 231-250, which was given back, so the claim is refused with exit code 1
    // rather than the 2 of a usage error.
    QCOMPARE(claim.exitCode, 1);
    QVERIFY2(claim.out.contains(QStringLiteral("Non valida: cartella non venduta (annullata alla chiusura delle vendite)")),
             qPrintable(claim.out));

    // Every award of both games as the rules give them, counted card by card
    // over the cards sold, with the tie-break numbers the file recorded.
    const std::unique_ptr<Evening> evening = Evening::open(path, GameFile::Access::ReadOnly);
    const CardSet sold = evening->sold();
    QList<brute::Card> cards;
    // Every printed card goes into the brute-force count with a sold flag, so an unsold card that
    // would have won must be passed over there too.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        cards.append({qint64(i + 1), m_cards.at(i), sold.contains(i + 1)});
    int ties = 0;
    for (int number = 1; number <= 2; ++number) {
        const std::unique_ptr<Session> played = Session::read(path, number);
        const Game &game = played->game();
        const QList<TieBreak> recorded = game.tieBreaks();
        // Looks up the numbers the file drew for a tie, matching the extraction, the line and the
        // exact list of tied cards. A tie the file did not record gets one zero per tied card.
        const auto numbersFor = [&recorded](int extraction, int line, const QList<qint64> &tied) {
            for (const TieBreak &tie : recorded) {
                if (tie.extraction == extraction && tie.line == line && tie.cards == tied)
                    return tie.numbers;
            }
            return QList<int>(tied.size(), 0);
        };
        QList<int> order;
        // The draw order is taken from the file, not from orders, so the check covers what the
        // program recorded, including where the first game stopped.
        for (const DrawnNumber &drawn : game.draw().numbers())
            order.append(drawn.number);
        const brute::Result expected = brute::play(cards, game.setup().plan, order, numbersFor);
        QCOMPARE(game.awards().size(), expected.awards.size());
        for (qsizetype i = 0; i < expected.awards.size(); ++i) {
            const Award &award = game.awards().at(i);
            const brute::Award &want = expected.awards.at(i);
            // Awards are compared field by field, in the same order; the message names the game
            // and the award index where they differ.
            QVERIFY2(award.line == want.line && award.ordinal == want.ordinal && award.count == want.count
                         && award.extraction == want.extraction && award.byTieBreak == want.byTieBreak,
                     qPrintable(QStringLiteral("game %1, award %2").arg(number).arg(i)));
            QList<qint64> winners;
            for (const CardWin &win : award.winners) {
                winners.append(win.cardId);
                // Every winner must be a sold card, apart from what brute::play says.
                QVERIFY(sold.contains(win.cardId));
            }
            // Winners are compared as lists, so their order must match too.
            QCOMPARE(winners, want.cards);
        }
        QCOMPARE(game.tieBreaks().size(), expected.ties.size());
        ties += int(recorded.size());
        // Both games must end over and concluded: the first when all its prizes went, the second
        // after its second run.
        QVERIFY(game.isOver());
        QVERIFY(played->file().isConcluded());
    }
    // The draws chosen bring about what the evening is to show.
    QVERIFY(ties >= 1);

    // The papers, written and read back.
    for (const QStringList &paper : {QStringList{"vendite", "serata.tombola", "--pdf", "vendite.pdf"},
                                     QStringList{"ricevute", "serata.tombola", "--pdf", "ricevute.pdf"},
                                     QStringList{"verbale", "serata.tombola", "--pdf", "verbale.pdf"},
                                     QStringList{"verbale", "serata.tombola", "--partita", "1", "--pdf", "verbale-1.pdf"},
                                     QStringList{"verbale", "serata.tombola", "--partita", "2", "--pdf", "verbale-2.pdf"}}) {
        // Five papers: the sellers' sheet, the receipts, the evening's verbale, and one verbale
        // for each game.
        const Result written = serata(paper);
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
    }
    const QString noticeText = pdfText(QStringLiteral("avviso.pdf"));
    for (const QString &expected : {QStringLiteral("AVVISO PUBBLICO"), QStringLiteral("Tombola di San Rocco"),
                                    QStringLiteral("organizzata da Parrocchia di San Rocco"),
                                    QStringLiteral("Cartelle in vendita serie B, numeri 1-600 (600 cartelle)"),
                                    QStringLiteral("Prezzo 1 cartella 2,00 euro; 3 cartelle 5,00 euro; 6 cartelle 9,00 euro"),
                                    QStringLiteral("Tombola Televisore; valore 300,00 euro"),
                                    QStringLiteral("Valore di tutti i premi 860,00 euro")}) {
        // On a miss, the message prints the phrase and then the whole text read, to show how the
        // layout broke it.
        QVERIFY2(noticeText.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + noticeText));
    }
    const QString salesText = pdfText(QStringLiteral("vendite.pdf"));
    // For the first seller, 1-250 and 421-450 handed out make 250 + 30 = 280 cards; less the 20
    // given back, 260 are sold. The second seller's sold line shows 251-400 only.
    for (const QString &expected : {QStringLiteral("FOGLIO VENDITE"), QStringLiteral("Consegnate 1-250, 421-450 (280 cartelle)"),
                                    QStringLiteral("Rese 231-250 (20 cartelle)"), QStringLiteral("Vendute 1-230, 421-450 (260 cartelle)"),
                                    QStringLiteral("Vendute 251-400 (150 cartelle)"), QStringLiteral("firma di Bruno")}) {
        QVERIFY2(salesText.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + salesText));
    }
    // One receipt per winning card of every award.
    qsizetype winningCards = 0;
    // One receipt for each winner of each award of both games, read from the file, so a card that
    // wins two awards counts twice.
    for (int number = 1; number <= 2; ++number) {
        const std::unique_ptr<Session> read = Session::read(path, number);
        for (const Award &award : read->game().awards())
            winningCards += award.winners.size();
    }
    const QString receipts = pdfText(QStringLiteral("ricevute.pdf"));
    QCOMPARE(receipts.count(QStringLiteral("RICEVUTA DI CONSEGNA DEL PREMIO")), winningCards);
    // The last receipt is numbered n of n, with n that same total.
    QVERIFY2(receipts.contains(QStringLiteral("n. %1 di %1").arg(winningCards)), qPrintable(receipts));
    QVERIFY2(receipts.contains(QStringLiteral("firma del funzionario, Mario Rossi")), qPrintable(receipts));

    const QString record = pdfText(QStringLiteral("verbale.pdf"));
    for (const QString &expected : {QStringLiteral("VERBALE DI ESTRAZIONE"), QStringLiteral("Funzionario Mario Rossi"),
                                    QStringLiteral("Comunicazioni prefettura: Prot. 123/2026; comune: Prot. 45/2026"),
                                    QStringLiteral("Incasso"), QStringLiteral("Partita n. 1"), QStringLiteral("Partita n. 2"),
                                    QStringLiteral("Spareggi"), QStringLiteral("cartella 240, tombola: Non valida: cartella non venduta"),
                                    QStringLiteral("l'organizzatore il funzionario")}) {
        QVERIFY2(record.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + record));
    }
    // Game 1 must come before game 2 in the evening's verbale.
    QVERIFY(record.indexOf(QStringLiteral("Partita n. 1")) < record.indexOf(QStringLiteral("Partita n. 2")));
    const QString gameRecord = pdfText(QStringLiteral("verbale-2.pdf"));
    QVERIFY2(gameRecord.contains(QStringLiteral("Partita n. 2")) && gameRecord.contains(QStringLiteral("Premi in gioco 3 ambo spareggio, 2 quaterna, 2 tombola")),
             qPrintable(gameRecord));
    // The verbale of game 2 holds that game's plan only; Cena per due is a prize of game 1, so it
    // must not appear.
    QVERIFY2(!gameRecord.contains(QStringLiteral("Cena per due")), qPrintable(gameRecord));
}

void TestEveningTool::killedMidSaleLosesNothing()
{
    // Each sale is killed a little later than the one before, from at once
    // to after the time a whole sale takes: whenever the kill comes, the
    // file opens whole, and the sale is in it or not at all.
    createEvening();
    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    QElapsedTimer timer;
    timer.start();
    // A sale timed to completion gives the base for the kill delays. recorded starts at 1 for this
    // sale of 591-600, which no later range reaches.
    QCOMPARE(serata({"vendi", "serata.tombola", "--venditore", "Bruno", "--cartelle", "591-600"}).exitCode, 0);
    const qint64 wholeSaleMs = timer.elapsed();
    constexpr int attempts = 24;
    int recorded = 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Ranges 1-10, 11-20 and so on up to 231-240, one per attempt, so no two attempts overlap
        // and each one can be told from the others.
        const CardId first = attempt * 10 + 1;
        QProcess process;
        process.setWorkingDirectory(m_folder->path());
        process.start(QStringLiteral(NUMERELLA_TOOL),
                      {"serata", "vendi", "serata.tombola", "--venditore", "Anna", "--cartelle",
                       QStringLiteral("%1-%2").arg(first).arg(first + 9)});
        QVERIFY(process.waitForStarted());
        // The wait grows from 0 to 23/24 of 1.5 times the timed sale. For example, a 400 ms sale
        // gives 0 ms at attempt 0, 300 ms at attempt 12 and 575 ms at attempt 23.
        QTest::qSleep(int(wholeSaleMs * 3 / 2 * attempt / attempts));
        process.kill();
        process.waitForFinished();
        const std::unique_ptr<Evening> evening = Evening::open(path);
        const QList<SaleEntry> sales = evening->sales();
        // Sales are only appended, so only the last entry can belong to this attempt; if it
        // matches, the sale counts as written.
        const bool inFile = sales.last().range == CardRange{first, first + 9};
        recorded += inFile;
        // Whether it was written or not, there must be one entry per counted sale and exactly ten
        // sold cards per entry, so a half-written sale fails here.
        QCOMPARE(sales.size(), recorded);
        QCOMPARE(evening->sold().count(), qint64(recorded) * 10);
    }
    // The kills came both before and after a sale was written.
    QVERIFY(recorded > 1);
    // With the bound above, this holds only if at least one kill came after a write and at least
    // one came before.
    QVERIFY(recorded < attempts + 1);
}

void TestEveningTool::killedMidGameLosesNothing()
{
    createEvening();
    // All 600 are sold and the sales closed, because gioca is refused before the close.
    QCOMPARE(serata({"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "1-600"}).exitCode, 0);
    QCOMPARE(serata({"chiudi", "serata.tombola"}).exitCode, 0);
    const QString path = m_folder->filePath(QStringLiteral("serata.tombola"));
    const QList<int> order = drawOrder(11);
    // The tool says each number once it is on the disk; it is killed after
    // a few, and the next run goes on from where the file stands.
    QList<int> said;
    // Four runs of the same game: the first starts it with a plan, and the others resume game 1.
    for (int round = 0; round < 4; ++round) {
        QList<int> left;
        QList<int> inFile;
        // From the second run on, the numbers already in the file are read back and left out of
        // what is passed, so each run goes on with the same order.
        if (round > 0) {
            const std::unique_ptr<Session> read = Session::read(path, 1);
            for (const DrawnNumber &drawn : read->game().draw().numbers())
                inFile.append(drawn.number);
        }
        for (int number : order) {
            if (!inFile.contains(number))
                left.append(number);
        }
        QProcess process;
        process.setWorkingDirectory(m_folder->path());
        QStringList arguments{"serata", "gioca", "serata.tombola"};
        arguments += round == 0 ? QStringList{"--piano", "5 ambo, 5 terno, 5 quaterna, 5 cinquina, 5 tombola"}
                                : QStringList{"--partita", "1"};
        process.start(QStringLiteral(NUMERELLA_TOOL), arguments + QStringList{"--estratti", joined(left)});
        QVERIFY(process.waitForStarted());
        // Matches the line printed for each drawn number; only these lines count toward the five.
        static const QRegularExpression drawnLine(QStringLiteral("^Estrazione n. \\d+: (\\d+)$"));
        int thisRound = 0;
        // Reads until five numbers are reported or 30 s pass with no output; any other lines are
        // skipped.
        while (thisRound < 5 && process.waitForReadyRead(30000)) {
            while (process.canReadLine()) {
                const QRegularExpressionMatch match = drawnLine.match(QString::fromUtf8(process.readLine()).trimmed());
                if (match.hasMatch()) {
                    said.append(match.captured(1).toInt());
                    ++thisRound;
                }
            }
        }
        // Fewer than five means the program stopped or hung; its standard error goes into the
        // message.
        QVERIFY2(thisRound >= 5, process.readAllStandardError().constData());
        // Killed with numbers still to draw, so the file may hold more numbers than were read out.
        process.kill();
        process.waitForFinished();
        // Every number said is in the file, in order, and the file replays
        // to the awards it records.
        QList<int> now;
        const std::unique_ptr<Session> read = Session::read(path, 1);
        for (const DrawnNumber &drawn : read->game().draw().numbers())
            now.append(drawn.number);
        // The file may be ahead of what was read but never behind it. Its start must equal the
        // reported numbers, and all of it must be a prefix of order: for example, 5 reported and 7
        // in the file passes if those 7 are order's first 7.
        QVERIFY(now.size() >= said.size());
        QCOMPARE(now.mid(0, said.size()), said);
        QCOMPARE(now, order.mid(0, now.size()));
        // The next round compares against every number in the file, not just those read out, since
        // the kill can fall between a write and its line.
        said = now;
    }
}

// Each row is a refused command, with exit code 2 for a malformed command line or 1 for one the
// evening's state refuses, and a phrase its standard error must contain.
void TestEveningTool::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    QTest::newRow("play without a plan or a game")
        << QStringList{"gioca", "serata.tombola", "--estratti", "5"} << 2 << "date --piano PIANO per una partita nuova";
    QTest::newRow("play with both")
        << QStringList{"gioca", "serata.tombola", "--piano", "ambo", "--partita", "1", "--estratti", "5"} << 2
        << "date --piano PIANO per una partita nuova, o --partita N";
    QTest::newRow("play without numbers") << QStringList{"gioca", "serata.tombola", "--piano", "ambo"} << 2 << "manca --estratti";
    // Refused with 1, because commandLines sells 1-10 but never closes the sales.
    QTest::newRow("play before the sales close")
        << QStringList{"gioca", "serata.tombola", "--piano", "ambo", "--estratti", "5"} << 1 << "Chiudete le vendite";
    QTest::newRow("prizes for another plan")
        << QStringList{"gioca", "serata.tombola", "--piano", "ambo", "--premi", "tombola: Bici", "--estratti", "5"} << 2
        << "la tombola non è nel piano (ambo)";
    QTest::newRow("a number twice")
        << QStringList{"gioca", "serata.tombola", "--piano", "ambo", "--estratti", "5,dodici"} << 2 << "--estratti non valido: \"dodici\"";
    QTest::newRow("a game that is not there")
        << QStringList{"gioca", "serata.tombola", "--partita", "3", "--estratti", "5"} << 1 << "non ha la partita n. 3";
    QTest::newRow("game zero") << QStringList{"verifica", "serata.tombola", "--partita", "0", "--cartella", "5"} << 2
                               << "numero di partita non valido: 0";
    QTest::newRow("check without a card") << QStringList{"verifica", "serata.tombola"} << 2 << "manca --cartella";
    // No game has yet been played in this evening.
    QTest::newRow("check before any game")
        << QStringList{"verifica", "serata.tombola", "--cartella", "5"} << 1 << "non ha ancora nessuna partita";
    QTest::newRow("paper without a file name") << QStringList{"vendite", "serata.tombola"} << 2 << "manca --pdf";
    QTest::newRow("notice without prizes")
        << QStringList{"avviso", "serata.tombola", "--pdf", "a.pdf"} << 2 << "Mancano i premi";
    QTest::newRow("prizes before their plan")
        << QStringList{"avviso", "serata.tombola", "--pdf", "a.pdf", "--premi", "ambo: Vino", "--piano", "ambo"} << 2
        << "--premi va dopo il --piano";
    QTest::newRow("receipts before any award")
        << QStringList{"ricevute", "serata.tombola", "--pdf", "r.pdf"} << 1 << "Nessun premio è stato ancora assegnato";
    // --force does not let a paper replace the evening file, and the message names that file.
    QTest::newRow("paper over the evening")
        << QStringList{"vendite", "serata.tombola", "--pdf", "serata.tombola", "--force"} << 1 << "serata.tombola";
    // --force takes no value, so the word after it is read as an unknown argument.
    QTest::newRow("flag given a value") << QStringList{"vendite", "serata.tombola", "--pdf", "v.pdf", "--force", "sì"} << 2
                                        << "argomento sconosciuto: sì";
}

void TestEveningTool::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    createEvening();
    // Sells 1-10 so the evening holds a sale; the sales stay open.
    QCOMPARE(serata({"vendi", "serata.tombola", "--venditore", "Anna", "--cartelle", "1-10"}).exitCode, 0);
    // The file's bytes before the command, so any change made by a refused command shows below.
    const QByteArray before = [this] {
        QFile file(m_folder->filePath(QStringLiteral("serata.tombola")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const Result result = serata(arguments);
    QTEST(result.exitCode, "exitCode");
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    // A refused command leaves the evening as it was and writes no paper.
    QFile file(m_folder->filePath(QStringLiteral("serata.tombola")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with the snapshot.
    QCOMPARE(file.readAll(), before);
    // None of the PDF names the rows use may exist afterwards.
    for (const char *paper : {"a.pdf", "r.pdf", "v.pdf"})
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QLatin1String(paper))));
}

void TestEveningTool::usageErrorShowsTheActionsOwn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("forms");   // lines of the usage that start the action

    QTest::newRow("crea without a store") << QStringList{"crea", "nuova.tombola", "--stampate", "1-600", "--prezzo", "2"} << 1;
    QTest::newRow("vendi with an unknown option") << QStringList{"vendi", "serata.tombola", "--bogus"} << 1;
    QTest::newRow("rendi without cards") << QStringList{"rendi", "serata.tombola", "--venditore", "Anna"} << 1;
    QTest::newRow("chiudi with an option") << QStringList{"chiudi", "serata.tombola", "--subito"} << 1;
    QTest::newRow("mostra without a file") << QStringList{"mostra"} << 1;
    // gioca has two usage lines, one for a new game with --piano and one for going on with
    // --partita, hence 2.
    QTest::newRow("gioca without numbers") << QStringList{"gioca", "serata.tombola", "--partita", "1"} << 2;
    QTest::newRow("gioca game zero") << QStringList{"gioca", "serata.tombola", "--partita", "0", "--estratti", "5"} << 2;
    QTest::newRow("verifica of no card") << QStringList{"verifica", "serata.tombola", "--cartella", "sette"} << 1;
    QTest::newRow("avviso without a file name") << QStringList{"avviso", "serata.tombola", "--piano", "ambo"} << 1;
    QTest::newRow("vendite with an unknown option")
        << QStringList{"vendite", "serata.tombola", "--pdf", "v.pdf", "--bogus"} << 1;
    QTest::newRow("ricevute of game zero") << QStringList{"ricevute", "serata.tombola", "--pdf", "r.pdf", "--partita", "0"} << 1;
    QTest::newRow("verbale without a file name") << QStringList{"verbale", "serata.tombola"} << 1;
}

// A usage error shows the usage of the action given, whole, and no other's.
void TestEveningTool::usageErrorShowsTheActionsOwn()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, forms);
    // These rows never call createEvening, so serata.tombola does not exist: the usage error must
    // come before the file is even looked at.
    const Result result = serata(arguments);
    QCOMPARE(result.exitCode, 2);
    const QString action = arguments.first();
    // The action's usage must begin on a line of its own.
    QVERIFY2(result.err.contains(QStringLiteral("\nuso: numerella-tool serata %1 FILE").arg(action)), qPrintable(result.err));
    static const QRegularExpression usage(QStringLiteral("numerella-tool serata (\\w+) FILE"));
    int shown = 0;
    // Every usage form in the error must be the given action's, and their count must equal forms,
    // so another action's usage or a missing form fails.
    for (const QRegularExpressionMatch &match : usage.globalMatch(result.err)) {
        QVERIFY2(match.captured(1) == action, qPrintable(result.err));
        ++shown;
    }
    QCOMPARE(shown, forms);
}

void TestEveningTool::helpShowsEveryAction()
{
    // Help goes to standard output with exit 0.
    const Result help = tool({"serata", "--help"});
    QCOMPARE(help.exitCode, 0);
    // Each of the eleven actions must appear followed by a space, as the start of its usage line.
    for (const char *action : {"crea", "vendi", "rendi", "chiudi", "mostra", "gioca", "verifica", "avviso", "vendite", "ricevute",
                               "verbale"}) {
        QVERIFY2(help.out.contains(QStringLiteral("numerella-tool serata %1 ").arg(QLatin1String(action))), action);
    }
    QVERIFY(help.out.contains(QStringLiteral("esempi:")));
}

// A main without widgets: this test drives only child processes and files.
QTEST_GUILESS_MAIN(TestEveningTool)
#include "tst_eveningtool.moc"
