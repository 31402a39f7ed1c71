#pragma once

#include "report/layout.h"

#include <QImage>
#include <QList>
#include <QString>

// The organiser's sponsors: the advert strip at the foot of every card is
// space an event sells to local businesses. Each sponsor has its strip (a
// logo and three lines) and is given card ranges ("1-200, 401-450") or a
// share of the other cards; a card carries its sponsor's strip by that
// rule, which depends on its number alone, so a card looks the same in
// every print run and on the console. Cards no sponsor takes, and every
// card when there is none, carry a neutral strip of ours.
//
// The setting lives with the event, beside its card store: the file
// sponsor.json and the logos next to Data.prm. loadSponsorPlan() and
// saveSponsorPlan() are the only code that reads or writes it.
namespace sheets {

// The file beside the card store that holds the sponsors.
inline constexpr char sponsorFileName[] = "sponsor.json";

struct CardRange
{
    int first = 0;
    int last = 0;

    bool contains(int card) const { return card >= first && card <= last; }
    bool operator==(const CardRange &) const = default;
};

// "1-200, 401-450, 7" into ranges; throws Failure naming what is wrong.
QList<CardRange> parseCardRanges(const QString &text);
// Ranges written back the same way, consecutive cards joined.
QString cardRangesText(const QList<int> &sortedCards);

struct Sponsor
{
    QString name;              // as the report names it
    QString logoFile;          // a file name in the event's folder, or empty
    QString businessLine;      // the strip's large line
    QString contactLine;       // below it at the left, e.g. a telephone number
    QString webLink;           // below it at the right, underlined
    // Point sizes, smaller than the sheet's where the organiser chose to
    // shrink a line into its box.
    qreal businessPoints = 10;
    qreal contactPoints = 8;
    qreal webPoints = 8;
    QString cards;             // card ranges, or empty
    int share = 0;             // parts of the cards no range takes

    QImage logo;               // read from logoFile by loadSponsorPlan()
};

class SponsorPlan
{
public:
    QList<Sponsor> sponsors;
    QString folder;            // where the logos are: the store's folder

    // Checks the rule: ranges that read, no card given twice, shares not
    // negative. Throws Failure with a message for the organiser.
    void check() const;
    // The index of the sponsor whose strip a card carries, or -1 for the
    // neutral strip. Call check() first.
    int sponsorFor(int card) const;

private:
    void prepare() const;
    mutable bool m_prepared = false;
    mutable QList<QList<CardRange>> m_ranges;
    mutable QList<int> m_cycle;   // sponsor by card number within the shares' cycle
};

// The store's folder: where its sponsor file and logos are.
QString eventFolder(const QString &storePath);

// The sponsors of the event whose store is at storePath, logos read and
// rule checked; no sponsor when the file is not there. Throws Failure
// naming the file when it cannot be read, a logo is missing or damaged, or
// the rule does not hold.
SponsorPlan loadSponsorPlan(const QString &storePath);
// Writes the plan's file in its folder (logos must already be there).
// Throws Failure when it cannot.
void saveSponsorPlan(const SponsorPlan &plan);

// Reads a logo: PNG, JPEG or SVG, drawn for a box of the given size at the
// resolution print needs. Throws Failure naming the file.
QImage readLogo(const QString &path, const QSizeF &boxMm);

// The strip's three lines, by the card sheet's element names, with the
// size each is set in and the width of its box.
struct StripLine
{
    QString element;
    QString text;
    report::FontStyle font;
    qreal boxWidthMm = 0;
};
QList<StripLine> stripLines(const Sponsor &sponsor);
// The width a line takes, in mm.
qreal stripLineWidthMm(const StripLine &line);
// The largest size, in half points, at which the line fits its box; 0 when
// none from 5 points up does.
qreal largestFittingPoints(const StripLine &line);
// "La riga ... non entra nel suo spazio" for every line that does not fit;
// empty when all do.
QStringList overflowingLines(const Sponsor &sponsor);

// How many cards of a run carried each sponsor, for the organiser's
// invoice: one row a sponsor, then one for the neutral strip if any card
// carried it.
struct SponsorCount
{
    QString name;
    int count = 0;
    QString cards;   // as card ranges
};
QList<SponsorCount> sponsorCounts(const SponsorPlan &plan, const QList<int> &cards);

} // namespace sheets
