#include "widgets/guardedapplication.h"
#include "app/cartelle.h"
#include "app/resources.h"
#include "board/cartellone.h"
#include "base/fonts.h"
#include "base/processlimits.h"
#include "report/translations.h"

#include <QIcon>

namespace {

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 128})
        icon.addFile(QStringLiteral(":/app/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    // Descriptors the program needs at once beyond its standard three: the
    // display's connection, GLib's and Qt's wakeups, the store and its
    // header check, the fonts, the print system's connection and the file
    // printed. With too few, GLib ends the program inside Qt's start-up
    // with a trap.
    if (!base::startWithEnoughDescriptors("numerella", 13))
        return 1;
    widgets::Application application(argc, argv);
    // The title names every message box, so it is set before any window can fail.
    QCoreApplication::setApplicationName(QStringLiteral("Numerella"));
    // Lets the desktop match the windows to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.numerella.Numerella"));
    report::installItalianTranslations(application);
    base::fonts::loadApplicationFonts();

    app::ensureResources();
    QApplication::setWindowIcon(programIcon());

    auto *cartelle = new TCartelle;
    auto *electronicBoard = new board::TCartelloneElettronico;   // kept hidden for the whole run

    cartelle->show();
    const int result = QApplication::exec();

    // Windows go in the reverse order of their creation; the main window
    // closes the card store as it goes.
    delete electronicBoard;
    delete cartelle;
    return result;
}
