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

// What the queue's owner wrote when refusing or stopping it (cupsreject -r, cupsdisable -r).
QString withOwnersWord(const QString& reason, const cups_dest_t* dest) {
    const QString message = destOption(dest, "printer-state-message").trimmed();
    return message.isEmpty() ? reason : reason + QStringLiteral(" (") + message + u')';
}

} // namespace

QString unknownPrinterReason() { return QStringLiteral("такого принтера в системе нет"); }

QString printSystemRefusal() {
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
        const ipp_status_t status = cupsLastError();
        return requestRefusal(status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                                  ? status
                                  : IPP_STATUS_ERROR_NOT_FOUND);
    }
    QString refusal;
    if (destOption(dest, "printer-is-accepting-jobs") == u"false")
        refusal = withOwnersWord(requestRefusal(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS), dest);
    else if (destOption(dest, "printer-state").toInt() == IPP_PSTATE_STOPPED)
        refusal = withOwnersWord(QStringLiteral("принтер остановлен"), dest);
    cupsFreeDests(1, dest);
    return refusal;
}

QString jobRefusal() {
    const ipp_status_t status = cupsLastError();
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE ? QString() : requestRefusal(status);
}

} // namespace zvq
