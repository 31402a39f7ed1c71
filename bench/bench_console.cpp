// Times the console through games of 90 numbers on a store of 6000 cards, at
// a laptop's 1366x768, with the phones' page closed and with as many pages
// following the game as the console's service takes (5000), from
// phonecrowd on loopback: three games each way, one of each in turn, so
// that the machine's drift weighs on both alike. For each number:
// - Enter: the number recorded on the disk, the winners found, every view
//   told (the console's labels, the hall's board, the phones' service);
// - repaint: the whole console painted again, its copy of the hall's board
//   and its small board included;
// - with the pages, from Enter to the last page's receipt of the number.
// The pages run in a process of their own, only when nothing else wants a
// processor, as phones would run elsewhere; the ratio with and without them
// is what the service costs the console.
// A number comes every 250 ms, not faster: the service's thread takes some
// 70 ms to send a state to 5000 pages and phonecrowd as long to read them,
// so at a number every 50 ms the states queued up and the pages fell more
// than a second behind. Enter would then be timed beside a service never
// done with the last number, which no hall sees: numbers come seconds apart.

#include "phonecrowdprocess.h"
#include "base/fonts.h"
#include "store/cardgenerator.h"
#include "tabellone/consolewindow.h"
#include "web/phoneservice.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

using namespace bench;

constexpr int cardCount = 6000;
constexpr int pageCount = web::ServiceLimits().maxFollowers;
constexpr int numbers = 90;
constexpr int numberIntervalMs = 250;
constexpr int rounds = 3;

struct Times
{
    std::vector<qint64> enterNs;
    std::vector<qint64> repaintNs;
};

// Keeps every processor running at the lowest priority there is, through
// every game alike. Enter waits for the disk several times, and a virtual
// machine's halted processor takes milliseconds to take the disk's answer:
// the games without pages, their processors idle, would time those
// wake-ups, the games with them, their processors busy, would not.
class KeepAwake
{
public:
    KeepAwake()
    {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            m_threads.emplace_back([this] {
                const sched_param lowest{};
                pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~KeepAwake()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Plays a game of 90 numbers, adding its times to `times`; returns when
// each number was entered, by count of numbers drawn.
std::vector<qint64> play(tabellone::ConsoleWindow &console, Times &times)
{
    std::vector<qint64> enteredAtNs(numbers + 1);
    for (int i = 0; i < numbers; ++i) {
        const int number = i * 37 % 90 + 1;
        const qint64 start = nowNs();
        enteredAtNs[size_t(i + 1)] = start;
        if (!console.enterNumber(number))
            std::exit(1);
        const qint64 entered = nowNs();
        console.repaint();
        times.enterNs.push_back(entered - start);
        times.repaintNs.push_back(nowNs() - entered);
        wait(numberIntervalMs);
    }
    return enteredAtNs;
}

// Opens the phones' page, has pageCount pages follow a game and closes the
// page again; from each Enter to the last page's receipt goes to delivery.
// False when the pages could not all join.
bool playFollowed(tabellone::ConsoleWindow &console, Times &times, std::vector<qint64> &delivery,
                  CrowdResult &seen)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
    }
    if (!console.startPhones(QStringLiteral("127.0.0.1:%1").arg(port)))
        return false;
    PhoneCrowd crowd;
    if (!crowd.start(console.phones()->port(), pageCount, numbers,
                     {QStringLiteral("--priority"), QStringLiteral("idle")}))
        return false;
    const int connected = crowd.waitConnected(150000);
    if (connected != pageCount) {
        std::fprintf(stderr, "only %d pages of %d joined\n", connected, pageCount);
        return false;
    }
    wait(500);
    const std::vector<qint64> enteredAtNs = play(console, times);
    const CrowdResult result = crowd.finish(30000);
    crowd.stop();
    console.stopPhones();
    for (int drawn = 1; drawn <= numbers; ++drawn) {
        const qint64 at = result.receiptNs[size_t(drawn)];
        if (at > 0)
            delivery.push_back(at - enteredAtNs[size_t(drawn)]);
    }
    seen.complete += result.complete;
    seen.failed += result.failed;
    seen.broken += result.broken;
    return true;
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

    const KeepAwake awake;
    Times quiet;
    Times busy;
    std::vector<qint64> delivery;
    CrowdResult seen;
    for (int round = 0; round < rounds; ++round) {
        play(console, quiet);
        console.newGame();
        if (!playFollowed(console, busy, delivery, seen))
            return 1;
        console.newGame();
    }

    std::printf("The console at 1366x768 through %d games of %d numbers each way on %d cards, one every %d ms:\n",
                rounds, numbers, cardCount, numberIntervalMs);
    line("Enter", quiet.enterNs, busy.enterNs);
    line("repaint", quiet.repaintNs, busy.repaintNs);
    const double enterRatio = medianMs(busy.enterNs) / std::max(medianMs(quiet.enterNs), 1e-6);
    std::printf("  Enter with the pages against without: %+.1f%% (target: within 10%%, %s)\n",
                (enterRatio - 1) * 100, std::abs(enterRatio - 1) <= 0.10 ? "met" : "missed");
    std::printf("  pages with every number, in order: %d of %d in %d games (lost their connection: %d, "
                "out of order: %d)\n",
                seen.complete, rounds * pageCount, rounds, seen.failed, seen.broken);
    std::printf("  from Enter to the last page's receipt: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                medianMs(delivery), percentileMs(delivery, 0.99), worstMs(delivery));
    return seen.complete == rounds * pageCount ? 0 : 1;
}
