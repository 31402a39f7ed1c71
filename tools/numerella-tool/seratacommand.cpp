/*
 * Runs the serata sub-command, which keeps the file of a public tombola evening. runSerataCommand
 * checks the action and its FILE, then reads the remaining options against that action's allowed
 * lists. It sends gioca, verifica and the four paper actions to their own handlers. It runs crea,
 * vendi, rendi, chiudi and mostra itself, where a Failure ends with exitFailure. Argument mistakes
 * go through serataUsageError, which prints the message with the action's usage and returns
 * exitUsage.
 */
#include "commands.h"

#include "drawarguments.h"
#include "game/evening.h"
#include "game/eveningtext.h"
#include "serataoptions.h"
#include "game/wording.h"
#include "base/failure.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Each action's lines of the usage, as the whole usage lists them after
// "uso: ".
struct ActionUsage
{
    // The action's name as typed after "serata".
    const char *action;
    // Its usage text; continuation lines are indented to line up with the command after "uso: ".
    const char *lines;
};

// One entry per action, in the order the full usage lists them; usageLine finds an action's text
// here by name.
constexpr ActionUsage actionUsages[] = {
    {"crea", "numerella-tool serata crea FILE --store FILE --stampate INTERVALLI --prezzo EURO\n"
             "                          [--tagli \"3=5,00; 6=9,00\"] [--serie TESTO] [--titolo TESTO]\n"
             "                          [--organizzatore TESTO] [--luogo TESTO] [--date TESTO]\n"
             "                          [--prefettura TESTO] [--comune TESTO] [--funzionario TESTO]"},
    {"vendi", "numerella-tool serata vendi FILE --venditore NOME --cartelle DA-A [--importo EURO]"},
    {"rendi", "numerella-tool serata rendi FILE --venditore NOME --cartelle DA-A [--importo EURO]"},
    {"chiudi", "numerella-tool serata chiudi FILE"},
    {"mostra", "numerella-tool serata mostra FILE"},
    {"gioca", "numerella-tool serata gioca FILE --piano PIANO [--premi PREMI] [--ripetute]\n"
              "                          --estratti N,N,... [--spareggi N,N,...] [--concludi]\n"
              "     numerella-tool serata gioca FILE --partita N --estratti N,N,... [--spareggi N,N,...]\n"
              "                          [--concludi]"},
    {"verifica", "numerella-tool serata verifica FILE --cartella N [--premio PREMIO] [--partita N]"},
    {"avviso", "numerella-tool serata avviso FILE --pdf OUT [--piano PIANO [--premi PREMI]]... [--force]"},
    {"vendite", "numerella-tool serata vendite FILE --pdf OUT [--force]"},
    {"ricevute", "numerella-tool serata ricevute FILE --pdf OUT [--partita N] [--store FILE] [--force]"},
    {"verbale", "numerella-tool serata verbale FILE --pdf OUT [--partita N] [--store FILE] [--force]"},
};

// The usage of one action, or of them all when action is none of them.
QString usageLine(const QString &action = {})
{
    // Returns at once on a matching action; otherwise it collects every entry for the full usage.
    QStringList lines;
    for (const ActionUsage &usage : actionUsages) {
        if (action == QLatin1String(usage.action))
            return QStringLiteral("uso: ") + QString::fromUtf8(usage.lines);
        lines.append(QString::fromUtf8(usage.lines));
    }
    // Entries after the first are indented five spaces, the width of "uso: ", so every usage
    // starts in the same column.
    return QStringLiteral("uso: ") + lines.join(QStringLiteral("\n     "));
}

