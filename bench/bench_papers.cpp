// Times the papers of a public evening of 3000 cards sold out of 6000
// printed: the notice, the sellers' sheet, the prize receipts and the
// verbale of the evening (two games of a plan of three awards a line) and
// of one game, each from its evening file to a whole PDF, as numerella-tool
// serata and the evening's window write them. The yardstick, in the same
// run: the card sheet of the 3000 cards sold, the paper the organiser
// prints anyway.

#include "base/fonts.h"
#include "game/evening.h"
#include "game/eveningtext.h"
#include "game/session.h"
#include "game/verbaledata.h"
#include "report/pdfexport.h"
#include "report/render.h"
#include "report/run.h"
#include "sheets/cardsheet.h"
#include "sheets/noticesheet.h"
#include "sheets/receiptsheet.h"
#include "sheets/salessheet.h"
#include "sheets/verbalesheet.h"
#include "store/cardgenerator.h"
#include "store/cardstore.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// Cards generated into the store and listed as printed in the evening; the sales below hand out
// ids 1 to `sold` of them.
constexpr int printed = 6000;
constexpr int sold = 3000;
// Each paper is built this many times, and its median time is reported.
constexpr int passes = 5;

// One paper's median time, with the page count and PDF size from its last pass.
struct Timed
{
    double medianMs = 0;
    int pages = 0;
    qint64 bytes = 0;
};

