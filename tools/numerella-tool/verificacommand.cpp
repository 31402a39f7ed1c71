/*
 * Implements the verifica command. It reads the options with the shared readDrawOption, replays
 * the game with playedGame and asks it for a verdict on one card. It prints a header with the
 * card, the count of drawn numbers and the prize or prizes judged, then the card grid if the store
 * yields its cell texts, then the verdict text. The exit code is exitSuccess for a valid verdict
 * and exitFailure for an invalid one. Bad arguments, a refused verdict and any Failure give
 * exitUsage.
 */
#include "commands.h"

#include "drawarguments.h"
#include "game/rules.h"
#include "game/storecards.h"
#include "game/wording.h"
#include "base/failure.h"

namespace {

// The three-line synopsis shown in help and under usage errors.
QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool verifica --estratti N,N,... --cartella N [--premio PREMIO]\n"
        "                             [--piano PIANO] [--ripetute] [--spareggi N,N,...]\n"
        "                             [--cartelle INTERVALLI] [--vendute INTERVALLI] [--store FILE]");
}

// Synopsis followed by the full Italian help text that --help prints.
QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Dice che cosa ha vinto una cartella con i numeri estratti, come la\n"
        "giudicherebbe la console in quel momento della partita: con i numeri che\n"
        "l'archivio tiene per quella cartella e i premi già assegnati. Senza\n"
        "--premio la giudica per ogni premio che si può ancora reclamare: quelli\n"
        "assegnati dall'ultimo numero, nell'ordine, e quello in gioco; nomina ogni\n"
        "premio che ha vinto, e se non ne ha vinto nessuno dice che cosa le manca\n"
        "per il premio in gioco e chi ha vinto l'ultimo premio. Con --premio la\n"
        "giudica per quel premio soltanto. Mostra la cartella con i numeri\n"
        "estratti tra parentesi quadre, quanti ne ha ogni riga e il verdetto: quali\n"
        "premi vince, o perché no (mancano numeri, il premio è già stato vinto da\n"
        "un'altra cartella, spareggio perso, premio non ancora in gioco, cartella\n"
        "non venduta).\n\n"
        "  --estratti N,N,...     i numeri estratti, nell'ordine di estrazione\n"
        "  --cartella N           il numero della cartella da verificare\n"
        "  --premio PREMIO        ambo, terno, quaterna, cinquina, tombola o\n"
        "                         tombolino (predefinito: tutti quelli che si\n"
        "                         possono ancora reclamare)\n"
        "  --piano PIANO          i premi in ordine, con quanti se ne danno, per\n"
        "                         esempio \"ambo, 2 terno, 3 cinquina, tombola\";\n"
        "                         \"spareggio\" dopo un premio lo assegna con uno\n"
        "                         spareggio quando più cartelle lo fanno insieme\n"
        "                         (predefinito: ambo, terno, quaterna, cinquina,\n"
        "                         tombola, tombolino, uno ciascuno)\n"
        "  --ripetute             una cartella può vincere più premi della stessa\n"
        "                         categoria, con righe diverse\n"
        "  --spareggi N,N,...     i numeri estratti negli spareggi, in ordine: per\n"
        "                         ogni spareggio uno per cartella, nell'ordine delle\n"
        "                         cartelle\n"
        "  --cartelle INTERVALLI  le cartelle in gioco, per esempio 1-600,701-720\n"
        "                         (predefinite tutte quelle dell'archivio)\n"
        "  --vendute INTERVALLI   le cartelle vendute: le altre in gioco sono\n"
        "                         annullate e non vincono\n"
        "  --store FILE           l'archivio delle cartelle (predefinito Data.prm\n"
        "                         nella cartella corrente)\n"
        "\n"
        "Il tombolino va alle prime cartelle che completano tutti i numeri tra\n"
        "quelle che non hanno vinto una tombola: chi perde lo spareggio della\n"
        "tombola, completata con lo stesso numero, vince il tombolino con quel\n"
        "numero; una tombola divisa va a tutte le cartelle che l'hanno completata\n"
        "con quel numero, e il tombolino alle successive.\n"
        "\n"
        "Codici di uscita: 0 premio valido (senza --premio: almeno un premio\n"
        "vinto), 1 non valido, 2 argomenti sbagliati,\n"
        "cartella che non è in gioco, non è nell'archivio o non si può leggere,\n"
        "archivio illeggibile.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool verifica --estratti 5,12,47 --cartella 1234 --premio ambo\n"
        "  numerella-tool verifica --store Data.prm --estratti 5,12,47,33,81 \\\n"
        "      --cartella 27 --premio cinquina --cartelle 1-600\n"
        "  numerella-tool verifica --estratti 5,12,47,33,81 --cartella 27 \\\n"
        "      --piano \"ambo, 2 terno, cinquina\" --vendute 1-450");
}

