// Faults put into numerella-tool by the tests through LD_PRELOAD, chosen by
// the comma-separated words of NUMERELLA_FAULT:
//   fsync           every fsync() and fdatasync() fails with EIO, as on a
//                   failing disk
//   no-unnamed      open() with O_TMPFILE fails with EOPNOTSUPP, as on file
//                   systems without unnamed files
//   kill-at-rename  SIGKILL as an output's hidden file takes its name
//   term-at-rename  SIGTERM at the same moment
//   kill-at-link    SIGKILL as a new game file's hidden file is linked to
//                   its name
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool hasFault(const char *word)
{
    const char *faults = std::getenv("NUMERELLA_FAULT");
    if (!faults)
        return false;
    const size_t length = std::strlen(word);
    for (const char *at = faults; (at = std::strstr(at, word)) != nullptr; at += length) {
        const bool starts = at == faults || at[-1] == ',';
        const bool ends = at[length] == '\0' || at[length] == ',';
        if (starts && ends)
            return true;
    }
    return false;
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int openWith(const char *symbol, const char *path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE && hasFault("no-unnamed")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Open = int (*)(const char *, int, ...);
    return next<Open>(symbol)(path, flags, mode);
}

} // namespace

extern "C" {

int fsync(int descriptor)
{
    if (hasFault("fsync")) {
        errno = EIO;
        return -1;
    }
    using Sync = int (*)(int);
    return next<Sync>("fsync")(descriptor);
}

int fdatasync(int descriptor)
{
    if (hasFault("fsync")) {
        errno = EIO;
        return -1;
    }
    using Sync = int (*)(int);
    return next<Sync>("fdatasync")(descriptor);
}

int rename(const char *from, const char *to)
{
    if (std::strstr(from, "/.numerella-")) {
        if (hasFault("kill-at-rename"))
            ::raise(SIGKILL);
        if (hasFault("term-at-rename"))
            ::raise(SIGTERM);
    }
    using Rename = int (*)(const char *, const char *);
    return next<Rename>("rename")(from, to);
}

int link(const char *from, const char *to)
{
    if (std::strstr(from, "/.numerella-") && hasFault("kill-at-link"))
        ::raise(SIGKILL);
    using Link = int (*)(const char *, const char *);
    return next<Link>("link")(from, to);
}

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return openWith("open", path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return openWith("open64", path, flags, mode);
}

} // extern "C"
