/*
 * Reads a whole small file into memory, checked through the descriptor it was opened with. The
 * open does not block, so a FIFO cannot stall it. A QFile then takes over the descriptor. fstat on
 * that descriptor requires a regular file no larger than maxBytes, and the read takes one extra
 * byte to catch growth. Every refusal throws a Failure in Italian naming the file.
 */
#include "base/inputfile.h"

#include "base/failure.h"
#include "base/outputfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

QByteArray readSmallFile(const QString &path, qint64 maxBytes, const QString &what)
{
    const QString shown = QDir::toNativeSeparators(path);
    // For example, what "la smorfia" gives "La smorfia" followed by the shown path; an empty what
    // leaves only the path.
    const QString named = what.isEmpty() ? shown : what.at(0).toUpper() + what.mid(1) + u' ' + shown;
    const auto unreadable = [&](const QString &reason) {
        return Failure(QStringLiteral("Impossibile leggere %1 %2: %3").arg(what, shown, reason));
    };
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw unreadable(systemErrorText(errno));
    QFile file;
    // On success QFile owns the descriptor and closes it; on failure it does not, hence the manual
    // close.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw unreadable(file.errorString());
    }
    struct stat info {};
    // Checking the open descriptor rather than the path tests the very file that will be read.
    if (::fstat(descriptor, &info) != 0)
        throw unreadable(systemErrorText(errno));
    if (!S_ISREG(info.st_mode)) {
        throw Failure(QStringLiteral("%1 non è un file di testo: è %2.")
                          .arg(named, S_ISDIR(info.st_mode)    ? QStringLiteral("una cartella")
                                      : S_ISFIFO(info.st_mode) ? QStringLiteral("una pipe (FIFO)")
                                                               : QStringLiteral("un file speciale")));
    }
    const auto tooLarge = [&] {
        return Failure(QStringLiteral("%1 è troppo grande: se ne leggono al massimo %2 kB.")
                           .arg(named, QString::number(maxBytes / 1024)));
    };
    if (info.st_size > maxBytes)
        throw tooLarge();
    // One byte past the limit tells a file that grew since it was looked at.
    const QByteArray content = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw unreadable(file.errorString());
    if (content.size() > maxBytes)
        throw tooLarge();
    return content;
}

} // namespace base
