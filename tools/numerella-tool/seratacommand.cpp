#include "commands.h"

#include "drawarguments.h"
#include "game/evening.h"
#include "game/wording.h"
#include "base/failure.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool serata crea FILE --store FILE --stampate INTERVALLI --prezzo EURO\n"
        "                          [--tagli \"3=5,00; 6=9,00\"] [--serie TESTO] [--titolo TESTO]\n"
        "                          [--organizzatore TESTO] [--luogo TESTO] [--date TESTO]\n"
        "                          [--prefettura TESTO] [--comune TESTO] [--funzionario TESTO]\n"
        "     numerella-tool serata vendi FILE --venditore NOME --cartelle DA-A [--importo EURO]\n"
        "     numerella-tool serata rendi FILE --venditore NOME --cartelle DA-A [--importo EURO]\n"
        "     numerella-tool serata chiudi FILE\n"
        "     numerella-tool serata mostra FILE");
}

QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Tiene il file di una serata di tombola pubblica (FILE, un file .tombola):\n"
        "chi la organizza, dove e quando, le comunicazioni a prefettura e comune, il\n"
        "funzionario, il prezzo delle cartelle, l'archivio e le cartelle stampate, e\n"
        "il registro delle vendite. Le partite della serata si giocano con\n"
        "numerella-tabellone sulle cartelle vendute.\n\n"
        "  crea     crea il file della serata (mai al posto dell'archivio)\n"
        "  vendi    registra le cartelle DA-A vendute da NOME, con l'ora; l'importo è\n"
        "           il prezzo delle cartelle (con i tagli più convenienti) se non è dato\n"
        "  rendi    registra le cartelle DA-A rese da NOME, che le aveva vendute\n"
        "  chiudi   chiude le vendite: da quel momento le cartelle non vendute sono\n"
        "           annullate e non vincono\n"
        "  mostra   il registro delle vendite, i totali per venditore, le cartelle\n"
        "           vendute e annullate e le partite giocate\n\n"
        "  --store FILE            l'archivio delle cartelle della serata\n"
        "  --stampate INTERVALLI   le cartelle stampate, per esempio 1-600\n"
        "  --prezzo EURO           il prezzo di una cartella, per esempio 2,50\n"
        "  --tagli \"N=EURO; ...\"   prezzi per più cartelle insieme, per esempio\n"
        "                          \"3=5,00; 6=9,00\"\n"
        "  --serie TESTO           la serie stampata sulle cartelle (predefinita A)\n"
        "  --venditore NOME        chi vende o rende le cartelle\n"
        "  --cartelle DA-A         le cartelle vendute o rese, per esempio 101-150\n"
        "  --importo EURO          l'importo incassato, o restituito con una resa\n"
        "\n"
        "Codici di uscita: 0 fatto, 1 non riuscito (vendita rifiutata, file\n"
        "illeggibile), 2 argomenti sbagliati.\n"
        "\n"
        "esempi:\n"
        "  numerella-tool serata crea serata.tombola --store Data.prm --stampate 1-600 \\\n"
        "      --prezzo 2,00 --tagli \"3=5,00; 6=9,00\" --titolo \"Tombola di San Rocco\"\n"
        "  numerella-tool serata vendi serata.tombola --venditore Anna --cartelle 1-100\n"
        "  numerella-tool serata rendi serata.tombola --venditore Anna --cartelle 91-100\n"
        "  numerella-tool serata chiudi serata.tombola\n"
        "  numerella-tool serata mostra serata.tombola");
}

int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(message) + u'\n' + usageLine());
    return exitUsage;
}

// "2,50", "2.50" or "2" euro, in cents.
std::optional<qint64> centsFromText(const QString &text)
{
    static const QRegularExpression euro(QStringLiteral("^(\\d{1,9})(?:[.,](\\d{1,2}))?$"));
    const QRegularExpressionMatch match = euro.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString cents = match.captured(2);
    return match.captured(1).toLongLong() * 100 + (cents.isEmpty() ? 0 : cents.leftJustified(2, u'0').toLongLong());
}

struct Options
{
    QHash<QString, QString> values;
};

bool readOptions(const QStringList &arguments, int from, const QStringList &allowed, Options &into, QString &message)
{
    for (int i = from; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        if (!allowed.contains(option)) {
            message = QStringLiteral("argomento sconosciuto: %1").arg(option);
            return false;
        }
        if (into.values.contains(option)) {
            message = QStringLiteral("l'opzione %1 è data due volte").arg(option);
            return false;
        }
        if (i + 1 == arguments.size()) {
            message = QStringLiteral("manca il valore di %1").arg(option);
            return false;
        }
        const QString value = arguments.at(++i);
        if (value.trimmed().isEmpty()) {
            message = QStringLiteral("il valore di %1 è vuoto").arg(option);
            return false;
        }
        into.values.insert(option, value);
    }
    return true;
}

