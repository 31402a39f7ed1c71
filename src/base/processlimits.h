#pragma once

#include <QtGlobal>

// Limits the system sets on a process, checked before Qt starts: a program
// that starts short of them is ended from inside a library (GLib's trap
// when descriptors run out; fontconfig's crash, or Qt's wait for a thread
// that never started, when memory runs out under ulimit -v) with no word.
namespace base {

// Raises the soft limit on open files as far as the hard limit allows, then
// says whether needed more descriptors can be open at once.
bool enoughDescriptors(int needed);

// For main(), before Qt starts: keeps the standard files open and says
// whether needed more descriptors can be open at once; when not, says so
// on standard error, in the program's name, and returns false, for main()
// to end with an error. No window can open then: the terminal has the word.
bool startWithEnoughDescriptors(const char *program, int needed);

// Says whether bytes more of address space can be taken now, as ulimit -v
// counts it: reserved and given back at once, nothing touched.
bool enoughAddressSpace(qint64 bytes);

// The address space the process holds now, in bytes; 0 when unknown.
qint64 addressSpaceInUse();

// Opens /dev/null for any of standard input, output and error that was
// started closed (a launcher's ">&-"): else the first file or connection the
// program opens takes that number, and what is written to the terminal
// lands in it, in a PDF being written or in the display's connection.
void keepStandardFilesOpen();

} // namespace base