// The full help: every usage, then the actions, options, exit codes and examples.
QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Tiene il file di una serata di tombola pubblica (FILE, un file .tombola):\n"
        "chi la organizza, dove e quando, le comunicazioni a prefettura e comune, il\n"
        "funzionario, il prezzo delle cartelle, l'archivio e le cartelle stampate, il\n"
        "registro delle vendite e le partite, giocate sulle cartelle vendute con\n"
        "numerella-tabellone o da qui. Ogni vendita e ogni numero sono sul disco prima\n"
        "che il comando lo scriva.\n\n"
        "  crea     crea il file della serata (mai al posto dell'archivio)\n"
        "  vendi    registra le cartelle DA-A vendute da NOME, con l'ora; l'importo è\n"
        "           il prezzo delle cartelle (con i tagli più convenienti) se non è dato\n"
        "  rendi    registra le cartelle DA-A rese da NOME, che le aveva vendute\n"
        "  chiudi   chiude le vendite: da quel momento le cartelle non vendute sono\n"
        "           annullate e non vincono\n"
        "  mostra   il registro delle vendite, i totali per venditore, le cartelle\n"
        "           vendute e annullate e le partite giocate\n"
        "  gioca    comincia la prossima partita con il suo piano dei premi, o continua\n"
        "           la partita N, e registra i numeri estratti uno per uno, con l'ora,\n"
        "           scrivendo i premi che ciascuno assegna; la partita si conclude da\n"
        "           sé quando tutti i premi sono assegnati, o con --concludi\n"
        "  verifica giudica la cartella N nella partita (l'ultima non conclusa, o N)\n"
        "           come la console, e registra il verdetto nel verbale\n"
        "  avviso   scrive in OUT l'avviso pubblico: luogo e ora, serie e numeri delle\n"
        "           cartelle in vendita, prezzi, i premi di ogni partita con i valori\n"
        "  vendite  scrive in OUT il foglio vendite: per ogni venditore le cartelle\n"
        "           consegnate, rese e vendute e gli importi\n"
        "  ricevute scrive in OUT una ricevuta per ogni cartella vincente di ogni premio\n"
        "           (della partita N, o di tutte)\n"
        "  verbale  scrive in OUT il verbale della serata con tutte le sue partite, o\n"
        "           quello della partita N\n\n"
        "  --store FILE            l'archivio delle cartelle della serata\n"
        "  --stampate INTERVALLI   le cartelle stampate, per esempio 1-600\n"
        "  --prezzo EURO           il prezzo di una cartella, per esempio 2,50\n"
        "  --tagli \"N=EURO; ...\"   prezzi per più cartelle insieme, per esempio\n"
        "                          \"3=5,00; 6=9,00\"\n"
        "  --serie TESTO           la serie stampata sulle cartelle (predefinita A)\n"
        "  --venditore NOME        chi vende o rende le cartelle\n"
        "  --cartelle DA-A         le cartelle vendute o rese, per esempio 101-150\n"
        "  --importo EURO          l'importo incassato, o restituito con una resa\n"
        "  --piano PIANO           i premi della partita in ordine, per esempio\n"
        "                          \"ambo, 2 terno, 3 cinquina spareggio, tombola\"; con\n"
        "                          \"spareggio\" i pari merito fanno uno spareggio,\n"
        "                          altrimenti dividono il premio. Per l'avviso, un\n"
        "                          --piano per ogni partita, nell'ordine; senza, i piani\n"
        "                          delle partite già cominciate\n"
        "  --premi PREMI           i beni e il valore di ogni premio del piano prima,\n"
        "                          per esempio \"ambo: Cesto natalizio (25 euro);\n"
        "                          tombola: Televisore (300,00 euro)\"\n"
        "  --ripetute              una cartella può vincere ancora un premio della\n"
        "                          stessa categoria, con un'altra riga\n"
        "  --estratti N,N,...      i numeri estratti, in ordine\n"
        "  --spareggi N,N,...      i numeri estratti negli spareggi, uno per cartella\n"
        "                          pari merito, nell'ordine delle cartelle (né più né\n"
        "                          meno, o non si registra nulla); senza, li estrae\n"
        "                          il programma a caso, come la console\n"
        "  --partita N             la partita della serata, da 1\n"
        "  --concludi              conclude la partita dopo i numeri\n"
        "  --cartella N            la cartella da verificare\n"
        "  --premio PREMIO         il premio chiesto (predefinito quello che si può\n"
        "                          chiedere in quel momento)\n"
        "  --pdf OUT               il file PDF da scrivere\n"
        "  --force                 sostituisce OUT se esiste già (mai un archivio o una\n"
        "                          serata)\n"
        "\n"
        "Codici di uscita: 0 fatto (per verifica: premio valido), 1 non riuscito\n"
        "(vendita rifiutata, file illeggibile; per verifica: premio non valido),\n"
        "2 argomenti sbagliati (per verifica anche una cartella non in gioco).\n"
        "\n"
        "esempi:\n"
        "  numerella-tool serata crea serata.tombola --store Data.prm --stampate 1-600 \\\n"
        "      --prezzo 2,00 --tagli \"3=5,00; 6=9,00\" --titolo \"Tombola di San Rocco\"\n"
        "  numerella-tool serata vendi serata.tombola --venditore Anna --cartelle 1-100\n"
        "  numerella-tool serata rendi serata.tombola --venditore Anna --cartelle 91-100\n"
        "  numerella-tool serata avviso serata.tombola --pdf avviso.pdf \\\n"
        "      --piano \"ambo, 2 terno, tombola\" --premi \"tombola: Televisore (300 euro)\"\n"
        "  numerella-tool serata chiudi serata.tombola\n"
        "  numerella-tool serata mostra serata.tombola\n"
        "  numerella-tool serata gioca serata.tombola --piano \"ambo, 3 cinquina spareggio, tombola\" \\\n"
        "      --estratti 47,5,12,83\n"
        "  numerella-tool serata gioca serata.tombola --partita 1 --estratti 21,60,9\n"
        "  numerella-tool serata verifica serata.tombola --cartella 27 --premio cinquina\n"
        "  numerella-tool serata ricevute serata.tombola --pdf ricevute.pdf\n"
        "  numerella-tool serata verbale serata.tombola --pdf verbale-serata.pdf");
}

