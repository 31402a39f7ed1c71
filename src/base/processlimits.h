#pragma once

// Limits the system sets on a process, checked before Qt starts: with too
// few descriptors GLib ends a Qt program from inside its start-up with a
// trap and no word.
namespace base {

// Raises the soft limit on open files as far as the hard limit allows, then
// says whether needed more descriptors can be open at once.
bool enoughDescriptors(int needed);

} // namespace base
