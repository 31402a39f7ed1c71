/*
 * Checks a SQLite file before SQLite is let near it. fileState identifies the file by stat,
 * including any WAL beside it, so two states can be compared. readSqliteHeader opens only the file
 * a state describes and reads its 100-byte header directly. The header tells whether the file is
 * SQLite, whether it uses WAL, and whether it is shorter than its page count. runStatement and
 * DeadlineGuard then run statements on an open connection, the guard interrupting them past a
 * deadline.
 */
#include "store/sqlitefile.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "store/databasetext.h"

#include <QFile>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

bool operator==(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool operator==(const FileState &a, const FileState &b)
{
    // Every field must match, including the log's size and time, so a change to either file makes
    // the states differ.
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified
           && a.changed == b.changed && a.hasWal == b.hasWal && a.walSize == b.walSize
           && a.walModified == b.walModified;
}

std::optional<FileState> fileState(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat file;
    // stat follows symbolic links, so the state is that of the file a link points to.
    if (::stat(name.constData(), &file) != 0)
        return std::nullopt;
    FileState state;
    state.device = file.st_dev;
    state.inode = file.st_ino;
    state.size = file.st_size;
    state.modified = file.st_mtim;
    state.changed = file.st_ctim;
    struct stat wal;
    if (::stat((name + "-wal").constData(), &wal) == 0) {
        state.hasWal = true;
        state.walSize = wal.st_size;
        state.walModified = wal.st_mtim;
    }
    // errno is cleared so that a nullopt for a path that exists but is not a regular file is told
    // apart from a failed stat, whose errno stays set.
    errno = 0;
    return S_ISREG(file.st_mode) ? std::optional<FileState>(state) : std::nullopt;
}

SqliteHeader readSqliteHeader(const QString &path, const FileState &state)
{
    // O_NONBLOCK keeps the open from waiting when the path now names a FIFO.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw Failure(base::systemErrorText(errno));
    std::array<unsigned char, 100> bytes{};
    struct stat opened;
    // The opened file must have state's inode and device, so a file swapped in after fileState ran
    // is refused rather than read.
    const bool same = ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)
                      && opened.st_ino == state.inode && opened.st_dev == state.device;
    const ssize_t read = same ? ::pread(descriptor, bytes.data(), bytes.size(), 0) : 0;
    ::close(descriptor);
    if (!same)
        throw Failure(QStringLiteral("non è un file normale"));

    SqliteHeader header;
    // The 16 compared bytes include the string's terminating zero. A shorter file or one with
    // another start comes back not readable.
    if (read != ssize_t(bytes.size()) || std::memcmp(bytes.data(), "SQLite format 3", 16) != 0)
        return header;
    header.readable = true;
    // Byte 18 is the header's write version, which is 2 in WAL mode.
    header.wal = bytes[18] == 2;
    const auto word = [&bytes](int at) {
        return quint32(bytes[at]) << 24 | quint32(bytes[at + 1]) << 16 | quint32(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    // A stored page size of 1 stands for 65536, which two bytes cannot hold.
    const quint32 pageSize = bytes[16] == 0 && bytes[17] == 1 ? 65536 : quint32(bytes[16]) << 8 | bytes[17];
    const quint32 pageCount = word(28);
    // The page count is trustworthy only when the writer stamped it with the
    // same change number as the file; a file in WAL mode may have pages
    // waiting in its log.
    if (!header.wal && pageCount > 0 && word(24) == word(92))
        header.cutShort = state.size < off_t(pageCount) * pageSize;
    return header;
}

QString sqliteText(sqlite3 *db)
{
    return italianDatabaseText(QString::fromUtf8(sqlite3_errmsg(db)));
}

QStringList runStatement(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        // The message is read before finalize, which can change the connection's error.
        const QString message = sqliteText(db);
        sqlite3_finalize(statement);
        throw Failure(message);
    }
    QStringList rows;
    int result;
    // A statement that returns no columns adds no rows.
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (sqlite3_column_count(statement) > 0)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    // Any end other than SQLITE_DONE is an error, and the statement is finalized before the throw.
    const QString message = result == SQLITE_DONE ? QString() : sqliteText(db);
    sqlite3_finalize(statement);
    if (!message.isNull())
        throw Failure(message);
    return rows;
}

// SQLite calls check every 10000 virtual machine instructions, and a nonzero return interrupts the
// running statement.
DeadlineGuard::DeadlineGuard(sqlite3 *db, int seconds)
    : m_db(db), m_end(std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
{
    // Some thousand virtual machine steps: a fraction of a millisecond.
    sqlite3_progress_handler(m_db, 10000, &DeadlineGuard::check, this);
}

DeadlineGuard::~DeadlineGuard()
{
    // Removes the handler, which holds this guard's address. A connection has one progress
    // handler, so a second guard replaces the first.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

int DeadlineGuard::check(void *guard)
{
    auto *self = static_cast<DeadlineGuard *>(guard);
    // m_passed lets the caller tell a statement stopped by the deadline from one that failed for
    // another reason.
    self->m_passed = std::chrono::steady_clock::now() >= self->m_end;
    return self->m_passed ? 1 : 0;
}

} // namespace store
