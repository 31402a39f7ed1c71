// The phones' service at the size of a big hall: 5000 pages (or --followers)
// follow a game of 90 numbers, one a second (or --interval-ms), from
// phonecrowd, a process of its own on loopback. Measured:
// - the pages that joined, and those that had every number in order;
// - from publishing a number to its receipt by the last page (median, 99th
//   percentile, worst over the 90 numbers);
// - this process's resident memory before the pages joined, with them and
//   at its peak: the service is what grows;
// - the CPU time of the service's thread ("telefoni") through the game, for
//   each page and number, and phonecrowd's beside it;
// - the service's time to see every page leave at once;
// - what publish() costs the publishing thread, and how late that thread's
//   event loop runs a 5 ms timer through the game against ten numbers' time
//   with the service open and no pages: the console publishes and repaints
//   from one event loop, so its lateness is what a repaint would wait.
// Larger runs (--followers 10000, 20000) show what gives way first: the
// open-files limit, the delivery time or the memory.

#include "phonecrowdprocess.h"
#include "web/hallsnapshot.h"
#include "web/phoneservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace bench;

constexpr int numbers = 90;
// Connections beyond the pages: a page loading while the others follow.
constexpr int connectionMargin = 64;
constexpr double targetP99Ms = 250;
constexpr double targetRssMb = 150;
constexpr int tickMs = 5;
constexpr int quietIntervals = 10;

struct Game
{
    std::vector<qint64> publishedAtNs = std::vector<qint64>(numbers + 1);   // by count of numbers drawn
    std::vector<qint64> publishCostNs;
    std::vector<qint64> lateNs;   // the 5 ms timer, how late each tick ran
};

// Draws a number every intervalMs from this thread's event loop, as the
// console does, and publishes it when there is a service; a 5 ms timer
// meanwhile measures how late the loop runs. Without a service, the same
// loop for as long, publishing nothing.
Game play(web::PhoneService *service, web::HallSnapshot &snapshot, int intervalMs, int intervals)
{
    Game game;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 nextTick = tickMs * 1000000LL;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        game.lateNs.push_back(std::max<qint64>(0, now - nextTick));
        nextTick = now + tickMs * 1000000LL;
    });
    int drawn = 0;
    QTimer drawer;
    drawer.setTimerType(Qt::PreciseTimer);
    drawer.setInterval(intervalMs);
    QObject::connect(&drawer, &QTimer::timeout, &loop, [&] {
        // One more interval after the last number, so that its sending is
        // timed too.
        if (drawn == intervals) {
            loop.quit();
            return;
        }
        ++drawn;
        if (service) {
            snapshot.drawn.append((drawn - 1) * 37 % 90 + 1);
            const qint64 before = nowNs();
            game.publishedAtNs[size_t(drawn)] = before;
            service->publish(snapshot);
            game.publishCostNs.push_back(nowNs() - before);
        }
    });
    ticker.start();
    drawer.start();
    loop.exec();
    return game;
}

