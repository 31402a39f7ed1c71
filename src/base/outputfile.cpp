#include "base/outputfile.h"

#include "base/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// A failed system call inside the writer, turned into a Failure naming the
// output at its edge.
struct SystemError
{
    int error;
};

// The one temporary name an output may have at a time, for the signal
// handler: plain storage, written before the name exists on disk.
char pendingName[PATH_MAX + 1];
volatile std::sig_atomic_t hasPendingName = 0;

void setPendingName(const QByteArray &name)
{
    hasPendingName = 0;
    if (name.size() > PATH_MAX)
        return;
    std::memcpy(pendingName, name.constData(), size_t(name.size()) + 1);
    hasPendingName = 1;
}

void clearPendingName()
{
    hasPendingName = 0;
}

extern "C" void removePendingAndDie(int signalNumber)
{
    removePendingOutput();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

Failure cannotWrite(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("impossibile scrivere '%1': %2").arg(path, reason));
}

Failure cannotWrite(const QString &path, int error)
{
    return cannotWrite(path, systemErrorText(error));
}

QString databaseLogName()
{
    return QStringLiteral("è il nome del registro delle modifiche del database accanto, che SQLite leggerebbe "
                          "con il database: scegliete un altro nome");
}

// What an existing regular file holds that no output may take the place
// of, read from its first bytes and its name.
enum class Kept {
    Nothing,
    Database,
    DatabaseLog,   // a write-ahead log, a rollback journal or a shared-memory index
    GameFile,
};

Kept keptKind(const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    unsigned char head[16] = {};
    ssize_t read = 0;
    if (descriptor >= 0) {
        read = ::pread(descriptor, head, sizeof head, 0);
        ::close(descriptor);
    }
    if (read == ssize_t(sizeof head) && std::memcmp(head, "SQLite format 3", 16) == 0)
        return Kept::Database;
    static constexpr unsigned char walMagic[] = {0x37, 0x7f, 0x06};
    static constexpr unsigned char journalMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (read >= 4 && std::memcmp(head, walMagic, 3) == 0 && (head[3] == 0x82 || head[3] == 0x83))
        return Kept::DatabaseLog;
    if (read >= 8 && std::memcmp(head, journalMagic, 8) == 0)
        return Kept::DatabaseLog;
    const QString name = QFile::decodeName(path);
    if (name.endsWith(QLatin1String(".tombola"), Qt::CaseInsensitive))
        return Kept::GameFile;
    // The shared-memory index has no mark of its own: it is known by the
    // database beside it.
    if (name.endsWith(QLatin1String("-shm"))) {
        const QByteArray database = path.first(path.size() - 4);
        struct stat beside;
        if (::stat(database.constData(), &beside) == 0 && S_ISREG(beside.st_mode)
            && keptKind(database) == Kept::Database)
            return Kept::DatabaseLog;
    }
    return Kept::Nothing;
}

// True when target is named as SQLite names a database's rollback journal,
// write-ahead log or its index, beside a database of that name: SQLite
// would take such a file for the log at its next opening, and reading the
// database would make files beside it.
bool namesDatabaseLog(const QByteArray &target)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (!target.endsWith(suffix))
            continue;
        const QByteArray database = target.first(target.size() - qsizetype(std::strlen(suffix)));
        struct stat beside;
        return ::stat(database.constData(), &beside) == 0 && S_ISREG(beside.st_mode)
               && keptKind(database) == Kept::Database;
    }
    return false;
}

