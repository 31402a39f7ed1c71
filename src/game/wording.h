#pragma once

#include <QList>
#include <QString>

// Italian composed texts of the night, written once: the article before a
// number read aloud, ordinals, counts and amounts of money. Every message
// that puts a number or a count into words goes through here.
namespace game {

// "il 47", "l'8", "l'11", "l'80": uno, otto, undici and the eighties begin
// with a vowel when read aloud.
QString numberWithArticle(int number);
// The same at the start of a sentence: "Il 47", "L'8".
QString numberWithArticleCapitalised(int number);
// "a", "a e b", "a, b e c".
QString listText(QStringList texts);
// "85", "12 e 85", "3, 12 e 85".
QString numberListText(const QList<int> &numbers);
// "12", "12 e 85", "3, 12 e 85" for card numbers.
QString cardListText(const QList<qint64> &cards);

// "1 cartella", "2 cartelle"; none (for example "nessuna cartella") for 0.
QString countText(qint64 count, const QString &one, const QString &many, const QString &none);
// "nessuna cartella", "1 cartella", "2 cartelle".
QString cardCountText(qint64 count);
// "i 2 ambi", "gli 8 terni", "gli 11 terni", "le 3 cinquine": a count of
// two or more with the plural article as the count is read aloud.
QString countWithArticle(qint64 count, const QString &plural, bool feminine);
// "alle 21:05:12" for one moment, "dalle 21:05:12 alle 22:40:03" for two.
QString timeSpanText(const QString &first, const QString &last);

// "prima", "seconda" ... "decima", then "11ª"; masculine "primo", "11º".
QString ordinalWord(int ordinal, bool feminine);
// "la seconda", "il secondo", "l'ottava", "l'11º": the article as the
// ordinal is read aloud.
QString ordinalWithArticle(int ordinal, bool feminine);
// "prima", "seconda", "terza": a card's rows, from 0.
QString rowOrdinal(int row);

// The first letter in upper case.
QString capitalised(const QString &text);

// "12.911,42 euro", "0,05 euro".
QString euroText(qint64 cents);

} // namespace game
