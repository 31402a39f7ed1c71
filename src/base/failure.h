#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure raised by the computing code (card store, report engine) and
// carried up to the edge of the event handler that started the work, where
// it is reported in one place. The message is the failing layer's own text.
class Failure : public std::exception
{
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text of the exception being handled, for whoever reports it: a
// Failure's message, a standard exception's own text, empty for anything
// else. Call it only inside a catch block.
QString currentFailureMessage() noexcept;