int optionValue(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value <= 0) {
        std::fprintf(stderr, "--%s wants a positive whole number\n", qPrintable(option.names().constFirst()));
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pages following a game through the phones' service."));
    parser.addHelpOption();
    const QCommandLineOption followersOption(QStringLiteral("followers"), QStringLiteral("Pages following."),
                                             QStringLiteral("N"), QStringLiteral("5000"));
    const QCommandLineOption intervalOption(QStringLiteral("interval-ms"), QStringLiteral("Time between numbers."),
                                            QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption threadsOption(QStringLiteral("crowd-threads"),
                                           QStringLiteral("Threads of phonecrowd's loop (1 or 2)."),
                                           QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({followersOption, intervalOption, threadsOption});
    // The benches' script passes the build folder: not needed here.
    parser.addPositionalArgument(QStringLiteral("build"), QStringLiteral("Ignored."), QStringLiteral("[build]"));
    parser.process(application);
    const int followers = optionValue(parser, followersOption);
    const int intervalMs = optionValue(parser, intervalOption);
    const int crowdThreads = optionValue(parser, threadsOption);

    const double rssStartMb = ownMb("VmRSS");
    web::ServiceLimits limits;
    limits.maxFollowers = followers + connectionMargin;
    limits.maxConnections = followers + connectionMargin;
    web::PhoneService service([](int) { return std::optional<web::CardView>(); });
    service.start({QHostAddress::LocalHost, 0}, limits);
    web::HallSnapshot snapshot;
    snapshot.game = QStringLiteral("bench");
    snapshot.prize = QStringLiteral("Ambo");
    service.publish(snapshot);

    QString serviceStat;
    for (int tries = 0; tries < 100 && serviceStat.isEmpty(); ++tries) {
        QThread::msleep(10);
        serviceStat = threadStat("telefoni");
    }
    if (serviceStat.isEmpty()) {
        std::fprintf(stderr, "the service's thread \"telefoni\" is not to be found\n");
        return 1;
    }
    const double rssBeforeMb = ownMb("VmRSS");
    const Game quiet = play(nullptr, snapshot, intervalMs, quietIntervals);

    // The pages stand for other computers' processors: at the service's own
    // priority neither side waits for the other, and neither for whatever
    // else runs at a lower one.
    PhoneCrowd crowd;
    const int connectSeconds = std::max(120, followers / 50);
    const qint64 joinStart = nowNs();
    if (!crowd.start(service.port(), followers, numbers,
                     {QStringLiteral("--priority"), QStringLiteral("5"), QStringLiteral("--threads"),
                      QString::number(crowdThreads), QStringLiteral("--connect-timeout-s"),
                      QString::number(connectSeconds), QStringLiteral("--timeout-s"),
                      QString::number(numbers * intervalMs / 1000 + 120)}))
        return 1;
    const int connected = crowd.waitConnected((connectSeconds + 30) * 1000);
    const double joinSeconds = double(nowNs() - joinStart) / 1e9;
    if (connected <= 0) {
        std::fprintf(stderr, "no page joined\n");
        return 1;
    }
    // The last joins' work done before the game's clocks start.
    QThread::sleep(1);
    const double rssJoinedMb = ownMb("VmRSS");
    const double hwmJoinedMb = ownMb("VmHWM");

    const qint64 serviceCpuStart = cpuNs(serviceStat);
    const qint64 crowdCpuStart = crowd.cpuNs();
    const Game game = play(&service, snapshot, intervalMs, numbers);
    const CrowdResult result = crowd.finish(30000 + 10 * intervalMs);
    const double serviceCpuS = double(cpuNs(serviceStat) - serviceCpuStart) / 1e9;
    const double crowdCpuS = double(crowd.cpuNs() - crowdCpuStart) / 1e9;
    const double crowdPeakMb = crowd.peakMb();
    const double rssAfterMb = ownMb("VmRSS");
    const double hwmMb = ownMb("VmHWM");

    // Every page leaving at once, as when the hall's network drops.
    bool allGone = false;
    QEventLoop leaving;
    QObject::connect(&service, &web::PhoneService::followersChanged, &leaving, [&](int count) {
        allGone = count == 0;
        if (allGone)
            leaving.quit();
    });
    QTimer::singleShot(60000, &leaving, &QEventLoop::quit);
    const qint64 leaveCpuStart = cpuNs(serviceStat);
    const qint64 leaveStart = nowNs();
    crowd.stop();
    leaving.exec();
    const double leaveSeconds = double(nowNs() - leaveStart) / 1e9;
    const double leaveCpuS = double(cpuNs(serviceStat) - leaveCpuStart) / 1e9;
    if (!result.reported) {
        std::fprintf(stderr, "phonecrowd gave no report\n");
        return 1;
    }

    std::vector<qint64> delivery;
    for (int drawn = 1; drawn <= numbers; ++drawn) {
        if (result.receiptNs[size_t(drawn)] > 0)
            delivery.push_back(result.receiptNs[size_t(drawn)] - game.publishedAtNs[size_t(drawn)]);
    }
    const double p99 = percentileMs(delivery, 0.99);
    // From seconds in all to microseconds for each page and number.
    const double perFollowerNumber = 1e6 / (double(connected) * numbers);

    std::printf("%d pages following a game of %d numbers, one every %d ms, from phonecrowd on loopback "
                "(the service holds at most %d connections; a state with every number is %lld bytes):\n",
                followers, numbers, intervalMs, service.connectionBound(),
                static_cast<long long>(web::snapshotJson(snapshot, numbers).size()));
    std::printf("  pages connected: %d of %d, in %.1f s\n", connected, followers, joinSeconds);
    std::printf("  pages with every number, in order: %d of %d (lost their connection: %d, out of order: %d)\n",
                result.complete, followers, result.failed, result.broken);
    std::printf("  numbers that reached a page: %zu of %d\n", delivery.size(), numbers);
    std::printf("  from publishing a number to the last page's receipt: median %.1f ms, 99th percentile %.1f ms, "
                "worst %.1f ms (target: 99th percentile under %.0f ms, %s)\n",
                medianMs(delivery), p99, worstMs(delivery), targetP99Ms, p99 < targetP99Ms ? "met" : "missed");
    std::printf("  publish() on the publishing thread: median %.4f ms, worst %.4f ms\n", medianMs(game.publishCostNs),
                worstMs(game.publishCostNs));
    std::printf("  the publishing thread's %d ms timer, how late it ran (median / 99th percentile / worst):\n", tickMs);
    std::printf("    service open, no pages: %.3f / %.3f / %.3f ms\n", medianMs(quiet.lateNs),
                percentileMs(quiet.lateNs, 0.99), worstMs(quiet.lateNs));
    std::printf("    %d pages following:   %.3f / %.3f / %.3f ms\n", connected, medianMs(game.lateNs),
                percentileMs(game.lateNs, 0.99), worstMs(game.lateNs));
    std::printf("    ratio of the 99th percentiles: %.2f\n",
                percentileMs(game.lateNs, 0.99) / std::max(percentileMs(quiet.lateNs, 0.99), 1e-6));
    std::printf("  resident memory of this process: at start %.1f MB, service open %.1f MB, pages joined %.1f MB, "
                "after the game %.1f MB; peak %.1f MB, %.1f MB of it reached while the pages joined "
                "(target: under %.0f MB, %s)\n",
                rssStartMb, rssBeforeMb, rssJoinedMb, rssAfterMb, hwmMb, hwmJoinedMb, targetRssMb,
                hwmMb < targetRssMb ? "met" : "missed");
    std::printf("  the service's memory for each page: %.1f kB\n",
                (std::max(rssJoinedMb, rssAfterMb) - rssBeforeMb) * 1024 / connected);
    std::printf("  CPU of the service's thread through the game: %.2f s, %.2f us for each page and number\n",
                serviceCpuS, serviceCpuS * perFollowerNumber);
    std::printf("  CPU of phonecrowd through the game: %.2f s, %.2f us for each page and number; its peak memory "
                "%.1f MB\n",
                crowdCpuS, crowdCpuS * perFollowerNumber, crowdPeakMb);
    if (allGone)
        std::printf("  every page leaving at once: the service counted none after %.2f s, its thread's CPU %.2f s\n",
                    leaveSeconds, leaveCpuS);
    else
        std::printf("  every page leaving at once: the service still counted pages after %.0f s\n", leaveSeconds);
    return result.complete == followers ? 0 : 1;
}
