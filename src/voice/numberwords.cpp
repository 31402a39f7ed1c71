/*
 * Turns a number from 1 to 90 into Italian words, taking units and teens from one table and tens
 * from another, then joining them with the dropped vowel and the accent that Italian needs.
 * callText and withdrawnText build the caller's phrases on numberWords, capitalising the first
 * letter of each part.
 */
#include "voice/numberwords.h"

#include "base/failure.h"

#include <array>

namespace voice {

namespace {

constexpr std::array<const char *, 20> belowTwenty = {
    "zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove",
    "dieci", "undici", "dodici", "tredici", "quattordici", "quindici", "sedici",
    "diciassette", "diciotto", "diciannove"};

constexpr std::array<const char *, 10> tens = {
    "", "", "venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta", "ottanta",
    "novanta"};

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString numberWords(int number)
{
    if (number < 1 || number > 90)
        throw Failure(QStringLiteral("Il numero %1 non è tra 1 e 90.").arg(number));
    if (number < 20)
        return QString::fromLatin1(belowTwenty[size_t(number)]);
    // For 47, tens[4] is "quaranta" and unit 7 adds "sette", giving "quarantasette"; for 81,
    // "ottanta" loses its last "a" before "uno", giving "ottantuno".
    QString words = QString::fromLatin1(tens[size_t(number / 10)]);
    const int unit = number % 10;
    if (unit == 0)
        return words;
    // The tens lose their last vowel before the vowel of "uno" and "otto";
    // "tre" at the end of a word takes its accent.
    if (unit == 1 || unit == 8)
        words.chop(1);
    if (unit == 3)
        return words + QStringLiteral("tré");
    return words + QString::fromLatin1(belowTwenty[size_t(unit)]);
}

QString callText(int number, const QString &smorfiaName)
{
    QString text = capitalized(numberWords(number)) + u'!';
    // For 47 the digits follow as " Quattro, sette."; a number below 10 has only one digit, so it
    // gets its word alone.
    if (number >= 10)
        text += u' ' + capitalized(numberWords(number / 10)) + QStringLiteral(", ")
            + QString::fromLatin1(belowTwenty[size_t(number % 10)]) + u'.';
    if (!smorfiaName.isEmpty())
        text += u' ' + capitalized(smorfiaName) + u'.';
    return text;
}

QString withdrawnText(int number)
{
    return capitalized(numberWords(number)) + QStringLiteral(": annullato.");
}

} // namespace voice
