/*
 * Ends a failure message with a full stop where needed. It then hands the text to a replaceable
 * sink, or, when no sink is set, shows a modal critical box titled with the display name.
 */
#include "app/failurereport.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <new>

namespace app {

namespace {

FailureSink &failureSink()
{
    static FailureSink sink;
    return sink;
}

} // namespace

QString failureText(const QString &message)
{
    // Adds the stop only after a character that sorts above '.': "memoria esaurita" gets one,
    // while text ending in '.', '!', ',' or a space is kept.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void setFailureSink(FailureSink sink)
{
    failureSink() = std::move(sink);
}

void reportFailure(const QString &message)
{
    const QString text = failureText(message);
    if (failureSink()) {
        failureSink()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok);
    box.exec();
}

void reportCurrentException() noexcept
{
    reportFailure(currentFailureMessage());
}

} // namespace app
