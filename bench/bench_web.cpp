// Times the phones' service with a full hall on loopback: 300 pages follow
// a whole game of 90 numbers, one every 50 ms. Measured:
// - from publishing a number to the last page's receipt (median, worst);
// - what publish() costs the console's thread;
// - how late the console's thread runs a 5 ms timer while the service
//   serves the hall, against the same game with the service stopped: the
//   console repaints from that same event loop, so its lateness is what a
//   repaint would wait.
// The pages run in a thread of their own, as phones would run elsewhere.

#include "loopbackhall.h"
#include "web/phoneservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace bench;

constexpr int pageCount = 300;
constexpr int numbers = 90;
constexpr int numberIntervalMs = 50;
constexpr int tickMs = 5;

struct Run
{
    std::vector<qint64> publishCostNs;
    std::vector<qint64> lateNs;            // the console's timer, how late each tick ran
    std::vector<qint64> publishedAtNs = std::vector<qint64>(numbers + 1);
};

// Plays 90 numbers on the console's thread, publishing each when a service
// is given, while a 5 ms timer measures the thread's lateness.
Run playGame(web::PhoneService *service)
{
    Run run;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 nextTick = tickMs * 1000000LL;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(tickMs);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.lateNs.push_back(std::max<qint64>(0, now - nextTick));
        nextTick = now + tickMs * 1000000LL;
    });
    web::HallSnapshot snapshot;
    snapshot.game = QStringLiteral("bench");
    snapshot.prize = QStringLiteral("Ambo");
    QTimer drawer;
    drawer.setInterval(numberIntervalMs);
    QObject::connect(&drawer, &QTimer::timeout, &loop, [&] {
        snapshot.drawn.append(int(snapshot.drawn.size()) * 37 % 91 + 1);
        if (service) {
            const qint64 before = nowNs();
            run.publishedAtNs[size_t(snapshot.drawn.size())] = before;
            service->publish(snapshot);
            run.publishCostNs.push_back(nowNs() - before);
        }
        if (snapshot.drawn.size() == numbers) {
            drawer.stop();
            QTimer::singleShot(500, &loop, &QEventLoop::quit);
        }
    });
    ticker.start();
    drawer.start();
    loop.exec();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);

    const Run quiet = playGame(nullptr);

    web::PhoneService service([](int) { return std::optional<web::CardView>(); });
    service.start({QHostAddress::LocalHost, 0});
    const Run empty = playGame(&service);

    service.publish({});
    Hall hall(pageCount, numbers);
    hall.port = service.port();
    hall.start();
    if (!hall.ready.tryAcquire(1, 60000)) {
        std::fprintf(stderr, "only %d pages of %d joined\n", hall.connected.load(), pageCount);
        return 1;
    }
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    const Run full = playGame(&service);
    QElapsedTimer waited;
    waited.start();
    while (hall.complete.load() < pageCount && waited.elapsed() < 30000)
        QThread::msleep(10);

    std::vector<qint64> delivery;
    for (int drawn = 1; drawn <= numbers; ++drawn) {
        const qint64 at = hall.latest[size_t(drawn)].load();
        if (at > 0)
            delivery.push_back(at - full.publishedAtNs[size_t(drawn)]);
    }
    hall.quit();
    hall.wait();

    std::printf("%d pages following a game of %d numbers, one every %d ms, on loopback:\n", pageCount, numbers,
                numberIntervalMs);
    std::printf("  pages with every number, in order: %d of %d\n", hall.complete.load(), pageCount);
    std::printf("  from publishing a number to the last page's receipt: median %.2f ms, worst %.2f ms\n",
                medianMs(delivery), worstMs(delivery));
    std::printf("  publish() on the console's thread: median %.4f ms, worst %.4f ms (no pages: median %.4f ms)\n",
                medianMs(full.publishCostNs), worstMs(full.publishCostNs), medianMs(empty.publishCostNs));
    std::printf("  the console's %d ms timer, how late it ran (median / 99th percentile / worst):\n", tickMs);
    std::printf("    service stopped:        %.3f / %.3f / %.3f ms\n", medianMs(quiet.lateNs),
                percentileMs(quiet.lateNs, 0.99), worstMs(quiet.lateNs));
    std::printf("    service, no pages:      %.3f / %.3f / %.3f ms\n", medianMs(empty.lateNs),
                percentileMs(empty.lateNs, 0.99), worstMs(empty.lateNs));
    std::printf("    service, %d pages:     %.3f / %.3f / %.3f ms\n", pageCount, medianMs(full.lateNs),
                percentileMs(full.lateNs, 0.99), worstMs(full.lateNs));
    std::printf("    ratio of the 99th percentile, %d pages to stopped: %.2f\n", pageCount,
                percentileMs(full.lateNs, 0.99) / std::max(percentileMs(quiet.lateNs, 0.99), 1e-6));
    return hall.complete.load() == pageCount ? 0 : 1;
}
