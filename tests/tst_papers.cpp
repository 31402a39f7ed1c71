/*
 * Checks the papers of a tombola evening. It tests that amounts, bundles and prize goods read back
 * from their own text forms, and that the notice, receipts, sales sheet and verbale rows contain
 * the expected lines. It also tests that every laid-out text fits its box, both as the shaper
 * measures it and as pdftotext reads it back from the exported PDF. init gives each test a fresh
 * folder and a store of 600 generated cards. newEvening builds an evening on that store, and
 * playedEvening sells, takes back, closes sales and plays two games, returning the evening file's
 * path for tests to reopen read-only.
 */
#include "base/failure.h"
#include "base/fonts.h"
#include "game/evening.h"
#include "game/eveningtext.h"
#include "game/session.h"
#include "game/verbaledata.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "report/textshaper.h"
#include "sheets/noticesheet.h"
#include "sheets/receiptsheet.h"
#include "sheets/salessheet.h"
#include "sheets/verbalesheet.h"
#include "store/cardgenerator.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace game;

namespace {

// Layout boxes are in millimetres and pdftotext reports points. There are 72 points per inch and
// 25.4 mm per inch, about 2.835 pt per mm, so a 10 mm box is about 28.35 pt wide.
constexpr qreal pointsPerMm = 72 / 25.4;

// A paper's rows as "heading | text" lines (or the one field a row of
// another kind fills), to compare with what the paper must say.
QStringList linesOf(const report::DataPipeline &rows, const QStringList &fields)
{
    // Every row adds one line, even an empty one, so the list keeps the pipeline's row order and
    // count.
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList parts;
        for (const QString &field : fields) {
            const QString text = rows.text(row, rows.fieldIndex(field));
            // Empty fields are left out, so a row of a kind that fills only one of the asked
            // fields yields that text alone, with no " | ".
            if (!text.isEmpty())
                parts.append(text);
        }
        lines.append(parts.join(QStringLiteral(" | ")));
    }
    return lines;
}

// One word pdftotext found on a page, with the box it reports.
struct Word
{
    QRectF box;   // points from the page's top-left corner
    QString text;
};

// Reads pdftotext's -bbox output, taking each word element's four coordinates in the order xMin,
// yMin, xMax, yMax. The pattern allows only digits and points, so a coordinate with a sign or
// exponent would not match and the word would be dropped. The word's text is kept as escaped in
// the output.
QList<Word> words(const QString &bboxHtml)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    for (const QRegularExpressionMatch &match : word.globalMatch(bboxHtml)) {
        found.append(Word{QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                 QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                          match.captured(5)});
    }
    return found;
}

// Turns the entities pdftotext writes back into characters, so the words can be compared with the
// layout's texts.
QString unescaped(QString text)
{
    // "&amp;" is replaced last. Otherwise "&amp;lt;" would first become "&lt;" and then a wrong
    // "<".
    return text.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

// The papers of an evening of public tombola: what each says, one receipt
// per winning card, and texts that stay in their boxes however long the
// organiser's words are.
class TestPapers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void amounts_data();
    void amounts();
    void bundles_data();
    void bundles();
    void prizeGoods_data();
    void prizeGoods();
    void noticeSaysWhatIsOnSale();
    void receiptsOnePerWinningCard();
    void salesSheetBySeller();
    void eveningVerbale();
    void textsStayInTheirBoxes_data();
    void textsStayInTheirBoxes();

private:
    // longText is appended to the fields an organiser types, to test layouts with very long words.
    std::unique_ptr<Evening> newEvening(const QString &longText = {});
    // Two games on the cards sold: 1-180 and 201-350 of 600.
    QString playedEvening(const QString &longText = {});

    // Recreated by init for every test function, so no evening file or PDF is left over from an
    // earlier test. Replacing the pointer deletes the previous QTemporaryDir, which removes its
    // folder by default.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Path of the card store written by init, which each new evening is set up on.
    QString m_store;
};

