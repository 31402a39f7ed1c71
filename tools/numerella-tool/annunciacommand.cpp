/*
 * Builds the words the board voice says for one drawn number, speaks them at a chosen rate and
 * writes the sound as a WAV file. The arguments are read first, and any bad, repeated or missing
 * one ends the run with exitUsage before anything is loaded. A number and --wav must both be
 * given. Only then does the try block load the smorfia if one was asked for, build the call text,
 * synthesize it and write the bytes. A Failure thrown by any of these steps is printed with the
 * command's prefix and gives exitFailure.
 */
#include "commands.h"

#include "base/failure.h"
#include "base/outputfile.h"
#include "store/storenames.h"
#include "voice/numberwords.h"
#include "voice/smorfia.h"
#include "voice/speech.h"

#include <QDir>
#include <QIODevice>

#include <optional>

namespace {

// Shared by the help text and by every usage error, so both show the same synopsis.
QString usageLine()
{
    return QStringLiteral(
        "uso: numerella-tool annuncia N [--smorfia classica|famiglia|no] [--velocita PAROLE]\n"
        "                             --wav FILE [--force]");
}

QString help()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Scrive in FILE, un file WAV, quello che la voce del tabellone dice quando\n"
        "esce il numero N (da 1 a 90): il numero, le sue cifre e, se scelto, il\n"
        "nome della smorfia. Serve a sentire la voce prima della serata.\n\n"
        "  --smorfia LISTA    classica, famiglia (senza i nomi poco adatti a una\n"
        "                     sala parrocchiale) o no (predefinito: no)\n"
        "  --velocita PAROLE  parole al minuto, da %1 a %2 (predefinito %3)\n"
        "  --wav FILE         il file WAV da scrivere\n"
        "  --force            sostituisce FILE se esiste già (mai un archivio o una partita)\n"
        "\n"
        "Le smorfie sono file di testo che si possono correggere, una riga per\n"
        "numero (\"47 il morto che parla\"); la prima volta che servono vengono\n"
        "scritte con le liste di Numerella in:\n"
        "  %4\n"
        "  %5\n"
        "\n"
        "esempi:\n"
        "  numerella-tool annuncia 47 --smorfia classica --wav 47.wav\n"
        "  numerella-tool annuncia 90 --velocita 120 --wav novanta.wav")
        .arg(voice::slowestRate)
        .arg(voice::fastestRate)
        .arg(voice::normalRate)
        .arg(QDir::toNativeSeparators(voice::smorfiaFilePath(voice::SmorfiaKind::Classic)),
             QDir::toNativeSeparators(voice::smorfiaFilePath(voice::SmorfiaKind::Family)));
}

// Prints the message and then the synopsis on stderr, and returns exitUsage so the caller can
// return this result directly.
int usageError(const QString &message)
{
    printError(QStringLiteral("numerella-tool annuncia: ") + message + u'\n' + usageLine());
    return exitUsage;
}

} // namespace

int runAnnunciaCommand(const QStringList &arguments)
{
    // Zero means no number has been read yet. It cannot clash with a real number, because only 1
    // to 90 are accepted.
    int number = 0;
    int rate = voice::normalRate;
    bool force = false;
    QStringList given;
    QString wav;
    // Left empty for "--smorfia no" or when the option is absent, and then no smorfia name is
    // spoken.
    std::optional<voice::SmorfiaKind> smorfia;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--help" || argument == u"-h") {
            printOut(help());
            return exitSuccess;
        }
        // Every argument starting with "--" is recorded, known or not, so a second "--wav" is
        // refused before its value is read. Values are consumed by ++i and are never recorded
        // here.
        if (argument.startsWith(u"--")) {
            if (given.contains(argument))
                return usageError(QStringLiteral("opzione ripetuta: %1").arg(argument));
            given << argument;
        }
        if (argument == u"--force") {
            force = true;
            continue;
        }
        if (argument == u"--smorfia" || argument == u"--velocita" || argument == u"--wav") {
            // An option given as the last argument has no value to take.
            if (i + 1 == arguments.size())
                return usageError(QStringLiteral("manca il valore di %1").arg(argument));
            const QString value = arguments.at(++i);
            if (argument == u"--wav") {
                wav = value;
            } else if (argument == u"--smorfia") {
                smorfia = voice::smorfiaFromKey(value);
                // An unrecognised key is accepted only when it is the word "no".
                if (!smorfia && value != u"no")
                    return usageError(QStringLiteral("smorfia sconosciuta: %1 (classica, famiglia o no)").arg(value));
            } else {
                bool ok = false;
                rate = value.toInt(&ok);
                // A non-numeric value fails through ok, and a number outside
                // slowestRate..fastestRate fails through the range check. In both cases the
                // command returns here.
                if (!ok || rate < voice::slowestRate || rate > voice::fastestRate)
                    return usageError(QStringLiteral("la velocità va da %1 a %2 parole al minuto: %3")
                                          .arg(voice::slowestRate).arg(voice::fastestRate).arg(value));
            }
            continue;
        }
        bool ok = false;
        const int value = argument.toInt(&ok);
        // toInt accepts "-5", so the leading-dash test makes negative numbers and unknown
        // single-dash options both "unknown argument".
        if (!ok || argument.startsWith(u'-'))
            return usageError(QStringLiteral("argomento sconosciuto: %1").arg(argument));
        // With "annuncia 47 90", 47 is already stored when 90 arrives, so 90 is reported as a
        // second number.
        if (number != 0)
            return usageError(QStringLiteral("un numero solo: %1").arg(argument));
        if (value < 1 || value > 90)
            return usageError(QStringLiteral("il numero va da 1 a 90: %1").arg(argument));
        number = value;
    }
    if (number == 0)
        return usageError(QStringLiteral("manca il numero da annunciare"));
    if (wav.isEmpty())
        return usageError(QStringLiteral("manca --wav FILE"));

    try {
        QString name;
        // These are the files the WAV must never replace: the store's file name and, when one is
        // read, the smorfia list.
        QStringList inputs{QString::fromLatin1(store::storeFileName)};
        if (smorfia) {
            name = voice::loadSmorfia(*smorfia).name(number);
            inputs.append(voice::smorfiaFilePath(*smorfia));
        }
        // The name is empty when no smorfia was chosen, so the call text gets only the number.
        const QByteArray bytes = voice::wavBytes(voice::synthesize(voice::callText(number, name), rate));
        const base::OutputResult result = base::writeOutputFile(
            wav, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); }, inputs, force);
        if (result == base::OutputResult::Exists)
            throw Failure(QStringLiteral("impossibile scrivere '%1': il file esiste già (--force per sostituirlo)").arg(wav));
    } catch (const Failure &failure) {
        printError(QStringLiteral("numerella-tool annuncia: ") + failure.message());
        return exitFailure;
    }
    return exitSuccess;
}
