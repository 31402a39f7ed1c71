#include "drawarguments.h"

#include "base/failure.h"

bool readDrawOption(const QStringList &arguments, int &i, const QStringList &allowed,
                    DrawArguments &into, QString &message)
{
    const QString &option = arguments.at(i);
    if (!allowed.contains(option)) {
        message = QStringLiteral("argomento sconosciuto: %1").arg(option);
        return false;
    }
    if (i + 1 == arguments.size()) {
        message = QStringLiteral("manca il valore di %1").arg(option);
        return false;
    }
    const QString value = arguments.at(++i);
    if (option == u"--store") {
        into.store = value;
    } else if (option == u"--estratti") {
        into.draw.clear();
        into.drawGiven = true;
        for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int number = part.trimmed().toInt(&ok);
            if (!ok || part.trimmed().startsWith(QLatin1Char('+'))) {
                message = QStringLiteral("numero estratto non valido: \"%1\"").arg(part.trimmed());
                return false;
            }
            try {
                into.draw.add(number, QDateTime());
            } catch (const Failure &failure) {
                message = failure.message();
                return false;
            }
        }
    } else if (option == u"--premio") {
        into.prize = game::prizeFromText(value);
        if (!into.prize) {
            message = QStringLiteral("premio sconosciuto: \"%1\" (ambo, terno, quaterna, cinquina, tombola, tombolino)")
                          .arg(value);
            return false;
        }
    } else if (option == u"--cartelle") {
        try {
            into.cards = game::CardRanges::fromText(value);
        } catch (const Failure &failure) {
            message = failure.message();
            return false;
        }
    } else if (option == u"--cartella") {
        bool ok = false;
        into.card = value.toInt(&ok);
        if (!ok || into.card < 1 || value.startsWith(QLatin1Char('+'))) {
            message = QStringLiteral("numero di cartella non valido: %1").arg(value);
            return false;
        }
    }
    return true;
}
