#include "commands.h"

#include "base/outputfile.h"
#include "report/translations.h"
#include "store/databasetext.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Descriptors the tool needs at once beyond its standard three: Qt's event
// loop, the store and its header check, the output, the fonts.
constexpr int neededDescriptors = 13;

// Raises the soft limit on open files as far as allowed, then checks that
// enough descriptors are free: with too few, GLib ends the program from
// inside Qt's start-up with a trap and no word.
bool enoughDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    int opened[neededDescriptors];
    int count = 0;
    while (count < neededDescriptors) {
        const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            break;
        opened[count++] = descriptor;
    }
    for (int i = 0; i < count; ++i)
        ::close(opened[i]);
    return count == neededDescriptors;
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
    if (!enoughDescriptors()) {
        printError(QStringLiteral("numerella-tool: il sistema lascia aprire troppo pochi file (ulimit -n): "
                                  "ne servono almeno %1").arg(neededDescriptors + 3));
        return exitFailure;
    }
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
    const QString name = arguments.takeFirst();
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
        return command->run(arguments);
    } catch (const std::exception &exception) {
        // Commands catch their own failures; what is left is the system's
        // (memory running out), never to end the tool with an abort.
        printError(QStringLiteral("numerella-tool %1: %2")
                       .arg(name, store::italianDatabaseText(QString::fromLocal8Bit(exception.what()))));
        return exitFailure;
    }
}