// Fonts are loaded before any layout, so the shaper measures the same faces the PDF embeds. A
// missing pdftotext fails the whole run here instead of part way through the box tests.
void TestPapers::initTestCase()
{
    base::fonts::loadApplicationFonts();
    for (const char *tool : {"pdftotext"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is needed to read the papers back").arg(QLatin1String(tool))));
    }
}

// Each test gets a new folder with a store of 600 generated cards, matching the printed range
// 1-600 that newEvening declares.
void TestPapers::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("Data.prm"));
    QVERIFY(store::writeCardStore(m_store, store::generateCards(600, 31), false));
}

// Price 200 cents a card, with bundles of 3 for 500 and 6 for 900. The sales and verbale amounts
// expected below are computed from these prices. The evening file is "serata.tombola" in the
// test's folder, so one test can hold one evening.
std::unique_ptr<Evening> TestPapers::newEvening(const QString &longText)
{
    EveningSetup setup;
    setup.title = QStringLiteral("Tombola di San Rocco") + longText;
    setup.organiser = QStringLiteral("Parrocchia di San Rocco") + longText;
    setup.place = QStringLiteral("Salone dell'oratorio") + longText;
    setup.dates = QStringLiteral("sabato 12 dicembre 2026, ore 21");
    setup.prefectureNotice = QStringLiteral("Prot. 123/2026");
    setup.townNotice = QStringLiteral("Prot. 45/2026");
    setup.officer = QStringLiteral("Mario Rossi") + longText;
    setup.cardPriceCents = 200;
    setup.bundles = {{3, 500}, {6, 900}};
    setup.storePath = m_store;
    setup.printed = CardSet::fromText(QStringLiteral("1-600"));
    setup.created = QDateTime(QDate(2026, 12, 1), QTime(18, 0));
    return Evening::create(m_folder->filePath(QStringLiteral("serata.tombola")), setup);
}

// Anna takes 1-200 and gives back 181-200, and Bruno takes 201-350, leaving 1-180 and 201-350 sold
// as the declaration says. The evening is destroyed before any session is started on the same file
// by its path.
QString TestPapers::playedEvening(const QString &longText)
{
    const QDateTime eight(QDate(2026, 12, 12), QTime(20, 0));
    std::unique_ptr<Evening> evening = newEvening(longText);
    evening->sell(QStringLiteral("Anna") + longText, {1, 200}, std::nullopt, eight);
    evening->sell(QStringLiteral("Bruno"), {201, 350}, std::nullopt, eight.addSecs(300));
    evening->giveBack(QStringLiteral("Anna") + longText, {181, 200}, std::nullopt, eight.addSecs(2400));
    evening->closeSales(eight.addSecs(3000));
    const QString path = evening->file().path();
    evening.reset();

    QList<int> order;
    // Because 37 and 90 share no factor, number*37 mod 90 visits every residue once, so this draws
    // each of 1-90 exactly once in a scrambled order. For example, 1 gives 38, 3 gives 111 mod 90
    // + 1 = 22, and 90 gives 1.
    for (int number = 1; number <= 90; ++number)
        order.append((number * 37) % 90 + 1);
    int game = 0;
    for (const QString &planText : {QStringLiteral("ambo, 2 terno, 3 cinquina spareggio, tombola"),
                                    QStringLiteral("2 ambo spareggio, tombola")}) {
        Plan plan = Plan::fromText(planText);
        setPrizeGoods(plan, QStringLiteral("ambo: Cesto natalizio%1 (25 euro); tombola: Televisore (300,00 euro)").arg(longText));
        // The first game starts at 21:00 (eight plus 3600 s) and the second an hour later.
        // Concluding at start plus 3100 s, 51 min 40 s, gives the "Fine | 21:51" the verbale test
        // expects.
        const QDateTime start = eight.addSecs(3600 + 3600 * game++);
        std::unique_ptr<Session> session = Session::startInEvening(path, plan, false, start);
        // Numbers are called 30 s apart until the game reports it is over, or all 90 have been
        // called.
        for (qsizetype i = 0; i < order.size() && !session->game().isOver(); ++i)
            session->add(order.at(i), start.addSecs(30 * (i + 1)));
        // Card 450 lies in 351-600, which was never sold. Its tombola claim is expected in each
        // game's record as not valid.
        session->verify(450, Prize::Tombola, start.addSecs(3000));
        session->conclude(start.addSecs(3100));
    }
    return path;
}