// FNV-1a: a tag that stays the same for a name across runs and versions.
quint32 nameTag(const QByteArray &name)
{
    quint32 hash = 2166136261u;
    for (char c : name) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

// Writes to a file descriptor through a buffer of its own, keeping the
// first error: PDF writers ignore what write() returns, so the caller reads
// the error back when the content is complete.
class DescriptorDevice : public QIODevice
{
public:
    explicit DescriptorDevice(int descriptor)
        : m_descriptor(descriptor)
    {
        QIODevice::open(QIODevice::WriteOnly);
    }

    int error() const { return m_error; }
    // The first bytes written, enough to know a database.
    const QByteArray &head() const { return m_head; }

    bool flushBuffer()
    {
        const char *data = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && m_error == 0) {
            const ssize_t written = ::write(m_descriptor, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_error = written < 0 ? errno : ENOSPC;
                setErrorString(systemErrorText(m_error));
                break;
            }
            data += written;
            left -= written;
        }
        m_buffer.clear();
        return m_error == 0;
    }

    bool seek(qint64 position) override
    {
        // Appends only: a writer that seeks back would get wrong bytes.
        return position == pos() && QIODevice::seek(position);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        if (m_head.size() < headSize)
            m_head.append(data, std::min(qsizetype(size), headSize - m_head.size()));
        m_buffer.append(data, qsizetype(size));
        if (m_buffer.size() >= bufferSize && !flushBuffer())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype bufferSize = 1 << 16;
    static constexpr qsizetype headSize = 16;

    int m_descriptor;
    int m_error = 0;
    QByteArray m_buffer;
    QByteArray m_head;
};

// The file being written until it takes its name: unnamed where the file
// system allows it, else under a short hidden name removed on any failure.
class PendingFile
{
public:
    PendingFile(const QByteArray &folder, const QByteArray &prefix)
        : m_folder(folder)
        , m_prefix(prefix + QByteArray::number(::getpid()) + '-')
    {
        m_descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_descriptor >= 0)
            return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            throw SystemError{errno};
        m_name = folder + '/' + m_prefix + "XXXXXX";
        m_descriptor = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (m_descriptor < 0)
            throw SystemError{errno};
        setPendingName(m_name);
        // mkstemp makes the file private; give it what a new file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_descriptor, 0666 & ~mask);
    }

    ~PendingFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_name.isEmpty()) {
            ::unlink(m_name.constData());
            clearPendingName();
        }
    }

    int descriptor() const { return m_descriptor; }

    // Gives the written file the name target: only if no file has it when
    // replace is false (returns false then), else replacing it in one step.
    bool install(const QByteArray &target, bool replace)
    {
        if (m_name.isEmpty()) {
            if (!replace)
                return linkUnnamed(target);
            // rename() alone replaces; the unnamed file first needs a name of its own.
            for (;;) {
                const QByteArray name = m_folder + '/' + m_prefix
                    + QByteArray::number(QRandomGenerator::global()->generate(), 16);
                setPendingName(name);
                if (linkUnnamed(name)) {
                    m_name = name;
                    break;
                }
            }
        }
        if (replace) {
            if (::rename(m_name.constData(), target.constData()) != 0)
                throw SystemError{errno};
        } else {
            if (::link(m_name.constData(), target.constData()) != 0) {
                if (errno == EEXIST)
                    return false;
                throw SystemError{errno};
            }
            ::unlink(m_name.constData());
        }
        m_name.clear();
        clearPendingName();
        return true;
    }

