#include "widgets/guardedapplication.h"
#include "base/fonts.h"
#include "base/processlimits.h"
#include "report/translations.h"
#include "sponsor/sponsorwindow.h"
#include "store/storenames.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

// The organiser's window for the sponsors of the event whose card store is
// Data.prm in the folder it starts from, as Numerella and the console.
int main(int argc, char *argv[])
{
    // Descriptors the window needs at once beyond the standard three: the
    // display's connection, GLib's and Qt's wakeups, the store, the
    // sponsors' file and a logo, the fonts, the print system's connection
    // and the file printed. With too few, GLib ends the program inside
    // Qt's start-up with a trap.
    if (!base::startWithEnoughDescriptors("numerella-sponsor", 13))
        return 1;
    widgets::Application application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Numerella"));
    QCoreApplication::setApplicationName(QStringLiteral("numerella-sponsor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sponsor delle cartelle"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.numerella.Sponsor"));
    report::installItalianTranslations(application);
    base::fonts::loadApplicationFonts();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/icon-48.png")));

    sponsor::SponsorWindow window(QDir::current().filePath(QString::fromLatin1(store::storeFileName)));
    window.show();
    return QApplication::exec();
}