// A refused text is stored as -1, because the test compares value_or(-1).
void TestPapers::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");   // -1: refused

    QTest::newRow("comma") << "2,50" << qint64(250);
    QTest::newRow("point") << "2.50" << qint64(250);
    QTest::newRow("whole") << "12" << qint64(1200);
    QTest::newRow("one decimal") << "2,5" << qint64(250);
    QTest::newRow("with euro") << "25 euro" << qint64(2500);
    QTest::newRow("three decimals") << "2,505" << qint64(-1);
    QTest::newRow("negative") << "-2" << qint64(-1);
    QTest::newRow("thousands separator") << "1.000,00" << qint64(-1);
    QTest::newRow("words") << "due" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

// Every accepted amount must also read back from the text centsInputText makes of it, to the same
// cents.
void TestPapers::amounts()
{
    QFETCH(QString, text);
    QTEST(centsFromText(text).value_or(-1), "cents");
    // What an organiser types back reads as the same amount.
    if (const std::optional<qint64> cents = centsFromText(text))
        QCOMPARE(centsFromText(centsInputText(*cents)), cents);
}

// An empty price list means bundlesFromText must throw. An empty readBack with prices means the
// text was accepted with no bundles.
void TestPapers::bundles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");   // empty: refused
    QTest::addColumn<QString>("prices");

    QTest::newRow("two bundles") << "3=5; 6=9,00" << "3=5,00; 6=9,00"
                                 << "1 cartella 2,00 euro; 3 cartelle 5,00 euro; 6 cartelle 9,00 euro";
    QTest::newRow("none") << "" << "" << "1 cartella 2,00 euro";
    QTest::newRow("one card is no bundle") << "1=2" << "" << "";
    QTest::newRow("no price") << "3=" << "" << "";
    QTest::newRow("no count") << "=5" << "" << "";
}

void TestPapers::bundles()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QFETCH(QString, prices);
    // Rows with no expected prices are the refused ones. Only the throw is checked for them.
    if (prices.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(Failure, bundlesFromText(text));
        return;
    }
    // Only the card price and bundles are set: the single-card price, 200 cents, opens every price
    // list as "1 cartella 2,00 euro".
    EveningSetup setup;
    setup.cardPriceCents = 200;
    setup.bundles = bundlesFromText(text);
    QCOMPARE(bundlesText(setup.bundles), readBack);
    QCOMPARE(priceListText(setup), prices);
}

// says is checked only for refused rows, as a part of the failure message.
void TestPapers::prizeGoods_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("readBack");   // empty: refused with says
    QTest::addColumn<QString>("says");

    QTest::newRow("goods and values") << "ambo, 2 terno, tombola"
                                      << "ambo: Cesto natalizio (25 euro); tombola: Televisore 32\" (300,00 euro)"
                                      << "ambo: Cesto natalizio (25,00 euro); tombola: Televisore 32\" (300,00 euro)" << "";
    QTest::newRow("plural, value only") << "3 cinquina" << "cinquine (30)" << "cinquina (30,00 euro)" << "";
    QTest::newRow("goods with brackets") << "tombola" << "tombola: Cesto (grande) (40 euro)"
                                         << "tombola: Cesto (grande) (40,00 euro)" << "";
    QTest::newRow("goods with a comma") << "ambo" << "ambo: Vino, olio e pane" << "ambo: Vino, olio e pane" << "";
    QTest::newRow("prize not in the plan") << "ambo, tombola" << "cinquina: Cena (50 euro)" << ""
                                           << "la cinquina non è nel piano (ambo, tombola)";
    QTest::newRow("prize twice") << "ambo" << "ambo: Vino; ambo: Olio" << "" << "l'ambo è scritto due volte";
    QTest::newRow("value that is no amount") << "ambo" << "ambo: Vino (molto)" << ""
                                             << "\"molto\" non è un valore in euro";
    QTest::newRow("no prize word") << "ambo" << "25 euro" << "" << "Premi non validi: \"25 euro\"";
}

