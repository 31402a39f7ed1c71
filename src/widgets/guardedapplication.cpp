/*
 * Hands Qt only the program name by clamping argc to at most one, and catches any exception
 * escaping event dispatch, reporting it and treating that event as unhandled.
 */
#include "widgets/guardedapplication.h"

#include "widgets/failurereport.h"

#include <algorithm>

namespace widgets {

namespace {

int &programNameOnly(int &argc)
{
    argc = std::min(argc, 1);
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(programNameOnly(argc), argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

} // namespace widgets
