#pragma once

#include "game/draw.h"
#include "game/game.h"
#include "game/rules.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

// The record of the night, written as it goes to a SQLite file of its own:
// for a family game, one game; for an evening (serata), the evening, its
// sales and each of its games. For every game: the setup and the prize plan,
// every number with its time, every number taken back, every award and
// tie-break, every verification with its verdict. Each change is one
// transaction in a write-ahead log synced to the disk (synchronous=FULL)
// before the call returns, so whatever the board has shown survives a crash,
// a power cut or kill -9.
//
// A file is trusted no more than the card store: before anything is read its
// header and SQLite's quick check must pass, it is opened with SQLite's
// defensive settings (no trigger or view of the file ever runs), its schema
// must be exactly ours, every value must be one we write, and every query is
// bounded in rows and time. Opening to read writes nothing at all. Game files
// of the first format (one game, a list of prizes) are read, and rewritten in
// this format when a game of theirs is resumed.
namespace game {

// A number taken back: which, when it had been drawn (invalid when a file of
// the first format did not say) and when it was taken back.
struct Undo
{
    int extraction = 0;
    int number = 0;
    QDateTime drawn;
    QDateTime time;
};

// A card checked during the game.
struct Verification
{
    QDateTime time;
    int extractions = -1;      // numbers drawn then; -1 when a file of the first format did not say
    CardId cardId = 0;
    QString prize;             // "cinquina"
    bool valid = false;
    QString text;
};

// A price of a bundle of cards: 3 cards for 5 euro.
struct Bundle
{
    int cards = 1;
    qint64 priceCents = 0;
    bool operator==(const Bundle &) const = default;
};

// An evening of public tombola: who runs it, where and when, under which
// notices, at what price, with which printed cards.
struct EveningSetup
{
    QString title;               // "Tombola di San Rocco"
    QString organiser;
    QString place;
    QString dates;               // "12 e 13 dicembre 2026"
    QString prefectureNotice;    // the prefecture's reference of the notice
    QString townNotice;          // the town's
    QString officer;             // named by the mayor to attend the draw
    qint64 cardPriceCents = 0;
    QList<Bundle> bundles;       // besides the single card at cardPriceCents
    QString storePath;           // absolute
    QString storeSha256;
    QString series = QStringLiteral("A");
    CardSet printed;             // the card numbers printed for the evening
    QDateTime created;

    bool operator==(const EveningSetup &) const = default;
};

// One line of an evening's sales register: a range of cards sold by a
// seller, or given back.
struct SaleEntry
{
    int id = 0;                  // from 1, in the order entered
    QDateTime time;
    QString seller;
    CardRange range;
    qint64 amountCents = 0;      // taken; for a return, given back
    bool isReturn = false;
};

class GameFile
{
public:
    enum class Access { ReadOnly, ReadWrite };

    // A new file for one family game at path. Refuses an existing file and,
    // by device and inode as well as by name, the card store itself. The file
    // appears whole or not at all: a start that fails leaves nothing.
    static GameFile create(const QString &path, const GameSetup &setup);
    // A new evening file, with no game yet.
    static GameFile createEvening(const QString &path, const EveningSetup &setup);
    // An existing file. ReadOnly writes nothing, not even SQLite's side
    // files where none are; ReadWrite is for playing on. Throws Failure,
    // with nothing written, for a file that is damaged or not ours.
    static GameFile open(const QString &path, Access access = Access::ReadOnly);

    GameFile(GameFile &&other) noexcept;
    GameFile &operator=(GameFile &&other) = delete;
    GameFile(const GameFile &) = delete;
    ~GameFile();

    QString path() const { return m_path; }
    // 1 for a file of the first format as it was read, 2 otherwise.
    int format() const { return m_format; }
    bool isEvening() const { return m_evening.has_value(); }

    // The evening's own part; Failure for a family game's file.
    EveningSetup evening() const;
    QList<SaleEntry> sales() const { return m_sales; }
    QDateTime salesClosed() const { return m_salesClosed; }   // invalid while open
    void recordSale(SaleEntry &entry);                       // sets entry.id
    void closeSales(const QDateTime &time);
    // Adds a game and selects it; returns its number, from 1.
    int addGame(const GameSetup &setup);

    // The games of the file, from 1; a family game's file has game 1 only.
    int gameCount() const { return int(m_games.size()); }
    void selectGame(int number);
    int selectedGame() const { return m_selected; }

    // The selected game.
    GameSetup setup() const;
    QList<DrawnNumber> numbers() const;
    QList<Undo> undos() const;
    QList<Award> awards() const;
    QList<TieBreak> tieBreaks() const;
    QList<Verification> verifications() const;
    QString place() const;
    QString notes() const;
    bool isConcluded() const;
    QDateTime ended() const;

    // The number drawn at that extraction with all it settled, in one transaction.
    void recordNumber(int extraction, const DrawnNumber &drawn, const Settlement &settlement);
    void recordUndo(const Undo &undo);
    void recordVerification(const QDateTime &time, const Verdict &verdict);
    void setPlaceAndNotes(const QString &place, const QString &notes);
    void setConcluded(const QDateTime &time = QDateTime::currentDateTime());

    // A file of the first format opened to write is rewritten in this one,
    // with the awards and tie-breaks its numbers give when replayed, in one
    // transaction, before anything else is written to it. Nothing happens
    // to a file of this format.
    void upgrade(const QList<Award> &awards, const QList<TieBreak> &tieBreaks);

    // Files in a folder with a game neither concluded nor replaced, newest first.
    static QStringList unfinishedGames(const QString &folder);
    // "partita-20261212-210315.tombola" for a game started at that time.
    static QString defaultFileName(const QDateTime &started);
    // "serata-20261212-210315.tombola" for an evening created then.
    static QString defaultEveningFileName(const QDateTime &created);
    static QString fileSuffix() { return QStringLiteral("tombola"); }

    // True when the two paths name one file (same device and inode).
    static bool isSameFile(const QString &a, const QString &b);

    struct GameRecord;

private:
    explicit GameFile(const QString &path);
    template<typename Fill>
    static GameFile createFile(const QString &path, const QString &storePath, Fill &&fill);
    void connect(Access access, bool immutable);
    void load();
    void loadFirstFormat();
    void loadCurrentFormat();
    QList<SaleEntry> loadSales() const;
    QDateTime loadSalesClosed() const;
    void checkSalesUnchanged();
    void checkGameUnchanged();
    void writeGame(int number, const GameRecord &record);
    template<typename Work>
    void inTransaction(Work &&work);
    GameRecord &selected();
    const GameRecord &selected() const;
    void setGameValue(int game, const QString &key, const QString &value);

    QString m_path;
    sqlite3 *m_db = nullptr;
    bool m_writable = false;
    int m_format = 2;
    std::optional<EveningSetup> m_evening;
    QList<SaleEntry> m_sales;
    QDateTime m_salesClosed;
    std::vector<std::shared_ptr<GameRecord>> m_games;
    int m_selected = 1;
};

} // namespace game