void TestPapers::prizeGoods()
{
    QFETCH(QString, plan);
    QFETCH(QString, goods);
    QFETCH(QString, readBack);
    Plan prizes = Plan::fromText(plan);
    if (readBack.isEmpty()) {
        // A copy taken before the call, to show that a refused list of goods leaves the plan as it
        // was.
        const Plan before = prizes;
        try {
            setPrizeGoods(prizes, goods);
            QFAIL("wrong prizes were taken");
        } catch (const Failure &failure) {
            QFETCH(QString, says);
            QVERIFY2(failure.message().contains(says), qPrintable(failure.message()));
        }
        // A refusal changes nothing.
        QCOMPARE(prizes, before);
        return;
    }
    setPrizeGoods(prizes, goods);
    QCOMPARE(prizeGoodsText(prizes), readBack);
    // Reading readBack into a fresh plan must give the same plan, so the normalised text loses
    // nothing.
    Plan again = Plan::fromText(plan);
    setPrizeGoods(again, readBack);
    QCOMPARE(again, prizes);
}

// Plan one is worth 25 + 3 × 50 + 300 = 475 euro. Plan two has no goods, so its prizes are "da
// definire" and the evening total stays 475 euro.
void TestPapers::noticeSaysWhatIsOnSale()
{
    const std::unique_ptr<Evening> evening = newEvening();
    Plan first = Plan::fromText(QStringLiteral("ambo, 3 cinquina spareggio, tombola"));
    setPrizeGoods(first, QStringLiteral("ambo: Cesto natalizio (25 euro); cinquina: Cena per due (50 euro); "
                                        "tombola: Televisore (300 euro)"));
    Plan second = Plan::fromText(QStringLiteral("2 ambo, tombola"));
    // Set on the second plan only. The line about one card winning several prizes of a category is
    // expected alongside it.
    second.repeatWins = true;
    const sheets::NoticeRows rows(evening->setup(), {first, second});
    const QStringList lines = linesOf(rows, {QStringLiteral("Voce"), QStringLiteral("Testo"), QStringLiteral("Sezione"),
                                             QStringLiteral("Paragrafo")});
    const QString text = lines.join(u'\n');
    for (const QString &expected : {
             QStringLiteral("Luogo dell'estrazione | Salone dell'oratorio"),
             QStringLiteral("Data e ora | sabato 12 dicembre 2026, ore 21"),
             QStringLiteral("Cartelle in vendita | serie A, numeri 1-600 (600 cartelle)"),
             QStringLiteral("Prezzo | 1 cartella 2,00 euro; 3 cartelle 5,00 euro; 6 cartelle 9,00 euro"),
             QStringLiteral("Premi della partita n. 1"),
             QStringLiteral("Ambo | Cesto natalizio; valore 25,00 euro"),
             QStringLiteral("Valore dei premi | 475,00 euro"),
             QStringLiteral("Premi della partita n. 2"),
             QStringLiteral("2 ambi | premio da definire; a pari merito il premio è diviso"),
             QStringLiteral("Valore di tutti i premi | 475,00 euro"),
             QStringLiteral("Una cartella può vincere più premi della stessa categoria, con righe diverse."),
             QStringLiteral("Tutte le partite si giocano con le stesse cartelle vendute."),
         }) {
        // contains matches whole lines, so each expected text must be a row of its own.
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
    }
    // Texts that may run over two lines.
    const QString joined = QStringList(lines).join(u' ');
    QVERIFY2(joined.contains(QStringLiteral("3 cinquine | Cena per due; valore 50,00 euro ciascuno; a pari merito si fa lo "
                                            "spareggio")),
             qPrintable(text));
    QVERIFY2(joined.contains(QStringLiteral("alla presenza del funzionario incaricato dal sindaco, Mario Rossi")), qPrintable(text));
    QVERIFY2(joined.contains(QStringLiteral("Comunicazione alla prefettura: Prot. 123/2026; al comune: Prot. 45/2026.")), qPrintable(text));
}

