#include "commands.h"

#include "drawarguments.h"
#include "game/rules.h"
#include "game/storecards.h"
#include "base/failure.h"

#include <algorithm>

namespace {

QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool vincitori --estratti N,N,... --premio PREMIO\n"
        "                              [--cartelle INTERVALLI] [--store FILE]");
}

QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Elenca le cartelle in gioco che vincono il premio con i numeri estratti:\n"
        "quelle che lo hanno raggiunto per prime, con la riga e il numero che lo ha\n"
        "completato. Più cartelle arrivate con lo stesso numero dividono il premio.\n"
        "Poi elenca quelle che lo hanno raggiunto dopo.\n\n"
        "  --estratti N,N,...     i numeri estratti, nell'ordine di estrazione\n"
        "  --premio PREMIO        ambo, terno, quaterna, cinquina, tombola o tombolino\n"
        "  --cartelle INTERVALLI  le cartelle in gioco, per esempio 1-600,701-720\n"
        "                         (predefinite tutte quelle dell'archivio)\n"
        "  --store FILE           l'archivio delle cartelle (predefinito Data.prm\n"
        "                         nella cartella corrente)\n"
        "\n"
        "Codici di uscita: 0 c'è almeno un vincitore, 1 nessuno, 2 argomenti\n"
        "sbagliati o archivio illeggibile.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool vincitori --estratti 5,12,47,33,81,60 --premio ambo\n"
        "  numerella-tool vincitori --store Data.prm --estratti 5,12,47,33,81 \\\n"
        "      --premio cinquina --cartelle 1-600");
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool vincitori: ") + message + u'\n' + usageLine());
    return exitUsage;
}

QString winLine(const game::CardWin &win)
{
    const QString where = win.completion.row >= 0
                              ? QStringLiteral(", %1 riga").arg(game::rowOrdinal(win.completion.row))
                              : QString();
    return QStringLiteral("  cartella %1%2, completata con %3 (estrazione n. %4)")
        .arg(win.cardId).arg(where, game::numberWithArticle(win.completion.number))
        .arg(win.completion.extraction);
}

} // namespace

int runVincitoriCommand(const QStringList &arguments)
{
    DrawArguments options;
    const QStringList allowed = {QStringLiteral("--store"), QStringLiteral("--estratti"),
                                 QStringLiteral("--premio"), QStringLiteral("--cartelle")};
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
    if (!options.prize)
        return usageError(QStringLiteral("manca --premio PREMIO"));

    try {
        const game::CardTable cards = game::storecards::readCards(options.store, options.cards);
        const game::Prize prize = *options.prize;
        const int tombola = prize == game::Prize::Tombolino
                                ? game::firstCompletion(cards, game::Prize::Tombola, options.draw)
                                : 0;
        QList<game::CardWin> reached;
        for (int index : game::cardsMeeting(cards, prize, options.draw.mask())) {
            const game::Completion completion = game::completionOf(cards.rows(index), prize, options.draw);
            if (prize == game::Prize::Tombolino && completion.extraction <= tombola)
                continue;
            reached.append({cards.id(index), completion});
        }
        std::sort(reached.begin(), reached.end(), [](const game::CardWin &a, const game::CardWin &b) {
            return a.completion.extraction != b.completion.extraction
                       ? a.completion.extraction < b.completion.extraction
                       : a.cardId < b.cardId;
        });
        if (reached.isEmpty()) {
            printOut(QStringLiteral("%1: nessuna cartella in gioco lo ha raggiunto con %2 numeri estratti")
                         .arg(game::prizeName(prize)).arg(options.draw.count()));
            return exitFailure;
        }
        const int first = reached.first().completion.extraction;
        const auto later = std::find_if(reached.cbegin(), reached.cend(), [first](const game::CardWin &win) {
            return win.completion.extraction > first;
        });
        const qsizetype winners = later - reached.cbegin();
        QString text = QStringLiteral("%1: vinto con %2 (estrazione n. %3) da %4\n")
                           .arg(game::prizeName(prize),
                                game::numberWithArticle(reached.first().completion.number))
                           .arg(first)
                           .arg(winners == 1 ? QStringLiteral("una cartella")
                                             : QStringLiteral("%1 cartelle (premio diviso)").arg(winners));
        for (auto win = reached.cbegin(); win != later; ++win)
            text += winLine(*win) + u'\n';
        if (later != reached.cend()) {
            text += QStringLiteral("Lo hanno raggiunto dopo %1 cartelle:\n").arg(reached.cend() - later);
            for (auto win = later; win != reached.cend(); ++win)
                text += winLine(*win) + u'\n';
        }
        text.chop(1);
        printOut(text);
        return exitSuccess;
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool vincitori: ") + failure.message());
        return exitUsage;
    }
}
