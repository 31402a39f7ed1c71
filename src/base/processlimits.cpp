/*
 * Probes the process's limits before Qt starts. enoughDescriptors raises the soft open-file limit
 * to the hard one and opens /dev/null up to needed times, then closes them all.
 * startWithEnoughDescriptors first fills any closed standard descriptor, so the probe does not
 * count those numbers as free. enoughAddressSpace reserves and releases an untouched mapping, and
 * addressSpaceInUse reads /proc/self/statm.
 */
#include "base/processlimits.h"

#include <QFile>

#include <vector>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace base {

bool enoughDescriptors(int needed)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<int> opened;
    opened.reserve(size_t(needed));
    while (int(opened.size()) < needed) {
        const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            break;
        opened.push_back(descriptor);
    }
    for (int descriptor : opened)
        ::close(descriptor);
    // Any open failure counts as too few: with needed 100 and a failure at the 50th, the 49 are
    // closed and false is returned.
    return int(opened.size()) == needed;
}

bool startWithEnoughDescriptors(const char *program, int needed)
{
    keepStandardFilesOpen();
    if (enoughDescriptors(needed))
        return true;
    // The added 3 counts standard input, output and error, so needed 64 prints 67.
    std::fprintf(stderr, "%s: il sistema lascia aprire troppo pochi file (ulimit -n): ne servono almeno %d\n",
                 program, needed + 3);
    return false;
}

bool enoughAddressSpace(qint64 bytes)
{
    // An inaccessible mapping costs no memory, yet counts against the limit.
    void *reserve = ::mmap(nullptr, size_t(bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED)
        return false;
    ::munmap(reserve, size_t(bytes));
    return true;
}

qint64 addressSpaceInUse()
{
    // The first field of statm: the whole program's size, in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // An empty or unreadable first field parses as 0, which gives 0 bytes.
    const QByteArray pages = statm.readLine().split(' ').value(0);
    return pages.toLongLong() * ::sysconf(_SC_PAGESIZE);
}

void keepStandardFilesOpen()
{
    for (int standard = 0; standard <= 2; ++standard) {
        // Only a descriptor that fcntl reports as EBADF, meaning closed, gets replaced.
        if (::fcntl(standard, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: the one just found closed.
        const int descriptor = ::open("/dev/null", O_RDWR);
        // A different number means the standard one was not the lowest free one, so the extra
        // descriptor is closed again.
        if (descriptor >= 0 && descriptor != standard)
            ::close(descriptor);
    }
}

} // namespace base
