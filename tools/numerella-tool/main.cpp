#include "commands.h"

#include "base/outputfile.h"
#include "base/processlimits.h"
#include "report/translations.h"
#include "store/databasetext.h"

#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <new>

#include <unistd.h>

namespace {

// Descriptors the tool needs at once beyond its standard three: Qt's event
// loop, the store and its header check, the output, the fonts.
constexpr int neededDescriptors = 13;

// Address space a command takes beyond what the loaded program holds at
// start, with room to spare: 6000 cards in large print or a spoken number
// take some 10 MB. Short of it, the tool stops before Qt and fontconfig
// start, which end the program without a word when memory runs out in
// their midst.
constexpr qint64 neededAddressSpace = qint64(24) << 20;

// Written without allocating: there is no memory left for a QString.
[[noreturn]] void endForMemory()
{
    base::removePendingOutput();
    static constexpr char message[] = "numerella-tool: memoria esaurita\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    std::_Exit(exitFailure);
}

// Some of Qt's containers end the program when memory runs out in the
// middle of them (they may not throw), as does an exception that finds no
// memory to unwind: the end is then the same as for a failed allocation
// anywhere else, with the half-written output removed.
[[noreturn]] void endOnTerminate()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            endForMemory();
        } catch (...) {
        }
    }
    base::removePendingOutput();
    std::abort();
}

// One row per sub-command, in the order the help lists them.
constexpr Command commands[] = {
    {"store", "crea un archivio di cartelle (Data.prm) estratte a caso", runStoreCommand},
    {"cards", "scrive in un PDF le cartelle dell'archivio, cinque per pagina", runCardsCommand},
    {"board", "scrive in un PDF il tabellone dei numeri da 1 a 90", runBoardCommand},
    {"verifica", "dice se una cartella vince un premio con i numeri estratti", runVerificaCommand},
    {"vincitori", "elenca le cartelle che vincono un premio con i numeri estratti", runVincitoriCommand},
    {"verbale", "scrive in un PDF il verbale di estrazione di una partita", runVerbaleCommand},
    {"serata", "una serata pubblica: vendite, partite e carte (avviso, foglio vendite, ricevute, verbale)",
     runSerataCommand},
    {"annuncia", "scrive in un WAV la voce che annuncia un numero", runAnnunciaCommand},
};

QString usage()
{
    QString text = QStringLiteral(
        "uso: numerella-tool COMANDO [OPZIONI]\n"
        "\n"
        "Prepara l'archivio delle cartelle di Numerella, scrive in PDF le cartelle\n"
        "e il tabellone e in WAV la voce dei numeri, senza aprire finestre.\n"
        "\n"
        "comandi:\n");
    for (const Command &command : commands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(9), QString::fromUtf8(command.summary));
    text += QStringLiteral(
        "\n"
        "opzioni:\n"
        "  -h, --help  mostra questo aiuto\n"
        "  --version   mostra la versione\n"
        "\n"
        "esempi:\n"
        "  numerella-tool store --cards 6000 Data.prm\n"
        "  numerella-tool cards --count 600 --series B --pdf cartelle.pdf\n"
        "  numerella-tool board --pdf tabellone.pdf\n"
        "  numerella-tool annuncia 47 --smorfia classica --wav 47.wav\n"
        "\n"
        "\"numerella-tool COMANDO --help\" descrive le opzioni di un comando.\n"
        "Codici di uscita: 0 fatto, 1 lavoro non riuscito, 2 argomenti sbagliati.");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // Commands that draw sheets need Qt Gui; the offscreen platform lets
    // every command run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    base::keepStandardFilesOpen();
    if (!base::enoughDescriptors(neededDescriptors)) {
        printError(QStringLiteral("numerella-tool: il sistema lascia aprire troppo pochi file (ulimit -n): "
                                  "ne servono almeno %1").arg(neededDescriptors + 3));
        return exitFailure;
    }
    if (!base::enoughAddressSpace(neededAddressSpace)) {
        const qint64 megabytes = (base::addressSpaceInUse() + neededAddressSpace + (1 << 20) - 1) >> 20;
        printError(QStringLiteral("numerella-tool: memoria esaurita: il sistema lascia al programma troppa poca "
                                  "memoria (ulimit -v): ne servono almeno %1 MB").arg(megabytes));
        return exitFailure;
    }
    std::set_terminate(endOnTerminate);
    // Qt's notes to developers (a missing runtime folder, a font fallback)
    // would reach the user in English among the tool's own messages.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // Qt's drawing waits for ever on work given to a thread that could
        // not start (memory short under ulimit -v): end now, with a word.
        if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
            base::removePendingOutput();
            printError(QStringLiteral("numerella-tool: memoria esaurita: il sistema non lascia avviare "
                                      "un'altra attività del programma (ulimit -v?)"));
            std::_Exit(exitFailure);
        }
        if (type == QtCriticalMsg || type == QtFatalMsg)
            printError(message);
    });
    QGuiApplication application(argc, argv);
    report::installItalianTranslations(application);

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        printError(usage());
        return exitUsage;
    }
    QString name = arguments.takeFirst();
    // "help serata" as git and apt take it: the command's own help.
    if (name == u"help" && arguments.size() == 1) {
        name = arguments.takeFirst();
        arguments = {QStringLiteral("--help")};
    }
    if (name == u"--help" || name == u"-h" || name == u"help") {
        printOut(usage());
        return exitSuccess;
    }
    if (name == u"--version") {
        printOut(QStringLiteral("numerella-tool " NUMERELLA_VERSION));
        return exitSuccess;
    }
    const auto command = std::find_if(std::begin(commands), std::end(commands),
                                      [&name](const Command &c) { return name == QLatin1String(c.name); });
    if (command == std::end(commands)) {
        printError(QStringLiteral("numerella-tool: comando sconosciuto: %1\n").arg(name) + usage());
        return exitUsage;
    }
    // An interrupted command leaves no half-written file behind.
    base::removeOutputOnSignals();
    try {
        const int result = command->run(arguments);
        // What the command said (a verdict, the winners) went nowhere when
        // its output is a full disk: a script reading it must not take the
        // exit code for the answer.
        const bool lost = std::fflush(stdout) != 0 || std::ferror(stdout);
        const int error = errno;
        if (lost) {
            printError(QStringLiteral("numerella-tool %1: impossibile scrivere il risultato sull'uscita: %2")
                           .arg(name, base::systemErrorText(error)));
            return result == exitSuccess ? exitFailure : result;
        }
        return result;
    } catch (const std::exception &exception) {
        // Commands catch their own failures; what is left is the system's
        // (memory running out), never to end the tool with an abort.
        printError(QStringLiteral("numerella-tool %1: %2")
                       .arg(name, store::italianDatabaseText(QString::fromLocal8Bit(exception.what()))));
        return exitFailure;
    }
}
