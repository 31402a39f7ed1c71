#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The options of numerella-tool serata's actions, read alike by all of them.
struct SerataOptions
{
    QString action;                                    // the action they were given to: "gioca"
    QHash<QString, QString> values;                    // the last value of each option
    QSet<QString> flags;                               // options without a value given
    QList<std::pair<QString, QString>> inOrder;        // every option with a value, in order

    bool has(const char *option) const { return values.contains(QLatin1String(option)); }
    QString value(const char *option) const { return values.value(QLatin1String(option)); }
    bool flag(const char *option) const { return flags.contains(QLatin1String(option)); }
};

// What an action accepts: options with a value, flags, and the options that
// may come more than once.
struct SerataAllowed
{
    QStringList withValue;
    QStringList flags;
    QStringList repeatable;
};

// Reads the options from arguments[from] on; false with an Italian message
// for an unknown option, one given twice that may not be, or a missing or
// empty value.
bool readSerataOptions(const QStringList &arguments, int from, const SerataAllowed &allowed, SerataOptions &into,
                       QString &message);

// Prints the message with the usage of the action (of every action when it
// is none of them); returns the exit code of a usage error.
int serataUsageError(const QString &action, const QString &message);

// The game that --partita names, from 1; 0 when the option is not given;
// nothing, once the usage error is printed, when its text is no such number.
std::optional<int> gameNumberOption(const SerataOptions &options);

// The actions besides crea, vendi, rendi, chiudi and mostra: playing a game
// of the evening and checking a card in it, and writing its papers.
int runSerataGioca(const QString &path, const SerataOptions &options);
int runSerataVerifica(const QString &path, const SerataOptions &options);
int runSerataPaper(const QString &action, const QString &path, const SerataOptions &options);
