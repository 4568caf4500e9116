/*
 * Converts between a permit and a journal record. logrecord copies each field before jf::reserved
 * from the permit, writes the two dates as dd.MM.yy text and the daily flag as "1" or "0", then
 * gives the record a new identifier. logrestore copies the fields back onto a given permit and
 * parses the dates again.
 */
#include "journal/journalpermit.h"

#include "journal/journalstore.h"
#include "journal/journalview.h"

namespace zvq {
QString logtrim(const QString& text) {
    qsizetype b = 0, e = text.size();
    // Any character at or below a space, control characters included, counts as blank at either
    // end.
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.mid(b, e - b);
}

TJournalRecord logrecord(const Permit& permit) {
    TJournalRecord r;
    for (int k = 0; k < jf::reserved; ++k) {
        switch (k) {
        case jf::startDate:
            r.setField(k, formatJournalDate(permit.dtp1));
            break;
        case jf::endDate:
            r.setField(k, formatJournalDate(permit.dtp2));
            break;
        case jf::daily:
            r.setField(k, permit.chbdaily ? u"1" : u"0");
            break;
        default:
            r.setField(k, logtrim(permit.text(journalFieldName(k))));
            break;
        }
    }
    r.setField(jf::id, Journal::lognewid());
    return r;
}

Permit logrestore(const TJournalRecord& record, Permit base, QDate today) {
    for (int k = 0; k < jf::reserved; ++k)
        base.setText(journalFieldName(k), record.field(k)); // dates and the flag are no texts
    const auto date = [&](int k) {
        const QDate d = parseJournalDate(record.field(k), today.year());
        // A date that does not parse falls back to today; a two-digit year is read near today's
        // year, as parseJournalDate does.
        return d.isValid() ? d : today;
    };
    base.dtp1 = date(jf::startDate);
    base.dtp2 = date(jf::endDate);
    // Only the exact byte "1" sets the flag; an empty or any other value clears it.
    base.chbdaily = record.bytes(jf::daily) == QByteArrayView("1");
    return base;
}

} // namespace zvq
