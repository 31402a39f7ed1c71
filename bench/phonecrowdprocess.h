#pragma once

// The benches' side of phonecrowd, the hall's phones in a process of their
// own, and the figures they share: quantiles of times, and memory and CPU
// time read from /proc.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace bench {

// steady_clock is CLOCK_MONOTONIC, the clock phonecrowd's receipts are in.
inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double percentileMs(std::vector<qint64> ns, double fraction)
{
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 0 : double(ns.at(size_t(fraction * double(ns.size() - 1)))) / 1e6;
}

inline double medianMs(const std::vector<qint64> &ns)
{
    return percentileMs(ns, 0.5);
}

inline double worstMs(const std::vector<qint64> &ns)
{
    return ns.empty() ? 0 : double(*std::max_element(ns.begin(), ns.end())) / 1e6;
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"); 0 when absent.
inline qint64 statusKb(const QString &statusPath, const QByteArray &field)
{
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline double ownMb(const QByteArray &field)
{
    return double(statusKb(QStringLiteral("/proc/self/status"), field)) / 1024;
}

// utime + stime of a process or thread from its stat file, in nanoseconds
// (the kernel counts them in clock ticks, 10 ms here).
inline qint64 cpuNs(const QString &statPath)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The name in brackets may hold spaces: the fields count from after it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * (1000000000LL / sysconf(_SC_CLK_TCK));
}

// The stat file of this process's thread of that name, empty when none.
inline QString threadStat(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return tasks.filePath(tid + QStringLiteral("/stat"));
    }
    return {};
}

// What phonecrowd saw of a game.
struct CrowdResult
{
    std::vector<qint64> receiptNs;   // by count of numbers drawn, 0 when no page had it
    int complete = 0;                // pages with every number, in order
    int failed = 0;                  // pages that lost their connection
    int broken = 0;                  // pages that missed a state or had one out of order
    bool reported = false;
};

class PhoneCrowd
{
public:
    // Starts followers pages on the service's port; extra goes to phonecrowd
    // as it is (--priority, --threads). False when the program cannot start.
    bool start(quint16 port, int followers, int numbers, const QStringList &extra = {})
    {
        m_numbers = numbers;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/phonecrowd"),
                        QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--followers"),
                                    QString::number(followers), QStringLiteral("--numbers"), QString::number(numbers)}
                            + extra);
        if (!m_process.waitForStarted()) {
            std::fprintf(stderr, "phonecrowd did not start: %s\n", qPrintable(m_process.errorString()));
            return false;
        }
        return true;
    }

    // The pages following, once phonecrowd says so; -1 when it does not
    // within the time.
    int waitConnected(int timeoutMs)
    {
        const QByteArray line = nextLine(QDeadlineTimer(timeoutMs));
        return line.startsWith("connected ") ? line.mid(10).toInt() : -1;
    }

    // phonecrowd's CPU time so far, all its threads.
    qint64 cpuNs() const { return bench::cpuNs(procPath(QStringLiteral("stat"))); }
    // phonecrowd's peak resident memory.
    double peakMb() const { return double(statusKb(procPath(QStringLiteral("status")), "VmHWM")) / 1024; }

    // Waits up to timeoutMs for every page to have the last number, then
    // ends the game and reads what the pages saw. The pages stay connected,
    // and phonecrowd running, until stop().
    CrowdResult finish(int timeoutMs)
    {
        CrowdResult result;
        result.receiptNs.assign(size_t(m_numbers) + 1, 0);
        QDeadlineTimer deadline(timeoutMs);
        bool ended = false;
        for (;;) {
            const QByteArray line = nextLine(deadline);
            if (line.isEmpty() && !ended) {
                m_process.write("end\n");
                ended = true;
                deadline = QDeadlineTimer(30000);
                continue;
            }
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "receipt" && words.size() == 3) {
                const int count = words.at(1).toInt();
                if (count > 0 && count <= m_numbers)
                    result.receiptNs[size_t(count)] = words.at(2).toLongLong();
            } else if (words.value(0) == "failed") {
                result.failed = words.value(1).toInt();
            } else if (words.value(0) == "broken") {
                result.broken = words.value(1).toInt();
            } else if (words.value(0) == "complete") {
                result.complete = words.value(1).toInt();
                result.reported = true;
                break;
            } else if (line.isEmpty()) {
                break;
            }
        }
        return result;
    }

    // The end of its input closes every page and ends phonecrowd.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    ~PhoneCrowd() { stop(); }

private:
    QString procPath(const QString &file) const
    {
        return QStringLiteral("/proc/%1/%2").arg(m_process.processId()).arg(file);
    }

    QByteArray nextLine(const QDeadlineTimer &deadline)
    {
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    int m_numbers = 0;
};

} // namespace bench
