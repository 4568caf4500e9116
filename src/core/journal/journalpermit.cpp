/*
 * Converts between a Permit and a journal record. Each catalogue field that has a journal slot
 * goes through cp1251 text, and dates and the daily flag are handled separately from plain text.
 * recordFromPermit fills every slotted field and then sets a fresh identifier. Both
 * permitFromRecord overloads write into the `base` they were given by value and return it. One
 * reads every slotted field of a JournalRecord; the other reads only the chosen fields of one
 * table row.
 */
#include "core/journal/journalpermit.h"

#include "core/base/cp1251.h"
#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"

namespace zvq {

// Every character at or below U+0020 counts as a blank. For example, " \t5 a\n" becomes "5 a".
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
    // The identifier is set after the loop, so it holds the new value whatever the loop wrote into
    // that slot.
    r.setField(jf::id, Journal::newRecordId());
    return r;
}

namespace {

// Sets one field of the permit from the bytes of its slot.
void takeField(Permit& permit, const FieldDef& f, QByteArrayView bytes, QDate today) {
    switch (f.id) {
    case Field::StartDate:
    case Field::EndDate: {
        // A date that cannot be parsed becomes `today`, never an invalid QDate.
        const QDate d = parseJournalDate(cp1251::decode(bytes), today.year());
        (f.id == Field::StartDate ? permit.dtp1 : permit.dtp2) = d.isValid() ? d : today;
        break;
    }
    case Field::Daily:
        // Only the exact byte "1" sets the flag. "0", an empty field or anything else clears it.
        permit.chbdaily = bytes == QByteArrayView("1");
        break;
    default:
        permit.setText(f.id, cp1251::decode(bytes));
        break;
    }
}

} // namespace

Permit permitFromRecord(const JournalRecord& record, Permit base, QDate today) {
    for (const FieldDef& f : fieldCatalogue())
        if (f.journalSlot >= 0)
            takeField(base, f, record.bytes(f.journalSlot), today);
    return base;
}

// The row is fetched once for all the fields. Fields the catalogue gives no journal slot are
// skipped, so they keep their values from `base`.
Permit permitFromRecord(const JournalTable& table, qsizetype i, const std::vector<Field>& fields, Permit base,
                        QDate today) {
    const JournalRow row = table.row(i);
    for (Field id : fields)
        if (const FieldDef& f = fieldDef(id); f.journalSlot >= 0)
            takeField(base, f, row.bytes(f.journalSlot), today);
    return base;
}

} // namespace zvq
