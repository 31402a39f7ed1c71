/*
 * Reads the options of a serata action into SerataOptions, checked against what that action
 * allows, and reads the game number --partita gives.
 */
#include "serataoptions.h"

bool readSerataOptions(const QStringList &arguments, int from, const SerataAllowed &allowed, SerataOptions &into,
                       QString &message)
{
    for (int i = from; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        const bool isFlag = allowed.flags.contains(option);
        if (!isFlag && !allowed.withValue.contains(option)) {
            message = QStringLiteral("argomento sconosciuto: %1").arg(option);
            return false;
        }
        // A repeat is found against everything already in into, flags and values alike, unless the
        // option is listed as repeatable.
        if ((into.flags.contains(option) || into.values.contains(option)) && !allowed.repeatable.contains(option)) {
            message = QStringLiteral("l'opzione %1 è data due volte").arg(option);
            return false;
        }
        if (isFlag) {
            into.flags.insert(option);
            continue;
        }
        if (i + 1 == arguments.size()) {
            message = QStringLiteral("manca il valore di %1").arg(option);
            return false;
        }
        // The value is the next argument, and taking it also moves i past it.
        const QString value = arguments.at(++i);
        if (value.trimmed().isEmpty()) {
            message = QStringLiteral("il valore di %1 è vuoto").arg(option);
            return false;
        }
        // values keeps only the last value of a repeated option, while inOrder keeps every one of
        // them.
        into.values.insert(option, value);
        into.inOrder.append({option, value});
    }
    return true;
}

std::optional<int> gameNumberOption(const SerataOptions &options)
{
    if (!options.has("--partita"))
        return 0;
    const QString text = options.value("--partita");
    bool ok = false;
    const int number = text.toInt(&ok);
    // Refuses text that is not a number, numbers below 1, a plus sign, and spaces around the
    // number: " 3" and "+3" are refused, while "3" gives 3.
    if (!ok || number < 1 || text.startsWith(u'+') || text.trimmed() != text) {
        serataUsageError(options.action, QStringLiteral("numero di partita non valido: %1").arg(text));
        return std::nullopt;
    }
    return number;
}