// One winner of a single award and three of a shared one make four receipts, numbered "n. 1 di 4"
// onwards.
void TestPapers::receiptsOnePerWinningCard()
{
    VerbaleData game;
    game.eveningTitle = QStringLiteral("Tombola di San Rocco");
    game.gameNumber = 2;
    game.officer = QStringLiteral("Mario Rossi");
    game.cardsInPlay = QStringLiteral("1-600, serie B (600 cartelle)");
    VerbaleData::AwardLine single;
    single.title = QStringLiteral("Seconda cinquina");
    single.prize = Prize::Cinquina;
    single.extraction = 31;
    single.number = 47;
    single.goods = QStringLiteral("Cena per due");
    single.valueCents = 5000;
    single.shareCents = 5000;
    // The row index 2 reads as "terza riga". The shared winners below carry -1 and get no row in
    // their card text.
    single.winners = {{123, 2, 47, 31}};
    VerbaleData::AwardLine shared;
    shared.title = QStringLiteral("Tombola");
    shared.prize = Prize::Tombola;
    shared.extraction = 70;
    shared.number = 8;
    shared.goods = QStringLiteral("Buoni spesa");
    shared.valueCents = 1000;
    // 1000 cents over three cards gives 333 each, and 1000 - 3 × 333 leaves the 1 cent remainder.
    shared.shareCents = 333;
    shared.remainderCents = 1;
    shared.winners = {{5, -1, 8, 70}, {9, -1, 8, 70}, {12, -1, 8, 70}};
    game.awards = {single, shared};

    const sheets::ReceiptRows rows(QList<VerbaleData>{game});
    QCOMPARE(rows.rowCount(), 4);
    const auto field = [&rows](int row, const char *name) { return rows.text(row, rows.fieldIndex(QLatin1String(name))); };
    QCOMPARE(field(0, "Numero"), QStringLiteral("n. 1 di 4"));
    QCOMPARE(field(0, "Cartella"), QStringLiteral("n. 123, serie B (terza riga)"));
    QCOMPARE(field(0, "Premio1"), QStringLiteral("Seconda cinquina, vinta con il 47 all'estrazione n. 31"));
    QCOMPARE(field(0, "Beni1"), QStringLiteral("Cena per due"));
    QCOMPARE(field(0, "Valore1"), QStringLiteral("50,00 euro"));
    QCOMPARE(field(0, "Funzionario"), QStringLiteral("firma del funzionario, Mario Rossi"));
    QCOMPARE(field(0, "Serata1"), QStringLiteral("Tombola di San Rocco - partita n. 2"));
    // A shared award: one receipt per card, each with its share to the cent.
    for (int row = 1; row <= 3; ++row) {
        QCOMPARE(field(row, "Premio1"), QStringLiteral("Tombola, vinta con l'8 all'estrazione n. 70, premio diviso"));
        // The value text may run on into a second field, so both are joined and trimmed before
        // comparing.
        QCOMPARE((field(row, "Valore1") + u' ' + field(row, "Valore2")).trimmed(),
                 QStringLiteral("3,33 euro, parte del premio di 10,00 euro diviso tra 3 cartelle (resto 0,01 euro)"));
    }
    QCOMPARE(field(1, "Cartella"), QStringLiteral("n. 5, serie B"));
    QCOMPARE(field(3, "Cartella"), QStringLiteral("n. 12, serie B"));
}

