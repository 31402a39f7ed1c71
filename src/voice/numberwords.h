#pragma once

#include <QString>

// How a tombola caller reads a number aloud, in Italian.
namespace voice {

// "uno", "ventuno", "ventitré", "ottantotto", "novanta": the number from 1 to
// 90 in words, lower case. Throws Failure outside 1 to 90.
QString numberWords(int number);

// What the caller says when a number is drawn: the number in words, then,
// for two digits, the digits one by one, as a hall hears it over the noise
// ("Quarantasette! Quattro, sette."), then the smorfia's name when one is
// given ("Quarantasette! Quattro, sette. Il morto che parla.").
QString callText(int number, const QString &smorfiaName = {});

// What the caller says when a number is taken back ("Quarantasette:
// annullato.").
QString withdrawnText(int number);

} // namespace voice