// Day, month and time without the year, as in "24/12 21:05".
QString timeOfDay(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM HH:mm"));
}

// Builds an EveningSetup from crea's options and creates the evening file at path. The required
// options are checked before any parsing, and each parse error becomes crea's usage error.
int create(const QString &path, const SerataOptions &options)
{
    // Reports crea's own usage through options.action.
    const auto usageError = [&options](const QString &message) { return serataUsageError(options.action, message); };
    game::EveningSetup setup;
    // Only the first missing option found is reported.
    for (const char *required : {"--store", "--stampate", "--prezzo"}) {
        if (!options.values.contains(QLatin1String(required)))
            return usageError(QStringLiteral("manca %1").arg(QLatin1String(required)));
    }
    // centsFromText gives an empty optional for text it cannot read as an amount; the message
    // suggests the form "2,50".
    const std::optional<qint64> price = game::centsFromText(options.values.value(QStringLiteral("--prezzo")));
    if (!price)
        return usageError(QStringLiteral("prezzo non valido: %1 (per esempio 2,50)").arg(options.values.value(QStringLiteral("--prezzo"))));
    setup.cardPriceCents = *price;
    // The parsers throw Failure for bad text. Here it becomes an argument error with crea's usage,
    // not an exitFailure.
    try {
        setup.bundles = game::bundlesFromText(options.value("--tagli"));
    } catch (const Failure &failure) {
        return usageError(failure.message());
    }
    try {
        setup.printed = game::CardSet::fromText(options.values.value(QStringLiteral("--stampate")));
    } catch (const Failure &failure) {
        return usageError(failure.message());
    }
    setup.storePath = options.values.value(QStringLiteral("--store"));
    // The series defaults to "A"; the descriptive fields below stay empty when not given.
    setup.series = options.values.value(QStringLiteral("--serie"), QStringLiteral("A"));
    setup.title = options.values.value(QStringLiteral("--titolo"));
    setup.organiser = options.values.value(QStringLiteral("--organizzatore"));
    setup.place = options.values.value(QStringLiteral("--luogo"));
    setup.dates = options.values.value(QStringLiteral("--date"));
    setup.prefectureNotice = options.values.value(QStringLiteral("--prefettura"));
    setup.townNotice = options.values.value(QStringLiteral("--comune"));
    setup.officer = options.values.value(QStringLiteral("--funzionario"));
    // Evening::create is not guarded here: its Failure reaches the catch in runSerataCommand and
    // ends with exitFailure.
    const std::unique_ptr<game::Evening> evening = game::Evening::create(path, setup);
    printOut(QStringLiteral("Serata creata in %1: %2 stampate, serie %3")
                 .arg(path, game::cardCountText(evening->setup().printed.count()), evening->setup().series));
    return exitSuccess;
}

