#pragma once

#include <QString>

namespace zvq {

// Why the print system would not print on `printer` now, in words for the user, or empty
// when its queue takes jobs: the scheduler does not answer, the printer is gone (removed
// since the list was read), its queue refuses jobs or it is stopped. A stopped printer is
// refused too: a job left waiting there comes out whenever someone starts the printer,
// long after the user has printed elsewhere.
QString queueRefusal(const QString& printer);

// Why the print system lists no printer, when it is because its scheduler does not
// answer; empty when it answers (and so truly has none).
QString printSystemRefusal();

// The reason given for a printer the print system does not know.
QString unknownPrinterReason();

// Why the print system did not take the job this thread has just handed over, or empty
// when it took it. Qt submits the job as its painter ends and keeps the answer to itself;
// libcups keeps the status of the last request it made in this thread.
QString jobRefusal();

} // namespace zvq