QString timeOfDay(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd/MM HH:mm"));
}

QString cardsCount(qint64 count)
{
    return game::countText(count, QStringLiteral("cartella"), QStringLiteral("cartelle"), QStringLiteral("nessuna cartella"));
}

int create(const QString &path, const Options &options)
{
    game::EveningSetup setup;
    for (const char *required : {"--store", "--stampate", "--prezzo"}) {
        if (!options.values.contains(QLatin1String(required)))
            return usageError(QStringLiteral("manca %1").arg(QLatin1String(required)));
    }
    const std::optional<qint64> price = centsFromText(options.values.value(QStringLiteral("--prezzo")));
    if (!price)
        return usageError(QStringLiteral("prezzo non valido: %1 (per esempio 2,50)").arg(options.values.value(QStringLiteral("--prezzo"))));
    setup.cardPriceCents = *price;
    if (options.values.contains(QStringLiteral("--tagli"))) {
        for (const QString &part : options.values.value(QStringLiteral("--tagli")).split(u';')) {
            const QStringList sides = part.split(u'=');
            bool ok = false;
            const int cards = sides.value(0).trimmed().toInt(&ok);
            const std::optional<qint64> cents = sides.size() == 2 ? centsFromText(sides.at(1)) : std::nullopt;
            if (!ok || !cents)
                return usageError(QStringLiteral("taglio non valido: \"%1\" (per esempio 3=5,00)").arg(part.trimmed()));
            setup.bundles.append({cards, *cents});
        }
    }
    try {
        setup.printed = game::CardSet::fromText(options.values.value(QStringLiteral("--stampate")));
    } catch (const Failure &failure) {
        return usageError(failure.message());
    }
    setup.storePath = options.values.value(QStringLiteral("--store"));
    setup.series = options.values.value(QStringLiteral("--serie"), QStringLiteral("A"));
    setup.title = options.values.value(QStringLiteral("--titolo"));
    setup.organiser = options.values.value(QStringLiteral("--organizzatore"));
    setup.place = options.values.value(QStringLiteral("--luogo"));
    setup.dates = options.values.value(QStringLiteral("--date"));
    setup.prefectureNotice = options.values.value(QStringLiteral("--prefettura"));
    setup.townNotice = options.values.value(QStringLiteral("--comune"));
    setup.officer = options.values.value(QStringLiteral("--funzionario"));
    const std::unique_ptr<game::Evening> evening = game::Evening::create(path, setup);
    printOut(QStringLiteral("Serata creata in %1: %2 stampate, serie %3")
                 .arg(path, cardsCount(evening->setup().printed.count()), evening->setup().series));
    return exitSuccess;
}

int sale(const QString &path, const Options &options, bool giveBack)
{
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
    if (ranges.ranges().size() != 1)
        return usageError(QStringLiteral("--cartelle vuole un intervallo solo, per esempio 101-150"));
    std::optional<qint64> amount;
    if (options.values.contains(QStringLiteral("--importo"))) {
        amount = centsFromText(options.values.value(QStringLiteral("--importo")));
        if (!amount)
            return usageError(QStringLiteral("importo non valido: %1 (per esempio 15,00)").arg(options.values.value(QStringLiteral("--importo"))));
    }
    const std::unique_ptr<game::Evening> evening = game::Evening::open(path);
    const QString seller = options.values.value(QStringLiteral("--venditore"));
    const game::SaleEntry entry = giveBack ? evening->giveBack(seller, ranges.ranges().first(), amount)
                                           : evening->sell(seller, ranges.ranges().first(), amount);
    printOut(QStringLiteral("%1 n. %2: %3 %4 da %5, %6")
                 .arg(giveBack ? QStringLiteral("Resa") : QStringLiteral("Vendita"), QString::number(entry.id),
                      cardsCount(entry.range.count()), game::cardRangeText(entry.range), entry.seller,
                      game::euroText(entry.amountCents)));
    return exitSuccess;
}

