#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Writing a file so that nothing is ever lost: the one way every output of
// the project (PDFs, card stores, game files) reaches the disk.
//
// - An output that is the same file as one of the run's inputs, however
//   either is spelled (relative, through a symbolic or a hard link), is
//   refused before anything is written.
// - An output that exists and is not a regular file (a folder, a device, a
//   pipe, a socket) is refused; it is never replaced by a regular file.
// - An existing database (a card store, a game file, an evening: any SQLite
//   file), a database's log or journal, or a game file by its name
//   (.tombola) is refused even when replacing is allowed: a case-insensitive
//   disk or a typing slip must not turn the night's records into a PDF.
//   Only the writer of a database of the same kind may say which it may
//   replace (mayReplaceDatabase). Nor does an output take the name of a
//   database's log beside it ("Data.prm-wal"), existing or not.
// - An output that exists otherwise is replaced only when replaceExisting
//   is true (the user asked for it); else nothing is written.
// - The content goes to an unnamed file in the target's folder, so an
//   interruption, even a kill, leaves nothing behind; every write, the final
//   flush and the sync to disk are checked, and only then does the file take
//   its name, replacing the earlier one in one step. On any failure the
//   earlier file stays as it was. A write past the process's file size limit
//   fails like a full disk instead of ending the program.
// - Where a hidden name is needed (for the moment between taking a name and
//   replacing the target, or on file systems without unnamed files) it is
//   ".numerella-" with a tag of the target's name and the writer's process
//   number. A kill at that moment leaves such a file; the next write of the
//   same target removes the ones whose process has ended.
// - A database written (a card store) never meets the log of the one it
//   replaces: a rollback journal, write-ahead log or its index left at the
//   target's name is removed before the new file takes it.
// - An output reached through a symbolic link replaces the file the link
//   points to and keeps the link; a replaced file keeps its permissions.
namespace base {

enum class OutputResult {
    Written,
    Stopped,   // fill returned false: nothing was written
    Exists,    // the file exists and replacing it was not allowed
};

// Fills the device with the whole content; false stops without writing.
// A failure is thrown (as Failure) or left in the device's error state.
using OutputFill = std::function<bool(QIODevice &out)>;

// Says whether the existing database at path may be replaced by this
// output; called only for a regular file that holds a SQLite database.
using DatabaseCheck = std::function<bool(const QString &path)>;

// Writes path through fill, as described above. inputs are the files this
// run reads and must never overwrite. Throws Failure with an Italian message
// naming the file and the system's reason.
OutputResult writeOutputFile(const QString &path, const OutputFill &fill,
                             const QStringList &inputs = {}, bool replaceExisting = true,
                             const DatabaseCheck &mayReplaceDatabase = {});

// The hidden name prefix of the file written for target (a file name without
// folder): ".numerella-" and a tag of that name, then "-".
QByteArray pendingNamePrefix(const QByteArray &targetFileName);

// Removes from folder the files this user owns whose names are prefix, the
// number of the process that wrote them and "-": the leftovers of writers
// killed before their file took its name. Files of processes still running
// stay.
void removeStrayFiles(const QByteArray &folder, const QByteArray &prefix);

// The system's text for an errno value, in Italian for the errors a user
// meets when writing or reading files.
QString systemErrorText(int error);

// Makes SIGINT, SIGTERM and SIGHUP remove an output that has a temporary
// name at that moment (only on file systems without unnamed files), then
// end the process as the signal would. For command-line programs.
void removeOutputOnSignals();

// Removes the output being written, if it has a temporary name, for a
// program that must end at once. Safe in a signal handler.
void removePendingOutput() noexcept;

} // namespace base