private:
    // False when a file already has the name.
    bool linkUnnamed(const QByteArray &name)
    {
        if (::linkat(m_descriptor, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        // Without CAP_DAC_READ_SEARCH the descriptor is linked through /proc.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_descriptor);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        throw SystemError{errno};
    }

    QByteArray m_folder;
    QByteArray m_prefix;
    QByteArray m_name;   // empty while the file has no name
    int m_descriptor = -1;
};

void syncFolder(const QByteArray &folder)
{
    // Makes the new name survive a power cut; the file itself is already
    // complete and in place, so a file system that cannot sync a folder
    // changes nothing for the user.
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// SQLite finds a database's rollback journal and write-ahead log by the
// database's name alone and replays them into whatever file has that name:
// the log of a database replaced (or of one deleted without it) would turn
// a new database into a mix of both. The logs go first, then the index of
// the log; false when there was none.
bool removeLogs(const QByteArray &target)
{
    bool removed = false;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QByteArray log = target + suffix;
        struct stat file;
        if (::lstat(log.constData(), &file) != 0 || !(S_ISREG(file.st_mode) || S_ISLNK(file.st_mode)))
            continue;
        if (::unlink(log.constData()) != 0 && errno != ENOENT)
            throw SystemError{errno};
        removed = true;
    }
    return removed;
}

} // namespace

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("spazio esaurito sul disco");
    case EDQUOT: return QStringLiteral("quota del disco esaurita");
    case EFBIG: return QStringLiteral("file troppo grande");
    case EIO: return QStringLiteral("errore di lettura o scrittura sul disco");
    case EACCES:
    case EPERM: return QStringLiteral("permesso negato");
    case EROFS: return QStringLiteral("file system di sola lettura");
    case ENOENT: return QStringLiteral("file o cartella inesistente");
    case ENOTDIR: return QStringLiteral("una parte del percorso non è una cartella");
    case EISDIR: return QStringLiteral("è una cartella");
    case ENAMETOOLONG: return QStringLiteral("nome del file troppo lungo");
    case EEXIST: return QStringLiteral("il file esiste già");
    case ELOOP: return QStringLiteral("troppi collegamenti simbolici");
    case EMFILE:
    case ENFILE: return QStringLiteral("troppi file aperti");
    case ENOMEM: return QStringLiteral("memoria esaurita");
    case EBUSY: return QStringLiteral("file o dispositivo occupato");
    case ETXTBSY: return QStringLiteral("file in uso");
    case EXDEV: return QStringLiteral("file su dischi diversi");
    case EMLINK: return QStringLiteral("troppi collegamenti al file");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