int show(const QString &path)
{
    const std::unique_ptr<game::Evening> evening = game::Evening::open(path, game::GameFile::Access::ReadOnly);
    const game::EveningSetup &setup = evening->setup();
    const auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    QStringList lines;
    lines << QStringLiteral("Serata: %1").arg(orDash(setup.title))
          << QStringLiteral("Organizzatore: %1").arg(orDash(setup.organiser))
          << QStringLiteral("Luogo e date: %1; %2").arg(orDash(setup.place), orDash(setup.dates))
          << QStringLiteral("Comunicazioni: prefettura %1; comune %2").arg(orDash(setup.prefectureNotice), orDash(setup.townNotice))
          << QStringLiteral("Funzionario: %1").arg(orDash(setup.officer))
          << QStringLiteral("Archivio: %1 (SHA-256 %2)").arg(setup.storePath, setup.storeSha256)
          << QStringLiteral("Cartelle stampate: %1, serie %2 (%3)")
                 .arg(setup.printed.text(), setup.series, cardsCount(setup.printed.count()));
    QStringList prices{QStringLiteral("1 cartella %1").arg(game::euroText(setup.cardPriceCents))};
    for (const game::Bundle &bundle : setup.bundles)
        prices.append(QStringLiteral("%1 %2").arg(cardsCount(bundle.cards), game::euroText(bundle.priceCents)));
    lines << QStringLiteral("Prezzi: %1").arg(prices.join(QStringLiteral("; ")));
    lines << QStringLiteral("Vendite:");
    for (const game::SaleEntry &entry : evening->sales()) {
        lines << QStringLiteral("  %1. %2  %3  %4%5  %6")
                     .arg(QString::number(entry.id), timeOfDay(entry.time), entry.seller, game::cardRangeText(entry.range),
                          entry.isReturn ? QStringLiteral(" (resa)") : QString(), game::euroText(entry.amountCents));
    }
    lines << QStringLiteral("Per venditore:");
    qint64 sold = 0;
    for (const game::SellerTotal &total : evening->totals()) {
        lines << QStringLiteral("  %1: %2 (%3), %4")
                     .arg(total.seller, cardsCount(total.cards), total.ranges.text(), game::euroText(total.amountCents));
        sold += total.cards;
    }
    lines << QStringLiteral("Totale: %1 vendute, %2").arg(cardsCount(sold), game::euroText(evening->takingsCents()));
    if (evening->salesClosed()) {
        lines << QStringLiteral("Vendite chiuse il %1: annullate %2 (%3)")
                     .arg(timeOfDay(evening->salesClosedAt()), evening->unsold().text(), cardsCount(evening->unsold().count()));
    } else {
        lines << QStringLiteral("Vendite aperte: non vendute finora %1").arg(evening->unsold().text());
    }
    lines << QStringLiteral("Partite giocate: %1").arg(QString::number(evening->gameCount()));
    for (QString &line : lines)
        line = terminalSafe(line);
    printOut(lines.join(u'\n'));
    return exitSuccess;
}

} // namespace

int runSerataCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("manca l'azione: crea, vendi, rendi, chiudi o mostra"));
    const QString action = arguments.first();
    if (action == u"--help" || action == u"-h") {
        printOut(help());
        return exitSuccess;
    }
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        printOut(help());
        return exitSuccess;
    }
    static const QHash<QString, QStringList> allowed = {
        {QStringLiteral("crea"),
         {QStringLiteral("--store"), QStringLiteral("--stampate"), QStringLiteral("--prezzo"), QStringLiteral("--tagli"),
          QStringLiteral("--serie"), QStringLiteral("--titolo"), QStringLiteral("--organizzatore"), QStringLiteral("--luogo"),
          QStringLiteral("--date"), QStringLiteral("--prefettura"), QStringLiteral("--comune"), QStringLiteral("--funzionario")}},
        {QStringLiteral("vendi"), {QStringLiteral("--venditore"), QStringLiteral("--cartelle"), QStringLiteral("--importo")}},
        {QStringLiteral("rendi"), {QStringLiteral("--venditore"), QStringLiteral("--cartelle"), QStringLiteral("--importo")}},
        {QStringLiteral("chiudi"), {}},
        {QStringLiteral("mostra"), {}},
    };
    if (!allowed.contains(action))
        return usageError(QStringLiteral("azione sconosciuta: %1 (crea, vendi, rendi, chiudi o mostra)").arg(action));
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1String("--")))
        return usageError(QStringLiteral("manca il FILE della serata"));
    const QString path = arguments.at(1);
    Options options;
    QString message;
    if (!readOptions(arguments, 2, allowed.value(action), options, message))
        return usageError(message);
    try {
        if (action == u"crea")
            return create(path, options);
        if (action == u"vendi" || action == u"rendi")
            return sale(path, options, action == u"rendi");
        if (action == u"chiudi") {
            const std::unique_ptr<game::Evening> evening = game::Evening::open(path);
            evening->closeSales();
            printOut(QStringLiteral("Vendite chiuse: vendute %1, annullate %2 (%3)")
                         .arg(evening->sold().text(), evening->unsold().text(), cardsCount(evening->unsold().count())));
            return exitSuccess;
        }
        return show(path);
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool serata: ") + terminalSafe(failure.message()));
        return exitFailure;
    }
}