// The message goes through terminalSafe before printing; returns exitUsage so the caller can
// return it directly.
int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool verifica: ") + terminalSafe(message) + u'\n' + usageLine());
    return exitUsage;
}

// The card as three rows of nine, drawn numbers in brackets.
QString cardText(const QStringList &texts, const game::Draw &draw, const game::Verdict &verdict)
{
    // Builds one text line per row, each followed by that row's drawn and total counts.
    QString result;
    for (int row = 0; row < game::rowsPerCard; ++row) {
        QString line;
        for (int column = 0; column < game::cellsPerRow; ++column) {
            // Cell texts start at index 1, so index 0 is never shown. With nine cells per row, row
            // 1 column 0 reads index 10. QStringList::value gives an empty string past the end, so
            // a short list prints blank cells.
            const QString cell = terminalSafe(texts.value(1 + row * game::cellsPerRow + column));
            bool ok = false;
            const int number = cell.toInt(&ok);
            // A cell counts as drawn only if it parses as an integer, is a game number and is in
            // the draw; any other text is printed plain.
            const bool drawn = ok && game::isGameNumber(number) && draw.contains(number);
            // Both forms keep cells four characters wide for one- and two-digit numbers, for
            // example 5 drawn becomes "[ 5]" and 12 undrawn becomes " 12 ". An empty cell is shown
            // as " .".
            line += drawn ? QStringLiteral("[%1]").arg(cell, 2)
                          : QStringLiteral(" %1 ").arg(cell.isEmpty() ? QStringLiteral(" .") : cell, 2);
        }
        // The counts come from the verdict, indexed by row, giving for example "... 3 su 5".
        result += QStringLiteral("%1   %2 su %3\n")
                      .arg(line, QString::number(verdict.rowDrawn[size_t(row)]),
                           QString::number(verdict.rowSize[size_t(row)]));
    }
    return result;
}

} // namespace

int runVerificaCommand(const QStringList &arguments)
{
    DrawArguments options;
    // The options this command accepts, handed to readDrawOption, which sets the message on
    // anything it rejects.
    const QStringList allowed = {QStringLiteral("--store"),    QStringLiteral("--estratti"), QStringLiteral("--cartella"),
                                 QStringLiteral("--premio"),   QStringLiteral("--cartelle"), QStringLiteral("--vendute"),
                                 QStringLiteral("--piano"),    QStringLiteral("--ripetute"), QStringLiteral("--spareggi")};
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--help" || arguments.at(i) == u"-h") {
            printOut(help());
            return exitSuccess;
        }
        QString message;
        if (!readDrawOption(arguments, i, allowed, options, message))
            return usageError(message);
    }
    // Checked through options.given, so what matters is that --estratti appeared on the command
    // line.
    if (!options.given.contains(QStringLiteral("--estratti")))
        return usageError(QStringLiteral("manca --estratti N,N,..."));
    // A card number of 0 stands for --cartella not given.
    if (options.card == 0)
        return usageError(QStringLiteral("manca --cartella N"));

    try {
        const game::Game played = playedGame(options);
        // The verdict is asked with the store checksum of the replayed setup.
        const game::Verdict verdict = played.verify(options.card, options.prize, played.setup().storeSha256);
        // A refused verdict is an argument problem and exits with exitUsage, as the help lists
        // under code 2.
        if (verdict.kind == game::Verdict::Kind::Refused) {
            printError(QStringLiteral("numerella-tool verifica: ") + terminalSafe(verdict.text));
            return exitUsage;
        }
        // When no texts come back, the grid is left out and only the header and verdict are
        // printed.
        const std::optional<QStringList> texts = game::storecards::readCardTexts(options.store, options.card);
        // With more than one prize the header lists them all under "premi:"; otherwise it names
        // the single verdict prize.
        const QString prizes = verdict.prizes.size() > 1
                                   ? QStringLiteral("premi: ") + game::prizeListText(verdict.prizes)
                                   : QStringLiteral("premio: ") + game::prizeKey(verdict.prize);
        printOut(QStringLiteral("Cartella %1, %2, %3\n")
                     .arg(QString::number(options.card),
                          game::countText(options.draw.count(), QStringLiteral("numero estratto"),
                                          QStringLiteral("numeri estratti"), QStringLiteral("nessun numero estratto")),
                          prizes)
                 + (texts ? cardText(*texts, options.draw, verdict) : QString()));
        printOut(terminalSafe(verdict.text));
        // exitSuccess for a valid verdict, exitFailure otherwise.
        return verdict.isValid() ? exitSuccess : exitFailure;
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool verifica: ") + terminalSafe(failure.message()));
        // Failures exit with exitUsage here, matching the help, which puts an unreadable store
        // under code 2.
        return exitUsage;
    }
}
