#include "widgets/failurereport.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <new>

namespace widgets {

namespace {

FailureSink &failureSink()
{
    static FailureSink sink;
    return sink;
}

} // namespace

QString failureText(const QString &message)
{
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
    // Messages quote file names and store texts, which may hold markup:
    // a folder named "<h1>VALIDA" must read as its name, not as a headline.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void reportCurrentException() noexcept
{
    reportFailure(currentFailureMessage());
}

} // namespace widgets
