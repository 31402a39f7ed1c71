#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>
#include <ctime>

struct sqlite3;

// Guards for reading a SQLite file that may be anything: what the card store
// checks before it trusts a file, kept here so that other SQLite files of the
// program (the game file) are held to the same standard.
namespace store {

// What identifies the file a connection reads: another file put at the
// path (a copy, a rename, a new store), or this one changed, differs.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool hasWal = false;       // a write-ahead log beside the file
    off_t walSize = 0;
    timespec walModified{};

    friend bool operator==(const FileState &a, const FileState &b);
};

// The state of the regular file at path now; nullopt with errno set when
// there is none (errno 0: it exists and is not a regular file).
std::optional<FileState> fileState(const QString &path);

// What SQLite's file header says, read without SQLite: a pipe or a device
// never reaches it, as opening one can block for ever.
struct SqliteHeader
{
    bool readable = false;   // 100 bytes starting "SQLite format 3"
    bool wal = false;
    bool cutShort = false;   // shorter than the pages the header counts
};

// Reads the header of the regular file that state describes. Throws Failure
// with the reason alone (the system's text, or "non è un file normale" when
// the path now names something else).
SqliteHeader readSqliteHeader(const QString &path, const FileState &state);

// SQLite's last message on the connection, in Italian where known.
QString sqliteText(sqlite3 *db);

// Runs one statement to its end; the first column of each row, as text.
// Fails with SQLite's text alone.
QStringList runStatement(sqlite3 *db, const QString &sql);

// Stops the connection's statements once they have run past a deadline,
// for as long as the guard lives.
class DeadlineGuard
{
public:
    DeadlineGuard(sqlite3 *db, int seconds);
    ~DeadlineGuard();
    DeadlineGuard(const DeadlineGuard &) = delete;
    DeadlineGuard &operator=(const DeadlineGuard &) = delete;

    bool passed() const { return m_passed; }

private:
    static int check(void *guard);

    sqlite3 *m_db;
    std::chrono::steady_clock::time_point m_end;
    bool m_passed = false;
};

} // namespace store
