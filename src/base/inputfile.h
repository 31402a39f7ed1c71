#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// Reads whole a small file the organiser keeps (a smorfia list, the
// sponsors' file): only a regular file of at most maxBytes, one that grows
// past them while it is read included, opened without waiting, since the
// open of a pipe would hold the program until someone wrote to it. Throws
// Failure in Italian, naming the file as what ("la smorfia", "il file degli
// sponsor") and its path, and saying why.
QByteArray readSmallFile(const QString &path, qint64 maxBytes, const QString &what);

} // namespace base
