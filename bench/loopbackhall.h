#pragma once

// Phones on loopback for the benchmarks: pages that follow a game through
// the phones' service's WebSocket and note when each number reached them.

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bench {

inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double medianMs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 0 : double(ns.at(ns.size() / 2)) / 1e6;
}

inline double worstMs(const std::vector<qint64> &ns)
{
    return ns.empty() ? 0 : double(*std::max_element(ns.begin(), ns.end())) / 1e6;
}

inline double percentileMs(std::vector<qint64> ns, double fraction)
{
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 0 : double(ns.at(size_t(fraction * double(ns.size() - 1)))) / 1e6;
}

// How many numbers a state holds, read as cheaply as a phone would not
// need to: the phones' own work is not the console's computer's.
inline int drawnCount(const QString &state)
{
    const qsizetype start = state.indexOf(QLatin1String("\"estratti\":[")) + 12;
    const qsizetype end = state.indexOf(u']', start);
    if (start < 12 || end < 0 || end == start)
        return 0;
    return int(QStringView(state).sliced(start, end - start).count(u',')) + 1;
}

// The hall's phones: each page notes when each number reached it.
class Hall : public QThread
{
public:
    Hall(int pageCount, int numbers) : pageCount(pageCount), numbers(numbers) {}

    const int pageCount;
    const int numbers;
    quint16 port = 0;
    // receipts[number of numbers drawn] = the latest receipt among pages
    std::vector<std::atomic<qint64>> latest = std::vector<std::atomic<qint64>>(numbers + 1);
    std::atomic<int> complete{0};   // pages that had every number, each once and in order
    std::atomic<int> connected{0};
    QSemaphore ready;

protected:
    void run() override
    {
        // The phones are other computers: here they yield to the console.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
        QObject context;
        std::vector<QWebSocket *> pages;
        for (int index = 0; index < pageCount; ++index) {
            auto *page = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, &context);
            auto expected = std::make_shared<int>(1);   // the count of numbers of the next state
            QObject::connect(page, &QWebSocket::connected, &context, [this] {
                if (++connected == pageCount)
                    ready.release();
            });
            QObject::connect(page, &QWebSocket::textMessageReceived, &context, [this, expected](const QString &text) {
                const qint64 at = nowNs();
                const int drawn = drawnCount(text);
                if (drawn == 0)
                    return;
                *expected = drawn == *expected ? drawn + 1 : -1;
                if (*expected < 0)
                    return;
                qint64 seen = latest[size_t(drawn)].load();
                while (seen < at && !latest[size_t(drawn)].compare_exchange_weak(seen, at)) {
                }
                if (drawn == numbers)
                    ++complete;
            });
            page->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/eventi").arg(port)));
            pages.push_back(page);
        }
        exec();
    }
};

} // namespace bench
