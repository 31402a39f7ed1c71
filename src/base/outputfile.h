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
// - The content goes to an unnamed file in the target's folder, so an
//   interruption, even a kill, leaves nothing behind; every write, the final
//   flush and the sync to disk are checked, and only then does the file take
//   its name, replacing the earlier one in one step. On any failure the
//   earlier file stays as it was.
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

// Writes path through fill, as described above. inputs are the files this
// run reads and must never overwrite. Throws Failure with an Italian message
// naming the file and the system's reason.
OutputResult writeOutputFile(const QString &path, const OutputFill &fill,
                             const QStringList &inputs = {}, bool replaceExisting = true);

// The system's text for an errno value, in Italian for the errors a user
// meets when writing or reading files.
QString systemErrorText(int error);

// Makes SIGINT, SIGTERM and SIGHUP remove an output that has a temporary
// name at that moment (only on file systems without unnamed files), then
// end the process as the signal would. For command-line programs.
void removeOutputOnSignals();

} // namespace base
