/*
 * Turns numbers, counts, ordinals and cent amounts into Italian phrases. One private vowel test
 * chooses the article for both cardinals and ordinals. The list and count helpers build on one
 * another: numberListText and cardListText feed listText, and cardCountText feeds countText.
 */
#include "game/wording.h"

#include <QLocale>
#include <QStringList>

namespace game {

namespace {

// Uno, otto, undici, ottanta..., ottocento... and their thousands begin with
// a vowel when read aloud; mille does not.
bool readWithVowel(qint64 number)
{
    // Millions are read by their count, and "un milione" starts with a vowel, so 8,000,000 checks
    // 8 and gives true.
    if (number >= 1'000'000)
        return number / 1'000'000 == 1 || readWithVowel(number / 1'000'000);
    // Thousands follow their count, except exactly one thousand ("mille"): 11,500 checks 11 and is
    // true, while 1,500 is false.
    if (number >= 1000)
        return number / 1000 != 1 && readWithVowel(number / 1000);
    // Below a thousand only these numbers count as starting with a vowel, so 18 and 180 do not.
    return number == 1 || number == 8 || number == 11 || (number >= 80 && number <= 89)
           || (number >= 800 && number <= 899);
}

} // namespace

QString numberWithArticle(int number)
{
    return (readWithVowel(number) ? QStringLiteral("l'") : QStringLiteral("il ")) + QString::number(number);
}

QString numberWithArticleCapitalised(int number)
{
    return capitalised(numberWithArticle(number));
}

// The list is taken by value, so removing the last item leaves the caller's list untouched; an
// empty list gives an empty string.
QString listText(QStringList texts)
{
    if (texts.size() <= 1)
        return texts.join(QString());
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

QString numberListText(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts.append(QString::number(number));
    return listText(texts);
}

QString cardListText(const QList<qint64> &cards)
{
    QStringList texts;
    for (qint64 card : cards)
        texts.append(QString::number(card));
    return listText(texts);
}

// Any count other than 0 and 1, negatives included, takes the many form.
QString countText(qint64 count, const QString &one, const QString &many, const QString &none)
{
    if (count == 0)
        return none;
    return QStringLiteral("%1 %2").arg(QString::number(count), count == 1 ? one : many);
}

QString cardCountText(qint64 count)
{
    return countText(count, QStringLiteral("cartella"), QStringLiteral("cartelle"), QStringLiteral("nessuna cartella"));
}

QString countWithArticle(qint64 count, const QString &plural, bool feminine)
{
    // A feminine plural is always "le"; a masculine one is "gli" before a vowel sound, so 8 gives
    // "gli 8" and 47 gives "i 47".
    const QString article = feminine ? QStringLiteral("le") : readWithVowel(count) ? QStringLiteral("gli") : QStringLiteral("i");
    return QStringLiteral("%1 %2 %3").arg(article, QString::number(count), plural);
}

QString timeSpanText(const QString &first, const QString &last)
{
    return first == last ? QStringLiteral("alle %1").arg(first) : QStringLiteral("dalle %1 alle %2").arg(first, last);
}

QString ordinalWord(int ordinal, bool feminine)
{
    static const char *const words[] = {"prim", "second", "terz", "quart", "quint",
                                        "sest", "settim", "ottav", "non", "decim"};
    const QString ending = feminine ? QStringLiteral("a") : QStringLiteral("o");
    if (ordinal >= 1 && ordinal <= 10)
        return QLatin1String(words[ordinal - 1]) + ending;
    // Past ten the digits take a raised ordinal indicator: 11 gives "11ª" feminine or "11º"
    // masculine.
    return QString::number(ordinal) + (feminine ? QChar(0x00aa) : QChar(0x00ba));
}

QString ordinalWithArticle(int ordinal, bool feminine)
{
    // Ottavo, undicesimo and ottantesimo... begin with a vowel, as the
    // numbers do; primo, unlike uno, does not.
    const bool vowel = ordinal != 1 && readWithVowel(ordinal);
    const QString article = vowel ? QStringLiteral("l'") : feminine ? QStringLiteral("la ") : QStringLiteral("il ");
    return article + ordinalWord(ordinal, feminine);
}

QString rowOrdinal(int row)
{
    return row >= 0 && row < 3 ? ordinalWord(row + 1, true) : QString();
}

QString capitalised(const QString &text)
{
    // The empty text is guarded because first(1) needs at least one character.
    return text.isEmpty() ? text : text.first(1).toUpper() + text.sliced(1);
}

QString euroText(qint64 cents)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // The sign is written apart and the rest comes from the absolute value, so -1205 gives "-12,05
    // euro"; the Italian locale groups the whole euros with dots.
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 whole = qAbs(cents) / 100;
    const int part = int(qAbs(cents) % 100);
    return QStringLiteral("%1%2,%3 euro")
        .arg(sign, italian.toString(whole), QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0')));
}

} // namespace game
