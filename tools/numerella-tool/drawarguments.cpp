/*
 * Turns the command-line options that verifica and vincitori share into a DrawArguments, then
 * replays them as a game. readDrawOption takes one option per call and records it in `given` so
 * that a repeat is refused. It turns every parse error into a message, whether the error comes
 * back as a return value or is thrown as Failure. playedGame builds the game from the collected
 * options and plays the drawn numbers, feeding tie-breaks from --spareggi in order. terminalSafe
 * escapes text before it reaches the terminal.
 */
#include "drawarguments.h"

#include "base/failure.h"
#include "game/storecards.h"
#include "game/wording.h"

#include <memory>

namespace {

// What a message quotes of a value the user gave: a list of a hundred
// thousand characters would bury the message itself.
QString quoted(const QString &text)
{
    // A value longer than 40 characters is cut: a 100000-character list shows its first 40
    // characters and "…", inside double quotes.
    constexpr qsizetype longest = 40;
    return u'"' + (text.size() > longest ? text.first(longest) + QChar(0x2026) : text) + u'"';
}

// Appends each comma-separated integer to numbers and stops at the first bad part with message
// set; "3, 47 ,90" gives 3, 47 and 90.
bool readNumbers(const QString &value, QList<int> &numbers, QString &message, const QString &what)
{
    if (value.trimmed().isEmpty()) {
        message = QStringLiteral("%1 vuoto: scrivete i numeri separati da virgole").arg(what);
        return false;
    }
    for (const QString &part : value.split(QLatin1Char(','))) {
        const QString text = part.trimmed();
        bool ok = false;
        const int number = text.toInt(&ok);
        // An empty part comes from a doubled, leading or trailing comma, as in "1,,2" or "1,2,".
        // The whole value is quoted because the part itself shows nothing.
        if (text.isEmpty()) {
            message = QStringLiteral("%1 non valido: %2 ha una virgola di troppo").arg(what, quoted(value));
            return false;
        }
        // toInt accepts a leading plus, so "+5" is refused here by hand; "5a" fails toInt.
        if (!ok || text.startsWith(QLatin1Char('+'))) {
            message = QStringLiteral("%1 non valido: %2").arg(what, quoted(text));
            return false;
        }
        numbers.append(number);
    }
    return true;
}

} // namespace

bool readDrawOption(const QStringList &arguments, int &i, const QStringList &allowed, DrawArguments &into,
                    QString &message)
{
    const QString &option = arguments.at(i);
    if (!allowed.contains(option)) {
        message = QStringLiteral("argomento sconosciuto: %1").arg(option);
        return false;
    }
    if (into.given.contains(option)) {
        message = QStringLiteral("l'opzione %1 è data due volte").arg(option);
        return false;
    }
    into.given.insert(option);
    if (option == u"--ripetute") {
        into.repeatWins = true;
        return true;
    }
    if (i + 1 == arguments.size()) {
        message = QStringLiteral("manca il valore di %1").arg(option);
        return false;
    }
    const QString value = arguments.at(++i);
    // The two number lists skip this check so that readNumbers reports a blank list with its own
    // message.
    if (value.trimmed().isEmpty() && option != u"--estratti" && option != u"--spareggi") {
        message = QStringLiteral("il valore di %1 è vuoto").arg(option);
        return false;
    }
    // The fromText parsers throw Failure on bad text; the catch below turns it into the returned
    // message.
    try {
        if (option == u"--store") {
            into.store = value;
        } else if (option == u"--estratti") {
            QList<int> numbers;
            if (!readNumbers(value, numbers, message, QStringLiteral("elenco dei numeri estratti")))
                return false;
            for (int number : numbers)
                into.draw.add(number, QDateTime());
        } else if (option == u"--spareggi") {
            QList<int> numbers;
            if (!readNumbers(value, numbers, message, QStringLiteral("elenco dei numeri degli spareggi")))
                return false;
            into.tieBreakNumbers = numbers;
        } else if (option == u"--premio") {
            into.prize = game::prizeFromText(value);
            if (!into.prize) {
                message = QStringLiteral("premio sconosciuto: \"%1\" (ambo, terno, quaterna, cinquina, tombola, tombolino)")
                              .arg(value);
                return false;
            }
        } else if (option == u"--cartelle") {
            into.cards = game::CardRanges::fromText(value);
        } else if (option == u"--vendute") {
            into.sold = game::CardSet::fromText(value);
        } else if (option == u"--piano") {
            into.plan = game::Plan::fromText(value);
        } else if (option == u"--cartella") {
            const std::optional<game::CardId> card = game::cardIdFromText(value);
            if (!card) {
                message = QStringLiteral("numero di cartella non valido: %1").arg(value);
                return false;
            }
            into.card = *card;
        }
    } catch (const Failure &failure) {
        message = failure.message();
        return false;
    }
    return true;
}

game::Plan defaultToolPlan()
{
    return game::Plan::ofPrizes(QList<game::Prize>(std::begin(game::allPrizes), std::end(game::allPrizes)));
}

game::Game playedGame(const DrawArguments &options)
{
    game::GameSetup setup;
    setup.storePath = options.store;
    setup.cards = options.cards;
    setup.sold = options.sold;
    // Without --piano every prize is played. --ripetute then sets repeatWins on whichever plan is
    // used, overriding whatever a --piano held.
    setup.plan = options.plan ? *options.plan : defaultToolPlan();
    setup.plan.repeatWins = options.repeatWins;
    game::Game played(setup, game::storecards::readCards(options.store, options.cards));
    // The list sits behind a shared_ptr so that every copy of the callback consumes the same
    // numbers, and the check after the loop sees what is left.
    auto left = std::make_shared<QList<int>>(options.tieBreakNumbers.value_or(QList<int>()));
    const game::TieBreakSource fromOptions = [left](const game::TieBreakRequest &request) {
        // Each tie-break takes one number per tied card, in the order of request.cards. With ties
        // of 3 and then 2 cards, --spareggi 4,9,1,7,2 gives 4,9,1 to the first and 7,2 to the
        // second.
        if (left->size() < request.cards.size()) {
            throw Failure(QStringLiteral("%1 all'estrazione n. %2: date i numeri estratti per lo spareggio con "
                                         "--spareggi N,N,... (uno per cartella, nell'ordine delle cartelle)")
                              .arg(request.title(), QString::number(request.extraction)));
        }
        const QList<int> numbers = left->mid(0, request.cards.size());
        left->remove(0, request.cards.size());
        return numbers;
    };
    for (const game::DrawnNumber &drawn : options.draw.numbers())
        played.add(drawn.number, drawn.time, fromOptions);
    // Leftover numbers are an error too, so --spareggi must match the ties exactly: a sixth number
    // in the example above fails here.
    if (!left->isEmpty()) {
        throw Failure(QStringLiteral("--spareggi dà %1 in più di quelli che servono agli spareggi")
                          .arg(game::countText(left->size(), QStringLiteral("numero"), QStringLiteral("numeri"), QString())));
    }
    return played;
}

QStringList planWarningLines(const game::Plan &plan)
{
    QStringList lines;
    for (const QString &warning : plan.warnings())
        lines.append(QStringLiteral("Attenzione: %1").arg(warning));
    return lines;
}

QString terminalSafe(const QString &text)
{
    QString safe;
    for (QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            safe += c.unicode() < 0x100 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                        : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            safe += c;
        }
    }
    return safe;
}
