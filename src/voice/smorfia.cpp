/*
 * Maps each smorfia kind to its key word, reads a list from bytes into one name per number, and
 * finds or makes the organiser's copy of each list. loadSmorfia ties these together: when the file
 * in the configuration folder is missing, it writes the built-in text from the program's resources
 * there, then reads the file back with a size limit and parses it. Parsing gathers every bad line
 * before throwing, so a list comes back only when every line has passed.
 */
#include "voice/smorfia.h"

#include "base/failure.h"
#include "base/inputfile.h"
#include "base/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

// A static library's resource initialiser is dropped by the linker unless
// something refers to it.
static void initVoiceResources()
{
    Q_INIT_RESOURCE(voice);
}

namespace voice {

namespace {

// More would bury the first, which the organiser fixes first anyway.
constexpr int shownErrors = 10;

// A real list is a few kilobytes: a larger file is not one, and reading it
// whole would hold the program (a sparse file of gigabytes reads as zeros).
constexpr qint64 largestSmorfiaFile = 1024 * 1024;

} // namespace

QString smorfiaKey(SmorfiaKind kind)
{
    return kind == SmorfiaKind::Classic ? QStringLiteral("classica") : QStringLiteral("famiglia");
}

// The match ignores case, so "Classica" on the command line gives the classic list; any other word
// gives nullopt.
std::optional<SmorfiaKind> smorfiaFromKey(const QString &key)
{
    for (const SmorfiaKind kind : {SmorfiaKind::Classic, SmorfiaKind::Family}) {
        if (key.compare(smorfiaKey(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

QString SmorfiaList::name(int number) const
{
    // Index 0, any number outside 1 to 90, and a number the file left out all give an empty name.
    return number >= 1 && number <= 90 ? m_names[size_t(number)] : QString();
}

int SmorfiaList::size() const
{
    return int(std::count_if(m_names.begin(), m_names.end(), [](const QString &n) { return !n.isEmpty(); }));
}

QByteArray builtInSmorfiaText(SmorfiaKind kind)
{
    // The function-local static runs the resource initialiser once, before the first built-in file
    // is opened.
    static const bool resources = (initVoiceResources(), true);
    Q_UNUSED(resources);
    QFile file(QStringLiteral(":/voice/smorfia-%1.txt").arg(smorfiaKey(kind)));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("La smorfia %1 manca dal programma.").arg(smorfiaKey(kind)));
    return file.readAll();
}

SmorfiaList parseSmorfia(const QByteArray &content, const QString &fileName)
{
    SmorfiaList list;
    // Zero means the number is not yet named; line numbers start at 1, so a stored line number is
    // never zero.
    std::array<int, 91> lineOf{};   // the line that named each number
    QStringList errors;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int lineNumber = int(index) + 1;
        QByteArray bytes = lines.at(index);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // A new decoder for each line reports errors for that line alone.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder.decode(bytes).operator QString().trimmed();
        if (decoder.hasError()) {
            errors.append(QStringLiteral("riga %1: contiene caratteri che non sono UTF-8").arg(lineNumber));
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        qsizetype digits = 0;
        // Only ASCII digits count, so a line with another script's digit is rejected by one of the
        // next two checks.
        while (digits < line.size() && line.at(digits).isDigit() && line.at(digits).unicode() < 128)
            ++digits;
        if (digits == 0) {
            errors.append(QStringLiteral("riga %1: manca il numero all'inizio della riga").arg(lineNumber));
            continue;
        }
        if (digits < line.size() && !line.at(digits).isSpace()) {
            errors.append(QStringLiteral("riga %1: dopo il numero ci vuole uno spazio").arg(lineNumber));
            continue;
        }
        // A run of more than three digits becomes 0 and is reported as out of range with the
        // digits as written; "047" reads as 47.
        const int number = digits <= 3 ? line.left(digits).toInt() : 0;
        if (number < 1 || number > 90) {
            errors.append(QStringLiteral("riga %1: il numero %2 non è tra 1 e 90").arg(lineNumber).arg(line.left(digits)));
            continue;
        }
        const QString name = line.mid(digits).trimmed();
        if (name.isEmpty()) {
            errors.append(QStringLiteral("riga %1: manca il nome dopo il numero %2").arg(lineNumber).arg(number));
            continue;
        }
        // A second line for the same number is reported along with the line that named it first.
        if (lineOf[size_t(number)]) {
            errors.append(QStringLiteral("riga %1: il numero %2 ha già un nome alla riga %3")
                              .arg(lineNumber).arg(number).arg(lineOf[size_t(number)]));
            continue;
        }
        lineOf[size_t(number)] = lineNumber;
        list.m_names[size_t(number)] = name;
    }
    if (!errors.isEmpty()) {
        QString text = QStringLiteral("La smorfia in %1 ha righe sbagliate:\n").arg(QDir::toNativeSeparators(fileName));
        // With 14 bad lines, the first 10 are listed, followed by "... e altre 4 righe sbagliate".
        text += errors.mid(0, shownErrors).join(u'\n');
        if (errors.size() > shownErrors)
            text += QStringLiteral("\n... e altre %1 righe sbagliate").arg(errors.size() - shownErrors);
        throw Failure(text);
    }
    return list;
}

QString smorfiaFilePath(SmorfiaKind kind)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/numerella/smorfia-%1.txt").arg(smorfiaKey(kind));
}

SmorfiaList loadSmorfia(SmorfiaKind kind)
{
    const QString path = smorfiaFilePath(kind);
    // Only a missing file is filled from the built-in list; an existing file, even a broken one,
    // is read as it is and its errors are reported.
    if (!QFileInfo::exists(path)) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw Failure(QStringLiteral("Impossibile creare la cartella %1.").arg(QDir::toNativeSeparators(folder)));
        const QByteArray builtIn = builtInSmorfiaText(kind);
        // Never over a file that appeared meanwhile: it is the organiser's.
        base::writeOutputFile(path, [&builtIn](QIODevice &out) { return out.write(builtIn) == builtIn.size(); },
                              {}, false);
    }
    // The read passes largestSmorfiaFile as its limit, and path names the file in any parse error.
    return parseSmorfia(base::readSmallFile(path, largestSmorfiaFile, QStringLiteral("la smorfia")), path);
}

} // namespace voice
