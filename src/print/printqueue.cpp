#include "print/printqueue.h"

#include <cups/cups.h>

namespace zvq {
namespace {

QString destOption(const cups_dest_t* dest, const char* name) {
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

// The reason for a failed request, in the user's words where the status says enough.
QString requestRefusal(ipp_status_t status) {
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("служба печати (CUPS) не отвечает");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return unknownPrinterReason();
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("очередь принтера не принимает задания");
    default:
        break;
    }
    const QString said = QString::fromUtf8(cupsLastErrorString()).trimmed();
    return said.isEmpty() ? QStringLiteral("ошибка службы печати %1").arg(int(status)) : said;
}

} // namespace

QString unknownPrinterReason() { return QStringLiteral("такого принтера в системе нет"); }

QString printSystemRefusal() {
    // Asked for one printer, libcups says "not found" whether or not the scheduler runs;
    // asked for them all, it tells a scheduler that does not answer.
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const ipp_status_t status = cupsLastError();
    cupsFreeDests(count, dests);
    return count == 0 && status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? requestRefusal(status)
                                                                          : QString();
}

QString queueRefusal(const QString& printer) {
    // libcups names a printer's instance after a slash; jobs go to the queue itself.
    const QByteArray queue = printer.section(u'/', 0, 0).toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest) {
        const QString down = printSystemRefusal();
        return down.isEmpty() ? unknownPrinterReason() : down;
    }
    QString refusal;
    if (destOption(dest, "printer-is-accepting-jobs") == u"false")
        refusal = requestRefusal(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
    else if (destOption(dest, "printer-state").toInt() == IPP_PSTATE_STOPPED)
        refusal = QStringLiteral("принтер остановлен");
    cupsFreeDests(1, dest);
    return refusal;
}

QString jobRefusal() {
    const ipp_status_t status = cupsLastError();
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    // A scheduler gone since the question shows as whatever the connection said.
    const QString reason = requestRefusal(status);
    const QString down = printSystemRefusal();
    return down.isEmpty() ? reason : down;
}

} // namespace zvq