void removeStrayFiles(const QByteArray &folder, const QByteArray &prefix)
{
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        const QByteArray rest = name.sliced(prefix.size());
        const qsizetype dash = rest.indexOf('-');
        bool isNumber = false;
        const qint64 process = dash > 0 ? rest.first(dash).toLongLong(&isNumber) : 0;
        if (!isNumber || process <= 0 || process == ::getpid())
            continue;
        if (::kill(pid_t(process), 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray stray = folder + '/' + name;
        struct stat file;
        if (::lstat(stray.constData(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid())
            ::unlink(stray.constData());
    }
    ::closedir(entries);
}

QByteArray pendingNamePrefix(const QByteArray &targetFileName)
{
    return ".numerella-" + QByteArray::number(nameTag(targetFileName), 16).rightJustified(8, '0') + '-';
}

OutputResult writeOutputFile(const QString &path, const OutputFill &fill, const QStringList &inputs,
                             bool replaceExisting, const DatabaseCheck &mayReplaceDatabase)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        throw cannotWrite(path, QStringLiteral("manca il nome del file"));

    // Past the file size limit (ulimit -f) the system would end the
    // program with SIGXFSZ and no word; ignored, the write fails with EFBIG.
    struct sigaction sizeSignal;
    if (::sigaction(SIGXFSZ, nullptr, &sizeSignal) == 0 && sizeSignal.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);

    struct stat existing;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &existing) == 0;
    if (!exists && errno != ENOENT)
        throw cannotWrite(path, errno);
    QByteArray target;
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            throw cannotWrite(path, EISDIR);
        if (!S_ISREG(existing.st_mode))
            throw cannotWrite(path, QStringLiteral("non è un file normale (è un dispositivo, una pipe o un socket)"));
        for (const QString &input : inputs) {
            struct stat read;
            if (::stat(QFile::encodeName(input).constData(), &read) == 0 && read.st_dev == existing.st_dev
                && read.st_ino == existing.st_ino) {
                throw Failure(QStringLiteral("impossibile scrivere '%1': è lo stesso file di '%2', "
                                             "che non si può sovrascrivere").arg(path, input));
            }
        }
        // Through a symbolic link: the file it leads to is the one replaced.
        char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
        if (!real)
            throw cannotWrite(path, errno);
        target = real;
        std::free(real);
        switch (keptKind(target)) {
        case Kept::Database:
            if (!mayReplaceDatabase) {
                throw cannotWrite(path, QStringLiteral("è un database (un archivio delle cartelle, una partita o "
                                                       "un altro archivio), che non viene mai sostituito: "
                                                       "scegliete un altro nome"));
            }
            if (!mayReplaceDatabase(QFile::decodeName(target))) {
                throw cannotWrite(path, QStringLiteral("è un database ma non un archivio delle cartelle (una "
                                                       "partita, una serata o un archivio di un altro programma), "
                                                       "e non viene mai sostituito: scegliete un altro nome"));
            }
            break;
        case Kept::DatabaseLog:
            throw cannotWrite(path, QStringLiteral("è il registro delle modifiche di un database, che non viene "
                                                   "mai sostituito: scegliete un altro nome"));
        case Kept::GameFile:
            throw cannotWrite(path, QStringLiteral("è il file di una partita, che non viene mai sostituito: "
                                                   "scegliete un altro nome"));
        case Kept::Nothing:
            break;
        }
        if (namesDatabaseLog(target))
            throw cannotWrite(path, databaseLogName());
        if (!replaceExisting)
            return OutputResult::Exists;
    } else {
        // The folder as the system resolves it, never cleaned by text:
        // "missing/../Data.prm" names no file, while its cleaned form would
        // name the store beside it.
        const QByteArray raw = QFile::encodeName(path);
        const qsizetype slash = raw.lastIndexOf('/');
        const QByteArray given = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : raw.left(slash);
        char *real = ::realpath(given.constData(), nullptr);
        if (!real)
            throw cannotWrite(path, errno);
        target = QByteArray(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + QFile::encodeName(info.fileName());
        std::free(real);
        if (namesDatabaseLog(target))
            throw cannotWrite(path, databaseLogName());
    }
    const qsizetype lastSlash = target.lastIndexOf('/');
    const QByteArray folder = lastSlash == 0 ? QByteArray("/") : target.left(lastSlash);
    const QByteArray prefix = pendingNamePrefix(target.sliced(lastSlash + 1));
    removeStrayFiles(folder, prefix);

    try {
        PendingFile file(folder, prefix);
        bool isDatabase = false;
        {
            DescriptorDevice device(file.descriptor());
            // A fill that stops because a write failed (a full disk) is a
            // failure, never a quiet stop.
            if (!fill(device)) {
                if (device.error() != 0)
                    throw cannotWrite(path, device.error());
                return OutputResult::Stopped;
            }
            if (device.error() == 0)
                device.flushBuffer();
            if (device.error() != 0)
                throw cannotWrite(path, device.error());
            isDatabase = device.head() == QByteArrayView("SQLite format 3", 16);
        }
        if (exists && ::fchmod(file.descriptor(), existing.st_mode & 07777) != 0)
            throw SystemError{errno};
        if (::fsync(file.descriptor()) != 0)
            throw SystemError{errno};
        // The old logs' removal reaches the disk before the new name does:
        // a power cut in between leaves the earlier database without its
        // log, never the new one with it.
        if (isDatabase && removeLogs(target))
            syncFolder(folder);
        // The descriptor stays open until the file has its name: an unnamed
        // file vanishes with its last descriptor.
        if (!file.install(target, exists))
            return OutputResult::Exists;
    } catch (const SystemError &failed) {
        throw cannotWrite(path, failed.error);
    }
    syncFolder(folder);
    return OutputResult::Written;
}

void removePendingOutput() noexcept
{
    if (hasPendingName)
        ::unlink(pendingName);
}

void removeOutputOnSignals()
{
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, removePendingAndDie);
}

} // namespace base
