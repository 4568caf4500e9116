#include "core/journal/journalpermit.h"

#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"

namespace zvq {

QString trimForRecord(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.mid(b, e - b);
}

JournalRecord recordFromPermit(const Permit& permit) {
    JournalRecord r;
    for (const FieldDef& f : fieldCatalogue()) {
        if (f.journalSlot < 0)
            continue;
        switch (f.id) {
        case Field::StartDate:
            r.setField(f.journalSlot, formatJournalDate(permit.dtp1));
            break;
        case Field::EndDate:
            r.setField(f.journalSlot, formatJournalDate(permit.dtp2));
            break;
        case Field::Daily:
            r.setField(f.journalSlot, permit.chbdaily ? u"1" : u"0");
            break;
        default:
            r.setField(f.journalSlot, trimForRecord(permit.text(f.id)));
            break;
        }
    }
    r.setField(jf::id, Journal::newRecordId());
    return r;
}

Permit permitFromRecord(const JournalRecord& record, Permit base, QDate today) {
    for (const FieldDef& f : fieldCatalogue())
        if (f.journalSlot >= 0)
            base.setText(f.id, record.field(f.journalSlot)); // dates and the flag are no texts
    const auto date = [&](Field f) {
        const QDate d = parseJournalDate(record.field(fieldDef(f).journalSlot), today.year());
        return d.isValid() ? d : today;
    };
    base.dtp1 = date(Field::StartDate);
    base.dtp2 = date(Field::EndDate);
    base.chbdaily = record.bytes(fieldDef(Field::Daily).journalSlot) == QByteArrayView("1");
    return base;
}

} // namespace zvq
