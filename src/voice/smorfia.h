#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The smorfia: a name for each number, which the caller may say after it.
// Numerella comes with two lists of its own: the classic one and one for
// families, which replaces the names not fit for a parish hall. The
// organiser can change either: each is a plain text file in the user's
// configuration folder, written from the built-in list the first time it
// is needed.
namespace voice {

enum class SmorfiaKind { Classic, Family };

// "classica", "famiglia": the word on the command line and in the file's name.
QString smorfiaKey(SmorfiaKind kind);
std::optional<SmorfiaKind> smorfiaFromKey(const QString &key);

class SmorfiaList
{
public:
    // The name of a number; empty when the list has none for it.
    QString name(int number) const;
    // How many numbers have a name.
    int size() const;

private:
    friend SmorfiaList parseSmorfia(const QByteArray &content, const QString &fileName);
    std::array<QString, 91> m_names;   // by number; 0 unused
};

// The built-in list as its file holds it.
QByteArray builtInSmorfiaText(SmorfiaKind kind);

// Reads a list strictly: one "N nome" a line, N from 1 to 90 once; blank
// lines and lines starting with '#' are skipped. Any other line (no number,
// a number outside 1 to 90 or given twice, no name, bytes that are not
// UTF-8) is an error: throws Failure naming the file and every bad line by
// its number, never using part of a list.
SmorfiaList parseSmorfia(const QByteArray &content, const QString &fileName);

// The organiser's file for a list: "numerella/smorfia-classica.txt" in the
// user's configuration folder ($XDG_CONFIG_HOME, usually ~/.config).
QString smorfiaFilePath(SmorfiaKind kind);

// The organiser's list: writes the built-in one to its file when the file is
// missing, then reads the file. Throws Failure with an Italian message.
SmorfiaList loadSmorfia(SmorfiaKind kind);

} // namespace voice