// Anna's 1-100 costs 16 bundles of 6 plus one of 3 plus one card: 14400 + 500 + 200 = 15100 cents.
// Her 30 cards are 5 bundles of 6, 45,00 euro. Her 10 returned cards count at the single price,
// -20,00. So she owes 151 + 45 - 20 = 176, and with Bruno's 3-card bundle of 5,00 the takings are
// 181,00.
void TestPapers::salesSheetBySeller()
{
    const QDateTime eight(QDate(2026, 12, 12), QTime(20, 0));
    std::unique_ptr<Evening> evening = newEvening();
    evening->sell(QStringLiteral("Anna"), {1, 100}, std::nullopt, eight);
    evening->sell(QStringLiteral("Bruno"), {101, 103}, std::nullopt, eight.addSecs(60));
    evening->sell(QStringLiteral("Anna"), {201, 230}, std::nullopt, eight.addSecs(120));
    evening->giveBack(QStringLiteral("Anna"), {91, 100}, std::nullopt, eight.addSecs(180));
    const sheets::SalesRows rows(*evening);
    const QStringList lines = linesOf(rows, {QStringLiteral("Voce"), QStringLiteral("Testo"), QStringLiteral("Sezione"),
                                             QStringLiteral("Ora"), QStringLiteral("Operazione"), QStringLiteral("Cartelle"),
                                             QStringLiteral("Quante"), QStringLiteral("Importo"), QStringLiteral("FirmaDestra")});
    const QStringList expected = {
        QStringLiteral("Anna"),
        QStringLiteral("12/12 20:00 | vendita | 1-100 | 100 | 151,00 euro"),
        QStringLiteral("12/12 20:02 | vendita | 201-230 | 30 | 45,00 euro"),
        QStringLiteral("12/12 20:03 | resa | 91-100 | -10 | -20,00 euro"),
        QStringLiteral("Consegnate | 1-100, 201-230 (130 cartelle)"),
        QStringLiteral("Rese | 91-100 (10 cartelle)"),
        QStringLiteral("Vendute | 1-90, 201-230 (120 cartelle)"),
        QStringLiteral("Importo dovuto | 176,00 euro"),
        QStringLiteral("firma di Anna"),
        QStringLiteral("Bruno"),
        QStringLiteral("12/12 20:01 | vendita | 101-103 | 3 | 5,00 euro"),
        QStringLiteral("Rese | nessuna"),
        QStringLiteral("Importo dovuto | 5,00 euro"),
        QStringLiteral("Totale della serata"),
        QStringLiteral("Cartelle vendute | 1-90, 101-103, 201-230 (123 cartelle)"),
        QStringLiteral("Non vendute | 91-100, 104-200, 231-600 (477 cartelle)"),
        QStringLiteral("Incasso | 181,00 euro"),
        QStringLiteral("Vendite | aperte"),
    };
    // In this order, each seller's lines under its name.
    qsizetype from = 0;
    // Each line is searched from just after the previous match, so the lines must appear in this
    // order. Other rows may fall between them.
    for (const QString &line : expected) {
        const qsizetype at = lines.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\n---\n") + lines.join(u'\n')));
        from = at + 1;
    }
}