// Records a sale, or with giveBack a return, of one card range by one seller. It prints the stored
// entry's id, card count, range, seller and amount.
int sale(const QString &path, const SerataOptions &options, bool giveBack)
{
    const auto usageError = [&options](const QString &message) { return serataUsageError(options.action, message); };
    if (!options.values.contains(QStringLiteral("--venditore")))
        return usageError(QStringLiteral("manca --venditore NOME"));
    if (!options.values.contains(QStringLiteral("--cartelle")))
        return usageError(QStringLiteral("manca --cartelle DA-A"));
    game::CardRanges ranges;
    try {
        ranges = game::CardRanges::fromText(options.values.value(QStringLiteral("--cartelle")));
    } catch (const Failure &failure) {
        return usageError(failure.message());
    }
    // Exactly one range is accepted: several ranges, or none, are refused, so each register entry
    // covers a single DA-A span.
    if (ranges.ranges().size() != 1)
        return usageError(QStringLiteral("--cartelle vuole un intervallo solo, per esempio 101-150"));
    // When --importo is absent the empty amount is passed on, and the evening sets it.
    std::optional<qint64> amount;
    if (options.values.contains(QStringLiteral("--importo"))) {
        amount = game::centsFromText(options.values.value(QStringLiteral("--importo")));
        // An --importo that is given but unreadable is refused rather than dropped.
        if (!amount)
            return usageError(QStringLiteral("importo non valido: %1 (per esempio 15,00)").arg(options.values.value(QStringLiteral("--importo"))));
    }
    // Opened with the default access because the entry is written to the file.
    const std::unique_ptr<game::Evening> evening = game::Evening::open(path);
    const QString seller = options.values.value(QStringLiteral("--venditore"));
    // sell and giveBack return the entry as recorded, so the output shows its id and amount even
    // when no amount was given.
    const game::SaleEntry entry = giveBack ? evening->giveBack(seller, ranges.ranges().first(), amount)
                                           : evening->sell(seller, ranges.ranges().first(), amount);
    printOut(QStringLiteral("%1 n. %2: %3 %4 da %5, %6")
                 .arg(giveBack ? QStringLiteral("Resa") : QStringLiteral("Vendita"), QString::number(entry.id),
                      game::cardCountText(entry.range.count()), game::cardRangeText(entry.range), entry.seller,
                      game::euroText(entry.amountCents)));
    return exitSuccess;
}

