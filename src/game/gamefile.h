#pragma once

#include "game/draw.h"
#include "game/game.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The record of one game, written as it goes to a SQLite file of its own:
// the setup, every number with its time, every number taken back, every
// verification with its verdict, every prize given. Each write is one
// transaction made durable (synchronous=FULL) before the call returns, so
// whatever the board has shown survives a crash, a power cut or kill -9.
namespace game {

class GameFile
{
public:
    // A new game file at path for this setup. Refuses an existing file and,
    // by device and inode as well as by name, the card store itself.
    static GameFile create(const QString &path, const GameSetup &setup);
    // An existing game file, to resume or to read.
    static GameFile open(const QString &path);

    GameFile(GameFile &&other) noexcept;
    GameFile &operator=(GameFile &&other) = delete;
    GameFile(const GameFile &) = delete;
    ~GameFile();

    QString path() const { return m_path; }

    GameSetup setup() const;
    QList<DrawnNumber> numbers() const;
    QString place() const;
    QString notes() const;
    bool isConcluded() const;

    void recordNumber(int extraction, const DrawnNumber &drawn);
    void recordUndo(int extraction, int number, const QDateTime &time);
    void recordAwards(const QList<Award> &awards);
    void recordVerification(const QDateTime &time, const Verdict &verdict);
    void setPlaceAndNotes(const QString &place, const QString &notes);
    void setConcluded();

    // Every verification, oldest first.
    struct Verification
    {
        QDateTime time;
        int cardId = 0;
        QString prize;
        bool valid = false;
        QString text;
    };
    QList<Verification> verifications() const;

    // Games in a folder that were neither concluded nor replaced, newest first.
    static QStringList unfinishedGames(const QString &folder);
    // "partita-20261212-210315.tombola" for a game started at that time.
    static QString defaultFileName(const QDateTime &started);
    static QString fileSuffix() { return QStringLiteral("tombola"); }

    // True when the two paths name one file (same device and inode).
    static bool isSameFile(const QString &a, const QString &b);

private:
    explicit GameFile(const QString &path);
    void openDatabase(bool create);
    void exec(const QString &sql, const QVariantList &values = {});
    void inTransaction(const std::function<void()> &work);
    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value);

    QString m_path;
    QString m_connection;
};

} // namespace game
