#include "report/ui/cupsjob.h"

#include "base/failure.h"

#include <cups/cups.h>

#include <algorithm>

namespace report {

namespace {

// Large enough that a 1200-page sheet goes out in a few hundred writes,
// small enough that cancelling answers at once.
constexpr qint64 chunkBytes = 64 * 1024;
// How long to wait for the server to answer the connection.
constexpr int connectTimeoutMs = 30000;

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// What the queue's keeper wrote when stopping it ("cupsreject -r"), which
// CUPS's own refusal leaves out; empty when nothing was written.
QString queueStateMessage(http_t *connection, const QByteArray &queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t *response = cupsDoRequest(connection, request, "/");
    QString message;
    if (ipp_attribute_t *attribute = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(ippGetString(attribute, 0, nullptr)).trimmed();
    ippDelete(response);
    return message;
}

} // namespace

CupsJob::CupsJob(const QString &queue, const QString &title, const QList<CupsOption> &options)
    : m_queue(queue.toUtf8())
{
    // A connection of the job's own to the default server: the document
    // streams through it, and cancelling closes it in the middle of the
    // stream while the default connection is free to withdraw the job.
    m_connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                connectTimeoutMs, nullptr);
    if (!m_connection) {
        throw Failure(QStringLiteral("Impossibile raggiungere il servizio di stampa (%1): %2")
                          .arg(QString::fromUtf8(cupsServer()), lastCupsError()));
    }

    QList<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (const CupsOption &option : options) {
        cupsOptions.append(cups_option_t{const_cast<char *>(option.first.constData()),
                                         const_cast<char *>(option.second.constData())});
    }
    m_id = cupsCreateJob(m_connection, m_queue.constData(), title.toUtf8().constData(),
                         int(cupsOptions.size()), cupsOptions.data());
    if (m_id == 0) {
        QString reason = lastCupsError();
        const QString stated = queueStateMessage(m_connection, m_queue);
        if (!stated.isEmpty() && !reason.contains(stated))
            reason += QStringLiteral(" (%1)").arg(stated);
        httpClose(m_connection);
        m_connection = nullptr;
        throw Failure(QStringLiteral("La stampante %1 ha rifiutato la stampa: %2").arg(queue, reason));
    }
}

CupsJob::~CupsJob()
{
    if (!m_sent && !m_cancelled)
        cancel();
    if (m_connection)
        httpClose(m_connection);
}

bool CupsJob::send(const QByteArray &pdf, const SendProgress &progress)
{
    if (cupsStartDocument(m_connection, m_queue.constData(), m_id, nullptr, CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        throw Failure(QStringLiteral("La stampante ha rifiutato il documento: %1").arg(lastCupsError()));
    }
    const qint64 total = pdf.size();
    for (qint64 sent = 0; sent < total;) {
        const qint64 length = std::min(chunkBytes, total - sent);
        if (cupsWriteRequestData(m_connection, pdf.constData() + sent, size_t(length))
            != HTTP_STATUS_CONTINUE) {
            throw Failure(QStringLiteral("Invio alla stampante interrotto: %1").arg(lastCupsError()));
        }
        sent += length;
        // Before the document is finished: a finished one would be printing
        // by the time the cancel reached the server.
        if (progress && !progress(sent, total)) {
            cancel();
            return false;
        }
    }
    const ipp_status_t status = cupsFinishDocument(m_connection, m_queue.constData());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw Failure(QStringLiteral("La stampante non ha accettato il documento: %1").arg(lastCupsError()));
    m_sent = true;
    return true;
}

void CupsJob::cancel()
{
    if (m_connection) {
        httpClose(m_connection);
        m_connection = nullptr;
    }
    cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_id, 0);
    m_cancelled = true;
}

} // namespace report