// Prints the evening's setup, the sales register, the totals per seller, the state of the sales
// and the number of games played, each as lines on stdout.
int show(const QString &path)
{
    const std::unique_ptr<game::Evening> evening = game::Evening::open(path, game::GameFile::Access::ReadOnly);
    const game::EveningSetup &setup = evening->setup();
    // An empty setup field shows as "-", so every labelled line still has a value.
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    QStringList lines;
    lines << QStringLiteral("Serata: %1").arg(orDash(setup.title))
          << QStringLiteral("Organizzatore: %1").arg(orDash(setup.organiser))
          << QStringLiteral("Luogo e date: %1; %2").arg(orDash(setup.place), orDash(setup.dates))
          << QStringLiteral("Comunicazioni: prefettura %1; comune %2").arg(orDash(setup.prefectureNotice), orDash(setup.townNotice))
          << QStringLiteral("Funzionario: %1").arg(orDash(setup.officer))
          << QStringLiteral("Archivio: %1 (SHA-256 %2)").arg(setup.storePath, setup.storeSha256)
          << QStringLiteral("Cartelle stampate: %1, serie %2 (%3)")
                 .arg(setup.printed.text(), setup.series, game::cardCountText(setup.printed.count()));
    lines << QStringLiteral("Prezzi: %1").arg(game::priceListText(setup));
    lines << QStringLiteral("Vendite:");
    // One line per register entry in the order sales() gives them; returns are marked "(resa)".
    for (const game::SaleEntry &entry : evening->sales()) {
        lines << QStringLiteral("  %1. %2  %3  %4%5  %6")
                     .arg(QString::number(entry.id), timeOfDay(entry.time), entry.seller, game::cardRangeText(entry.range),
                          entry.isReturn ? QStringLiteral(" (resa)") : QString(), game::euroText(entry.amountCents));
    }
    lines << QStringLiteral("Per venditore:");
    // Cards summed over the sellers' totals, shown beside the evening's takings.
    qint64 sold = 0;
    for (const game::SellerTotal &total : evening->totals()) {
        lines << QStringLiteral("  %1: %2 (%3), %4")
                     .arg(total.seller, game::cardCountText(total.cards), total.ranges.text(), game::euroText(total.amountCents));
        sold += total.cards;
    }
    lines << QStringLiteral("Totale: %1 vendute, %2").arg(game::cardCountText(sold), game::euroText(evening->takingsCents()));
    // Once sales are closed, the unsold cards are the cancelled ones; while sales are open they
    // are the cards still for sale.
    if (evening->salesClosed()) {
        lines << QStringLiteral("Vendite chiuse il %1: annullate %2 (%3)")
                     .arg(timeOfDay(evening->salesClosedAt()), evening->unsold().text(), game::cardCountText(evening->unsold().count()));
    } else {
        lines << QStringLiteral("Vendite aperte: non vendute finora %1").arg(evening->unsold().text());
    }
    lines << QStringLiteral("Partite giocate: %1").arg(QString::number(evening->gameCount()));
    // Every line passes through terminalSafe because titles, names and places come from the file.
    for (QString &line : lines)
        line = terminalSafe(line);
    printOut(lines.join(u'\n'));
    return exitSuccess;
}

} // namespace

// Shared by every serata action for argument mistakes. The message is escaped and followed by the
// usage of that action, or by the usage of all actions when action is empty or unknown.
int serataUsageError(const QString &action, const QString &message)
{
    printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(message) + u'\n' + usageLine(action));
    return exitUsage;
}

