#pragma once

#include <QApplication>

namespace widgets {

// The application object of each of our programs. Handlers catch their own
// failures; this is the last net under them, so no exception ever unwinds
// through the event loop.
//
// Qt must not read the command line: its own options (-reverse,
// -qwindowtitle, -qwindowgeometry, -style, ...) would change the windows.
// Qt is handed the program's name alone, and argc is left at that, as
// QApplication leaves it without the options it takes; a program with
// options of its own reads them from its copy of the arguments.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace widgets