// Anna's 200 cards cost 33 × 900 + 2 × 200 = 30100 cents, less 20 returned at 200 each, 26100 =
// 261,00. Bruno's 150 are 25 × 900 = 225,00, and the takings 486,00. The unsold 181-200 and
// 351-600 make 20 + 250 = 270 cancelled cards.
void TestPapers::eveningVerbale()
{
    const QString path = playedEvening();
    const std::unique_ptr<Evening> evening = Evening::open(path, GameFile::Access::ReadOnly);
    const QList<VerbaleData> games = eveningVerbaleData(path);
    QCOMPARE(games.size(), 2);
    const sheets::VerbaleRows rows(*evening, games);
    const QStringList lines = linesOf(rows, {QStringLiteral("Voce"), QStringLiteral("Testo"), QStringLiteral("Sezione"),
                                             QStringLiteral("FirmaSinistra"), QStringLiteral("FirmaDestra")});
    const QString text = lines.join(u'\n');
    const QStringList expected = {
        QStringLiteral("Serata | Tombola di San Rocco"),
        QStringLiteral("Comunicazioni | prefettura: Prot. 123/2026; comune: Prot. 45/2026"),
        QStringLiteral("Funzionario | Mario Rossi"),
        QStringLiteral("SHA-256 dell'archivio | ") + evening->setup().storeSha256,
        QStringLiteral("Cartelle stampate | 1-600, serie A (600 cartelle)"),
        QStringLiteral("Prezzo delle cartelle | 1 cartella 2,00 euro; 3 cartelle 5,00 euro; 6 cartelle 9,00 euro"),
        QStringLiteral("Anna: 1-180 (180 cartelle), 261,00 euro"),
        QStringLiteral("Bruno: 201-350 (150 cartelle), 225,00 euro"),
        QStringLiteral("Cartelle vendute | 1-180, 201-350 (330 cartelle)"),
        QStringLiteral("Incasso | 486,00 euro"),
        QStringLiteral("Partite | 2 partite giocate"),
        QStringLiteral("Partita n. 1"),
        QStringLiteral("Data | sabato 12 dicembre 2026, inizio alle 21:00"),
        QStringLiteral("Fine | 21:51"),
        QStringLiteral("Premi in gioco | ambo, 2 terno, 3 cinquina spareggio, tombola"),
        QStringLiteral("Ambo: Cesto natalizio, 25,00 euro"),
        QStringLiteral("Partita n. 2"),
        QStringLiteral("Premi in gioco | 2 ambo spareggio, tombola"),
        QStringLiteral("l'organizzatore | il funzionario"),
        QStringLiteral("Parrocchia di San Rocco | Mario Rossi"),
    };
    // Same ordered search as in the sales test: the lines must come in this order, with others
    // allowed between them.
    qsizetype from = 0;
    for (const QString &line : expected) {
        const qsizetype at = lines.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\n---\n") + text));
        from = at + 1;
    }
    QVERIFY2(text.contains(QStringLiteral("Cartelle annullate | 181-200, 351-600 (270 cartelle), non vendute e annullate alla "
                                          "chiusura delle vendite, il")),
             qPrintable(text));
    // The claim of a void card is in each game's record with its verdict.
    QCOMPARE(text.count(QStringLiteral("cartella 450, tombola: Non valida: cartella non venduta")), 2);
    // Every award of both games, each under its own game.
    const QList<qsizetype> sections = {lines.indexOf(QStringLiteral("Partita n. 1")), lines.indexOf(QStringLiteral("Partita n. 2")),
                                       lines.size()};
    for (qsizetype game = 0; game < games.size(); ++game) {
        QVERIFY(!games.at(game).awards.isEmpty());
        for (const VerbaleData::AwardLine &award : games.at(game).awards) {
            const auto first = lines.cbegin() + sections.at(game);
            const auto found = std::find_if(first, lines.cbegin() + sections.at(game + 1), [&award](const QString &line) {
                return line.startsWith(award.title + QStringLiteral(" | con il numero %1 ").arg(award.number));
            });
            QVERIFY2(found != lines.cbegin() + sections.at(game + 1), qPrintable(award.title));
        }
    }
    // The officer signs under the line made for it.
    const int signatures = [&rows] {
        int found = 0;
        for (int row = 0; row < rows.rowCount(); ++row)
            found += rows.text(row, rows.fieldIndex(QStringLiteral("Tipo"))) == u"firme";
        return found;
    }();
    QCOMPARE(signatures, 1);
}

// Each of the five papers is tried with the plain texts and with the long ones, ten rows in all.
void TestPapers::textsStayInTheirBoxes_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("longTexts");

    for (const char *paper : {"avviso", "ricevute", "vendite", "verbale della serata", "verbale di una partita"}) {
        QTest::addRow("%s", paper) << QString::fromLatin1(paper) << false;
        QTest::addRow("%s, long texts", paper) << QString::fromLatin1(paper) << true;
    }
}