int runSerataCommand(const QStringList &arguments)
{
    const QString actions = QStringLiteral("crea, vendi, rendi, chiudi, mostra, gioca, verifica, avviso, vendite, ricevute o verbale");
    // No action is known yet, so these errors show the usage of every action.
    const auto usageError = [](const QString &message) { return serataUsageError({}, message); };
    if (arguments.isEmpty())
        return usageError(QStringLiteral("manca l'azione: %1").arg(actions));
    // --help or -h anywhere in the arguments wins over everything else, even an unknown action.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        printOut(help());
        return exitSuccess;
    }
    // The first argument is the action, checked against the allowed table below.
    const QString action = arguments.first();
    // Turns a list of C strings into a QStringList for the allowed table.
    const auto list = [](std::initializer_list<const char *> names) {
        QStringList options;
        for (const char *name : names)
            options.append(QString::fromLatin1(name));
        return options;
    };
    // vendite takes only --pdf and --force, so its entry is kept as `paper`.
    const SerataAllowed paper{list({"--pdf"}), list({"--force"}), {}};
    // In each entry the first list holds options that take a value and the second holds bare
    // flags. Only avviso fills the third list, with --piano and --premi, which its usage lets
    // repeat once per game. Empty entries, like those of chiudi and mostra, allow no options
    // beyond FILE.
    const QHash<QString, SerataAllowed> allowed = {
        {QStringLiteral("crea"),
         {list({"--store", "--stampate", "--prezzo", "--tagli", "--serie", "--titolo", "--organizzatore", "--luogo",
                "--date", "--prefettura", "--comune", "--funzionario"}),
          {},
          {}}},
        {QStringLiteral("vendi"), {list({"--venditore", "--cartelle", "--importo"}), {}, {}}},
        {QStringLiteral("rendi"), {list({"--venditore", "--cartelle", "--importo"}), {}, {}}},
        {QStringLiteral("chiudi"), {}},
        {QStringLiteral("mostra"), {}},
        {QStringLiteral("gioca"),
         {list({"--piano", "--premi", "--partita", "--estratti", "--spareggi"}), list({"--ripetute", "--concludi"}), {}}},
        {QStringLiteral("verifica"), {list({"--cartella", "--premio", "--partita"}), {}, {}}},
        {QStringLiteral("avviso"), {list({"--pdf", "--piano", "--premi"}), list({"--force"}), list({"--piano", "--premi"})}},
        {QStringLiteral("vendite"), paper},
        {QStringLiteral("ricevute"), {list({"--pdf", "--partita", "--store"}), list({"--force"}), {}}},
        {QStringLiteral("verbale"), {list({"--pdf", "--partita", "--store"}), list({"--force"}), {}}},
    };
    // The allowed table also serves as the list of known actions.
    if (!allowed.contains(action))
        return usageError(QStringLiteral("azione sconosciuta: %1 (%2)").arg(action, actions));
    // FILE must come right after the action, so an argument starting with "--" there means it was
    // left out, as in "serata mostra --pdf x".
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1String("--")))
        return serataUsageError(action, QStringLiteral("manca il FILE della serata"));
    const QString path = arguments.at(1);
    SerataOptions options;
    options.action = action;
    QString message;
    // Options are read from index 2, after the action and FILE; any option outside the action's
    // lists is refused.
    if (!readSerataOptions(arguments, 2, allowed.value(action), options, message))
        return serataUsageError(action, message);
    // These actions return straight from their handlers, outside the try below.
    if (action == u"gioca")
        return runSerataGioca(path, options);
    if (action == u"verifica")
        return runSerataVerifica(path, options);
    if (action == u"avviso" || action == u"vendite" || action == u"ricevute" || action == u"verbale")
        return runSerataPaper(action, path, options);
    // Failures of crea, vendi, rendi, chiudi and mostra, whether from parsing or from the evening
    // file, print one escaped line and end with exitFailure.
    try {
        if (action == u"crea")
            return create(path, options);
        if (action == u"vendi" || action == u"rendi")
            return sale(path, options, action == u"rendi");
        // closeSales cancels the unsold cards; the line then shows the sold and cancelled ranges
        // and the cancelled count.
        if (action == u"chiudi") {
            const std::unique_ptr<game::Evening> evening = game::Evening::open(path);
            evening->closeSales();
            printOut(QStringLiteral("Vendite chiuse: vendute %1, annullate %2 (%3)")
                         .arg(evening->sold().text(), evening->unsold().text(), game::cardCountText(evening->unsold().count())));
            return exitSuccess;
        }
        // Only mostra is left here, since every other action in the table has returned above.
        return show(path);
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(failure.message()));
        return exitFailure;
    }
}
