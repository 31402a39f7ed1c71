// Times the console through a whole game of 90 numbers on a store of 6000
// cards, at a laptop's 1366x768, first with the phones' page closed, then
// with 300 pages following the game on loopback. For each number:
// - Enter: the number recorded on the disk, the winners found, every view
//   told (the console's labels, the hall's board, the phones' service);
// - repaint: the whole console painted again, its copy of the hall's board
//   and its small board included;
// - with the pages, from Enter to the last page's receipt of the number.
// The pages run in a thread of their own at the lowest priority, as phones
// would run elsewhere; the ratio with and without them is what they cost.

#include "loopbackhall.h"
#include "base/fonts.h"
#include "store/cardgenerator.h"
#include "tabellone/consolewindow.h"
#include "web/phoneservice.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using namespace bench;

constexpr int cardCount = 6000;
constexpr int pageCount = 300;
constexpr int numbers = 90;
constexpr int numberIntervalMs = 50;

struct Game
{
    std::vector<qint64> enterNs;
    std::vector<qint64> repaintNs;
    std::vector<qint64> enteredAtNs = std::vector<qint64>(numbers + 1);   // by count of numbers drawn
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Game play(tabellone::ConsoleWindow &console)
{
    Game game;
    for (int i = 0; i < numbers; ++i) {
        const int number = i * 37 % 90 + 1;
        const qint64 start = nowNs();
        game.enteredAtNs[size_t(i + 1)] = start;
        if (!console.enterNumber(number))
            std::exit(1);
        const qint64 entered = nowNs();
        console.repaint();
        game.enterNs.push_back(entered - start);
        game.repaintNs.push_back(nowNs() - entered);
        wait(numberIntervalMs);
    }
    return game;
}

void line(const char *name, const std::vector<qint64> &quiet, const std::vector<qint64> &busy)
{
    std::printf("  %-8s without pages: median %.2f ms, 99th percentile %.2f ms; with %d pages: median %.2f ms, "
                "99th percentile %.2f ms; ratio of medians %.2f\n",
                name, medianMs(quiet), percentileMs(quiet, 0.99), pageCount, medianMs(busy), percentileMs(busy, 0.99),
                medianMs(busy) / std::max(medianMs(quiet), 1e-6));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("NumerellaBench"));
    if (!folder.isValid() || !store::writeCardStore(folder.filePath(QStringLiteral("Data.prm")),
                                                    store::generateCards(cardCount, 7), false))
        return 1;
    QDir::setCurrent(folder.path());
    base::fonts::loadApplicationFonts();

    tabellone::ConsoleWindow console;
    console.setConfirm([](const QString &) { return true; });
    console.setVoiceOn(false);
    console.resize(1366, 728);
    console.show();
    wait(200);

    const Game quiet = play(console);
    console.newGame();

    quint16 port = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 1;
        port = probe.serverPort();
    }
    if (!console.startPhones(QStringLiteral("127.0.0.1:%1").arg(port)))
        return 1;
    Hall hall(pageCount, numbers);
    hall.port = console.phones()->port();
    hall.start();
    if (!hall.ready.tryAcquire(1, 60000)) {
        std::fprintf(stderr, "only %d pages of %d joined\n", hall.connected.load(), pageCount);
        return 1;
    }
    wait(500);
    const Game busy = play(console);
    QElapsedTimer waited;
    waited.start();
    while (hall.complete.load() < pageCount && waited.elapsed() < 30000)
        wait(10);
    std::vector<qint64> delivery;
    for (int drawn = 1; drawn <= numbers; ++drawn) {
        const qint64 at = hall.latest[size_t(drawn)].load();
        if (at > 0)
            delivery.push_back(at - busy.enteredAtNs[size_t(drawn)]);
    }
    hall.quit();
    hall.wait();

    std::printf("The console at 1366x768 through a game of %d numbers on %d cards, one every %d ms:\n", numbers,
                cardCount, numberIntervalMs);
    line("Enter", quiet.enterNs, busy.enterNs);
    line("repaint", quiet.repaintNs, busy.repaintNs);
    std::printf("  pages with every number, in order: %d of %d\n", hall.complete.load(), pageCount);
    std::printf("  from Enter to the last page's receipt: median %.2f ms, worst %.2f ms\n", medianMs(delivery),
                worstMs(delivery));
    return hall.complete.load() == pageCount ? 0 : 1;
}
