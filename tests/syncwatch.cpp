// Loaded with LD_PRELOAD into a test's child process: notes every fsync and
// fdatasync, with the path of what was synced, in the file named by
// NUMERELLA_SYNC_LOG, so a test can see that the game file reached the disk
// before a call returned. Built without sanitizers: it runs before them.

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace {

void note(const char *call, int descriptor)
{
    const char *log = std::getenv("NUMERELLA_SYNC_LOG");
    if (!log)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    dprintf(out, "%s %s\n", call, path);
    close(out);
}

template<typename Call>
Call real(const char *name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor)
{
    static const auto call = real<int (*)(int)>("fsync");
    const int result = call(descriptor);
    if (result == 0)
        note("fsync", descriptor);
    return result;
}

extern "C" int fdatasync(int descriptor)
{
    static const auto call = real<int (*)(int)>("fdatasync");
    const int result = call(descriptor);
    if (result == 0)
        note("fdatasync", descriptor);
    return result;
}