// Whatever the organiser writes (a title, goods, a seller's or an officer's
// name of any length), every line of a paper lies inside its box, on the
// page and in the PDF: a text running into the next column or off the
// paper would make the record unreadable.
void TestPapers::textsStayInTheirBoxes()
{
    QFETCH(QString, paper);
    QFETCH(bool, longTexts);
    // The text ends in one word with no spaces, which cannot be wrapped at a space. It still has
    // to fit inside its box.
    const QString longText = longTexts ? QStringLiteral(" della Confraternita del Santissimo Sacramento e di Tutti i Santi "
                                                        "Protettori della Contrada, conosciutaanchecomelapiùlungadelpaese")
                                       : QString();
    const QString path = playedEvening(longText);
    const std::unique_ptr<Evening> evening = Evening::open(path, GameFile::Access::ReadOnly);
    const QList<VerbaleData> games = eveningVerbaleData(path);
    report::RunFactory runs;
    // The notice is built from the same plan twice. The single-game verbale uses the last game's
    // data alone.
    if (paper == u"avviso") {
        Plan plan = Plan::fromText(QStringLiteral("ambo, 2 terno, 3 cinquina spareggio, tombola"));
        setPrizeGoods(plan, QStringLiteral("ambo: Cesto natalizio%1 (25 euro); tombola: Televisore (300,00 euro)").arg(longText));
        runs = sheets::noticeSheetRuns(evening->setup(), {plan, plan});
    } else if (paper == u"ricevute") {
        runs = sheets::receiptSheetRuns(games);
    } else if (paper == u"vendite") {
        runs = sheets::salesSheetRuns(*evening);
    } else if (paper == u"verbale della serata") {
        runs = sheets::verbaleSheetRuns(std::make_shared<const sheets::VerbaleRows>(*evening, games));
    } else {
        runs = sheets::verbaleSheetRuns(std::make_shared<const sheets::VerbaleRows>(games.last()));
    }
    // The factory makes a new run. layoutAll must run before pages are counted or read.
    const std::unique_ptr<report::ReportRun> run = runs();
    run->layoutAll();

    // On the page: each line as wide as the shaper sets it, within its box.
    report::TextShaper measure;
    // Kept only to show that the paper has at least one non-empty text.
    QList<const report::Command *> texts;
    QList<report::Page> pages;
    for (int index = 0; index < run->pageCount(); ++index)
        pages.append(run->page(index));
    for (const report::Page &page : pages) {
        for (const report::Command &command : page.commands) {
            if (command.kind != report::Command::Kind::Text || command.text().isEmpty())
                continue;
            texts.append(&command);
            for (const QString &line : command.lines) {
                const qreal width = measure.widthMm(*command.font, line);
                QVERIFY2(width <= command.box.width() + 0.01,
                         qPrintable(QStringLiteral("%1 \"%2\": %3 mm in %4 mm").arg(command.element, line).arg(width).arg(command.box.width())));
                QVERIFY2(command.box.left() >= 0 && command.box.right() <= page.paperMm.width(), qPrintable(line));
            }
        }
    }
    QVERIFY(!texts.isEmpty());

    // In the PDF: every word read back starts and ends inside the box of a
    // text on its line that holds it.
    const QString pdf = m_folder->filePath(QStringLiteral("carta.pdf"));
    {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        report::writePdf(*run, report::allPages(*run), file);
    }
    // One pdftotext call per page, with -f and -l both set to that page and the output sent to
    // standard output.
    for (int index = 0; index < pages.size(); ++index) {
        QProcess process;
        const QString page = QString::number(index + 1);
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), page, QStringLiteral("-l"), page,
                                                    pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(60000));
        const QList<Word> found = words(QString::fromUtf8(process.readAllStandardOutput()));
        QVERIFY(!found.isEmpty());
        // About 0.21 mm, the margin allowed for the difference between glyph bounds and the
        // layout's boxes.
        const qreal tolerancePt = 0.6;
        for (const Word &word : found) {
            const QString text = unescaped(word.text);
            bool inside = false;
            // A word passes if some text on the page contains it, the word's centre lies between
            // that box's top and bottom, and its ends lie within the box's sides plus the
            // tolerance.
            for (const report::Command &command : pages.at(index).commands) {
                if (command.kind != report::Command::Kind::Text || !command.text().contains(text))
                    continue;
                // The command's box is converted from millimetres to points, as pdftotext measures
                // from the same top-left corner.
                const QRectF boxPt(command.box.topLeft() * pointsPerMm, command.box.size() * pointsPerMm);
                if (word.box.center().y() < boxPt.top() || word.box.center().y() > boxPt.bottom())
                    continue;
                if (word.box.left() >= boxPt.left() - tolerancePt && word.box.right() <= boxPt.right() + tolerancePt) {
                    inside = true;
                    break;
                }
            }
            QVERIFY2(inside, qPrintable(QStringLiteral("page %1: \"%2\" at %3-%4 pt").arg(page, text).arg(word.box.left()).arg(word.box.right())));
        }
    }
}

// Generates main, which creates the application object and runs every private slot above in order.
QTEST_MAIN(TestPapers)
#include "tst_papers.moc"
