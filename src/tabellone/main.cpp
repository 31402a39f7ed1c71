#include "app/application.h"
#include "base/fonts.h"
#include "report/translations.h"
#include "tabellone/consolewindow.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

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
    Application application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Numerella"));
    QCoreApplication::setApplicationName(QStringLiteral("numerella-tabellone"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tabellone elettronico"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.numerella.Tabellone"));
    report::installItalianTranslations(application);
    base::fonts::loadApplicationFonts();
    QApplication::setWindowIcon(programIcon());

    auto *console = new tabellone::ConsoleWindow;
    console->resize(console->sizeHint().expandedTo(QSize(1200, 760)));
    console->show();
    // The hall's board goes full-screen by itself only where it leaves the
    // console a screen of its own.
    if (QGuiApplication::screens().size() > 1)
        console->hallBoard()->showOn(tabellone::hallScreen(console->screen()));
    QTimer::singleShot(0, console, [console] { console->offerResume(); });
    const int result = QApplication::exec();
    delete console;
    return result;
}
