#include "commands.h"

#include "drawarguments.h"
#include "game/rules.h"
#include "game/storecards.h"
#include "base/failure.h"

namespace {

QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool verifica --estratti N,N,... --cartella N [--premio PREMIO]\n"
        "                             [--cartelle INTERVALLI] [--store FILE]");
}

QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Dice se una cartella dell'archivio vince un premio con i numeri estratti,\n"
        "secondo i numeri che l'archivio tiene per quella cartella. Mostra la\n"
        "cartella con i numeri estratti tra parentesi quadre, quanti ne ha ogni riga\n"
        "e il verdetto.\n\n"
        "  --estratti N,N,...     i numeri estratti, nell'ordine di estrazione\n"
        "  --cartella N           il numero della cartella da verificare\n"
        "  --premio PREMIO        ambo, terno, quaterna, cinquina, tombola o\n"
        "                         tombolino (predefinito tombola)\n"
        "  --cartelle INTERVALLI  le cartelle in gioco, per esempio 1-600,701-720\n"
        "                         (predefinite tutte quelle dell'archivio)\n"
        "  --store FILE           l'archivio delle cartelle (predefinito Data.prm\n"
        "                         nella cartella corrente)\n"
        "\n"
        "Il tombolino va a chi completa la cartella dopo la tombola: la tombola è\n"
        "data dalla prima cartella in gioco che completa tutti i suoi numeri.\n"
        "\n"
        "Codici di uscita: 0 premio valido, 1 non valido, 2 argomenti sbagliati,\n"
        "cartella che non è in gioco o non è nell'archivio, archivio illeggibile.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool verifica --estratti 5,12,47 --cartella 1234 --premio ambo\n"
        "  numerella-tool verifica --store Data.prm --estratti 5,12,47,33,81 \\\n"
        "      --cartella 27 --premio cinquina --cartelle 1-600");
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool verifica: ") + message + u'\n' + usageLine());
    return exitUsage;
}

// The card as three rows of nine, drawn numbers in brackets.
QString cardText(const QStringList &texts, const game::Draw &draw, const game::Verdict &verdict)
{
    QString result;
    for (int row = 0; row < game::rowsPerCard; ++row) {
        QString line;
        for (int column = 0; column < 9; ++column) {
            const QString cell = texts.value(1 + row * 9 + column);
            bool ok = false;
            const int number = cell.toInt(&ok);
            const bool drawn = ok && game::isGameNumber(number) && draw.contains(number);
            line += drawn ? QStringLiteral("[%1]").arg(cell, 2)
                          : QStringLiteral(" %1 ").arg(cell.isEmpty() ? QStringLiteral(" .") : cell, 2);
        }
        result += QStringLiteral("%1   %2 su %3\n")
                      .arg(line)
                      .arg(verdict.rowDrawn[size_t(row)])
                      .arg(verdict.rowSize[size_t(row)]);
    }
    return result;
}

} // namespace

int runVerificaCommand(const QStringList &arguments)
{
    DrawArguments options;
    options.prize = game::Prize::Tombola;
    const QStringList allowed = {QStringLiteral("--store"), QStringLiteral("--estratti"),
                                 QStringLiteral("--cartella"), QStringLiteral("--premio"),
                                 QStringLiteral("--cartelle")};
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--help" || arguments.at(i) == u"-h") {
            printOut(help());
            return exitSuccess;
        }
        QString message;
        if (!readDrawOption(arguments, i, allowed, options, message))
            return usageError(message);
    }
    if (!options.drawGiven)
        return usageError(QStringLiteral("manca --estratti N,N,..."));
    if (options.card == 0)
        return usageError(QStringLiteral("manca --cartella N"));
    if (!options.cards.contains(options.card)) {
        printError(QStringLiteral("numerella-tool verifica: la cartella %1 non è in gioco (in gioco: %2)")
                       .arg(options.card).arg(options.cards.text()));
        return exitUsage;
    }

    try {
        const game::CardTable cards = game::storecards::readCards(options.store, options.cards);
        const int index = cards.indexOf(options.card);
        const std::optional<QStringList> texts = game::storecards::readCardTexts(options.store, options.card);
        if (index < 0 || !texts) {
            printError(QStringLiteral("numerella-tool verifica: la cartella %1 non è nell'archivio %2")
                           .arg(options.card).arg(options.store));
            return exitUsage;
        }
        if (cards.isRepeated(options.card)) {
            printError(QStringLiteral("numerella-tool verifica: la cartella %1 compare più volte nell'archivio %2")
                           .arg(options.card).arg(options.store));
            return exitUsage;
        }
        const int tombola = *options.prize == game::Prize::Tombolino
                                ? game::firstCompletion(cards, game::Prize::Tombola, options.draw)
                                : 0;
        const game::Verdict verdict = game::verdictFor(options.card, cards.rows(index), *options.prize,
                                                       options.draw, tombola);
        printOut(QStringLiteral("Cartella %1, %2 numeri estratti, premio: %3\n")
                     .arg(options.card).arg(options.draw.count()).arg(game::prizeKey(*options.prize))
                 + cardText(*texts, options.draw, verdict));
        printOut(verdict.text);
        return verdict.isValid() ? exitSuccess : exitFailure;
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool verifica: ") + failure.message());
        return exitUsage;
    }
}
