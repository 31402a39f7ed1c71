#pragma once

#include "game/cards.h"
#include "game/prize.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the record of the draw (verbale) says of a game, drawn from the game
// and its file: the papers of the night (the verbale of a game and of an
// evening, the receipts) are made from this and nothing else.
namespace game {

class Session;

struct VerbaleData
{
    // The evening, when the game is one of an evening's; empty otherwise.
    QString eveningTitle;
    QString organiser;
    QString officer;
    QString dates;
    QString prefectureNotice;
    QString townNotice;
    int gameNumber = 0;             // in the evening, from 1; 0 for a family game

    QDateTime started;
    QDateTime ended;                // invalid while the game goes on
    QString place;
    QString notes;
    QString storeFileName;
    QString storeSha256;
    QString cardsInPlay;            // "1-600, serie A (600 cartelle)"
    QString cardsSold;              // an evening's: "1-450 (450 cartelle)"
    QString cardsVoid;              // an evening's: "451-600 (150 cartelle)"
    QString prices;                 // an evening's: "1 cartella 2,00 euro; 3 cartelle 5,00 euro"
    qint64 takingsCents = 0;        // an evening's, less the returns
    QDateTime salesClosed;          // an evening's: when the unsold cards became void
    QString prizesInPlay;           // the plan as text: "ambo, 2 terno, cinquina"

    struct PlanLine
    {
        Prize prize = Prize::Ambo;
        int awards = 1;
        QString goods;
        qint64 valueCents = 0;      // of each award
        bool tieBreak = false;      // ties broken by a draw, else shared
    };
    QList<PlanLine> plan;
    bool repeatWins = false;
    qint64 totalValueCents = 0;

    struct Number
    {
        int number = 0;
        QDateTime time;
    };
    QList<Number> numbers;

    struct Undone
    {
        int extraction = 0;
        int number = 0;
        QDateTime drawn;            // invalid when the file did not say
        QDateTime undone;
    };
    QList<Undone> undone;

    struct Winner
    {
        CardId card = 0;
        int row = -1;               // 0 to 2; -1 for a full card
        int number = 0;             // that completed it
        int extraction = 0;
    };
    struct AwardLine
    {
        QString title;              // "Seconda cinquina"
        Prize prize = Prize::Ambo;
        int line = 0;
        int ordinal = 1;
        int count = 1;              // awards of the line it took
        int extraction = 0;
        int number = 0;
        QList<Winner> winners;
        bool byTieBreak = false;
        QString goods;
        qint64 valueCents = 0;      // of the whole award (count awards)
        qint64 shareCents = 0;      // each winner's, to the cent
        qint64 remainderCents = 0;  // what sharing leaves over
    };
    QList<AwardLine> awards;
    // "Tombolino non assegnato", "Terza cinquina non assegnata".
    QStringList notAwarded;

    struct TieBreakLine
    {
        QString award;              // "Seconda cinquina"
        int extraction = 0;
        QList<CardId> cards;        // in card order
        QList<int> numbers;         // drawn for each
        QList<CardId> winners;      // highest first
    };
    QList<TieBreakLine> tieBreaks;

    struct VerificationLine
    {
        QDateTime time;
        CardId card = 0;
        QString prize;              // "cinquina"
        bool valid = false;
        QString text;
        // A verdict given on a number that was taken back afterwards: void,
        // never left standing as valid.
        bool voided = false;
        QString voidedBy;           // "il 75 (estrazione n. 19) annullato alle 21:12:00"
    };
    QList<VerificationLine> verifications;
};

VerbaleData verbaleData(const Session &session);
// Every game of an evening, from the first, read from its file without
// writing to it; the store as Session::read finds it, and a failure for it
// ended by withoutStore as Session::read ends it.
QList<VerbaleData> eveningVerbaleData(const QString &eveningPath, const QString &storePath = {},
                                      const QString &withoutStore = {});

} // namespace game
