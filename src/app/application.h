#pragma once

#include <QApplication>

// The application object. Handlers catch their own failures; this is the
// last net under them, so no exception ever unwinds through the event loop.
//
// The program reads no command line, and Qt must not read one either: its
// own options (-reverse, -qwindowtitle, -qwindowgeometry, -style, ...) would
// change the windows. Qt is handed the program's name alone, and argc is left
// at that, as QApplication leaves it without the options it takes.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
