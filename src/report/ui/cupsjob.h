#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

using http_t = struct _http_s;

namespace report {

// A CUPS job option: the name and the value as CUPS spells them.
using CupsOption = std::pair<QByteArray, QByteArray>;

// Called after each part of a document has gone to CUPS, with the bytes
// sent and the bytes in all; returning false withdraws the job.
using SendProgress = std::function<bool(qint64 sent, qint64 total)>;

// One job on a queue of the default CUPS server, handed a whole PDF
// document of ours. CUPS numbers the job when it accepts it, and that number
// is what withdraws it.
class CupsJob
{
public:
    // Asks CUPS for a job on the queue. Throws Failure with CUPS's own reason
    // when the queue refuses it (stopped accepting jobs, gone, not allowed).
    CupsJob(const QString &queue, const QString &title, const QList<CupsOption> &options);
    // Withdraws the job unless its document went out whole or it was withdrawn.
    ~CupsJob();

    CupsJob(const CupsJob &) = delete;
    CupsJob &operator=(const CupsJob &) = delete;

    int id() const { return m_id; }

    // Streams the PDF to the job. Returns false when progress stopped it: the
    // job is then withdrawn before anything reaches paper. Throws Failure
    // with CUPS's reason when CUPS does not take the document.
    bool send(const QByteArray &pdf, const SendProgress &progress = {});

    // Withdraws the job.
    void cancel();

private:
    QByteArray m_queue;
    http_t *m_connection = nullptr;
    int m_id = 0;
    bool m_sent = false;
    bool m_cancelled = false;
};

} // namespace report