// From the evening file to the PDF's last byte: the paper's data read, its
// rows made, laid out and written.
Timed timePaper(const std::function<report::RunFactory()> &make)
{
    QList<qint64> times;
    Timed timed;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer timer;
        timer.start();
        // make() reads what the paper needs from the evening file on every pass, so that reading
        // counts in the time along with layout and writing.
        const report::RunFactory runs = make();
        const std::unique_ptr<report::ReportRun> run = runs();
        // The run is laid out in full before the PDF is written from every one of its pages.
        run->layoutAll();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        report::writePdf(*run, report::allPages(*run), out);
        times.append(timer.nsecsElapsed());
        // Every pass rewrites these two figures, so the last pass's are the ones returned.
        timed.pages = run->pageCount();
        timed.bytes = out.size();
    }
    std::sort(times.begin(), times.end());
    // With five passes the sorted index 2 is the third time, so one slow pass at either end does
    // not move the figure.
    timed.medianMs = times.at(times.size() / 2) / 1e6;
    return timed;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    base::fonts::loadApplicationFonts();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString storePath = folder.filePath(QStringLiteral("Data.prm"));
    // The store is written to the temporary folder, so each run starts from the same generated
    // cards.
    if (!store::writeCardStore(storePath, store::generateCards(printed, 3), false)) {
        std::fprintf(stderr, "cannot write the store in %s\n", qPrintable(folder.path()));
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("serata.tombola"));

    // Four sellers; the cards go in blocks of 1 to 12, some given back.
    {
        game::EveningSetup setup;
        setup.title = QStringLiteral("Tombola di San Rocco");
        setup.organiser = QStringLiteral("Parrocchia di San Rocco");
        setup.officer = QStringLiteral("Mario Rossi");
        setup.cardPriceCents = 250;
        setup.bundles = {{3, 600}, {6, 1000}};
        setup.storePath = storePath;
        setup.printed = game::CardSet::of({{1, printed}});
        std::unique_ptr<game::Evening> evening = game::Evening::create(path, setup);
        std::mt19937 random{17};
        game::CardId next = 1;
        int sale = 0;
        // Each sale covers next to next + (random() % 12), that is 1 to 12 cards, clamped at
        // `sold`: from next = 1 with a remainder of 4, cards 1 to 5 go and next becomes 6. The
        // final sale ends exactly at card 3000.
        while (next <= sold) {
            const game::CardId last = std::min<game::CardId>(sold, next + game::CardId(random() % 12));
            // Sellers take turns by sale count modulo 4, so the four of them share the sales
            // nearly evenly.
            const QString seller = QStringLiteral("Venditore %1").arg(sale++ % 4);
            evening->sell(seller, {next, last});
            next = last + 1;
        }
        // Sales are closed before either game is played in the evening.
        evening->closeSales();
        QList<int> order(90);
        // The draw starts as 1 to 90, and the same generator shuffles it again for each game, so
        // the two games draw in different orders.
        std::iota(order.begin(), order.end(), 1);
        for (int game = 0; game < 2; ++game) {
            std::shuffle(order.begin(), order.end(), random);
            // Five lines of three awards each make the 15 awards of the printed summary; the
            // quaterna and tombola here have no tie-break draw.
            game::Plan plan = game::Plan::fromText(QStringLiteral("3 ambo spareggio, 3 terno spareggio, 3 quaterna, "
                                                                  "3 cinquina spareggio, 3 tombola"));
            game::setPrizeGoods(plan, QStringLiteral("ambo: Cesto (20 euro); terno: Buono (30 euro); tombola: Bicicletta (200 euro)"));
            std::unique_ptr<game::Session> session = game::Session::startInEvening(path, plan);
            for (int number : order) {
                // A game can be over before all 90 numbers, and then the rest of the order is
                // never drawn.
                if (session->game().isOver())
                    break;
                session->add(number);
            }
            // Each game is concluded before the next session starts in the same evening file.
            session->conclude();
        }
        std::printf("An evening of %d printed cards, %d sold in %d sales by 4 sellers; 2 games of 15 awards\n", printed, sold, sale);
    }

    const std::unique_ptr<game::Evening> evening = game::Evening::open(path, game::GameFile::Access::ReadOnly);
    struct Paper
    {
        const char *name;
        std::function<report::RunFactory()> make;
    };
    // Every paper reopens the evening file inside its lambda, so its timed passes include reading,
    // as the yardstick's include querying the store.
    const Paper papers[] = {
        {"notice (avviso)",
         [&] {
             game::GameFile file = game::GameFile::open(path);
             QList<game::Plan> plans;
             // Games are numbered from 1; each is selected in turn so that the notice gets every
             // game's plan.
             for (int number = 1; number <= file.gameCount(); ++number) {
                 file.selectGame(number);
                 plans.append(file.setup().plan);
             }
             return sheets::noticeSheetRuns(game::Evening::open(path, game::GameFile::Access::ReadOnly)->setup(), plans);
         }},
        {"sellers' sheet (foglio vendite)",
         [&] { return sheets::salesSheetRuns(*game::Evening::open(path, game::GameFile::Access::ReadOnly)); }},
        {"receipts (ricevute)", [&] { return sheets::receiptSheetRuns(game::eveningVerbaleData(path)); }},
        {"verbale of the evening",
         [&] {
             const auto rows = std::make_shared<const sheets::VerbaleRows>(*game::Evening::open(path, game::GameFile::Access::ReadOnly),
                                                                         game::eveningVerbaleData(path));
             return sheets::verbaleSheetRuns(rows);
         }},
        {"verbale of game 1",
         [&] {
             // Only game 1 is read from the file, for the verbale of a single game.
             return sheets::verbaleSheetRuns(
                 std::make_shared<const sheets::VerbaleRows>(game::verbaleData(*game::Session::read(path, 1))));
         }},
    };

    // The card sheet reads the store through a chain: the connection feeds the query's data set,
    // then the data source, then the pipeline the sheet draws from.
    store::Connection connection;
    connection.setDatabaseFile(storePath);
    store::QueryDataSet selection(&connection);
    store::DataSource source(&selection);
    store::DBPipeline pipeline(&source);
    report::Layout layout = sheets::cardSheetLayout();
    // The yardstick is timed the same way, so the ratios below compare like with like.
    const Timed yardstick = timePaper([&] { return sheets::cardSheetRuns(layout, pipeline, sold, QStringLiteral("A")); });
    std::printf("  yardstick, the card sheet of the %d cards sold: %.1f ms (%d pages, %lld kB)\n", sold, yardstick.medianMs,
                yardstick.pages, static_cast<long long>(yardstick.bytes / 1024));
    for (const Paper &paper : papers) {
        const Timed timed = timePaper(paper.make);
        // Each paper's median is divided by the yardstick's median: 1.00x means it takes as long
        // as the card sheet of the sold cards.
        std::printf("  %s: %.1f ms, %.2fx the yardstick (%d pages, %lld kB)\n", paper.name, timed.medianMs,
                    timed.medianMs / yardstick.medianMs, timed.pages, static_cast<long long>(timed.bytes / 1024));
    }
    return 0;
}
