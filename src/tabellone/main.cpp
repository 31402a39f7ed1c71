#include "widgets/guardedapplication.h"
#include "base/fonts.h"
#include "base/processlimits.h"
#include "report/translations.h"
#include "base/failure.h"
#include "tabellone/consolewindow.h"
#include "web/phoneservice.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <cstdio>

namespace {

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 128})
        icon.addFile(QStringLiteral(":/tabellone/tabellone-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    // Descriptors the console and the board need at once beyond the standard
    // three: the display's connection, GLib's and Qt's wakeups, the store
    // and its header check, the game file and its folder, the evening's
    // file, the fonts, the print system's connection and the verbale
    // printed. With too few, GLib ends the program inside Qt's start-up
    // with a trap.
    if (!base::startWithEnoughDescriptors("numerella-tabellone", 15))
        return 1;
    // Our options only: the application is given none of them, so none of
    // Qt's own options can change how the night's windows open.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    widgets::Application application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Numerella"));
    QCoreApplication::setApplicationName(QStringLiteral("numerella-tabellone"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tabellone elettronico"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.numerella.Tabellone"));
    report::installItalianTranslations(application);
    base::fonts::loadApplicationFonts();
    QApplication::setWindowIcon(programIcon());

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("La console della tombola e il tabellone della sala."));
    options.addHelpOption();
    const QCommandLineOption web(QStringLiteral("web"),
                                 QStringLiteral("Apre subito la pagina dei telefoni su INDIRIZZO:PORTA "
                                                "(per esempio 192.168.1.10:8080, o :8080 su tutte le reti)."),
                                 QStringLiteral("INDIRIZZO:PORTA"));
    options.addOption(web);
    if (!options.parse(arguments)) {
        std::fprintf(stderr, "numerella-tabellone: %s\n", qPrintable(options.errorText()));
        return 2;
    }
    if (options.isSet(QStringLiteral("help")))
        options.showHelp();
    if (!options.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "numerella-tabellone: argomento non previsto: %s\n",
                     qPrintable(options.positionalArguments().first()));
        return 2;
    }
    if (options.values(web).size() > 1) {
        std::fprintf(stderr, "numerella-tabellone: --web va dato una volta sola\n");
        return 2;
    }
    if (options.isSet(web)) {
        try {
            web::parseListenAddress(options.value(web));
        } catch (const Failure &failure) {
            std::fprintf(stderr, "numerella-tabellone: --web %s: %s\n", qPrintable(options.value(web)),
                         qPrintable(failure.message()));
            return 2;
        }
    }

    auto *console = new tabellone::ConsoleWindow;
    // The console's size, with its title bar, where the screen has room for
    // it; on a laptop's screen (1366x768 less a task bar) the window manager
    // fits it to what is left.
    const QSize wanted(1280, 760);
    constexpr int titleBar = 40;
    const QRect room = console->screen()->availableGeometry();
    if (wanted.width() <= room.width() && wanted.height() + titleBar <= room.height()) {
        console->resize(wanted);
        console->show();
    } else {
        console->resize(room.size() - QSize(0, titleBar));
        console->showMaximized();
    }
    // Without a window manager no one gives the console the keyboard: it
    // asks for it, or keys reach it only while the pointer lies over it and
    // its letter shortcuts never work.
    console->activateWindow();
    console->offerResume();
    // A failure to listen is the console's to say: the night goes on
    // without phones, and the organiser can try another address.
    if (options.isSet(web))
        console->startPhones(options.value(web));
    // The hall's board goes full-screen by itself only where it leaves the
    // console a screen of its own.
    if (QGuiApplication::screens().size() > 1)
        console->showHallBoard();
    const int result = QApplication::exec();
    delete console;
    return result;
}
