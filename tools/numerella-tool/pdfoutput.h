#pragma once

#include "report/run.h"

#include <QString>
#include <QStringList>

// Lays a run out and writes it to a PDF file, with a progress bar on stderr
// when that is a terminal. Throws Failure; the file appears only when whole,
// never in place of one of the files the run reads (inputs) or of a
// database, and in place of another existing file only with force (the
// command's --force). The output is checked before the run is laid out.
void writeRunToPdf(report::ReportRun &run, const QString &path, const QStringList &inputs, bool force);
