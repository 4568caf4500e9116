/*
 * Turns one journal record into the values the record dialog shows, and writes the dialog's values
 * back into it. recordEdit reads the number, both dates and the four times from the table. It puts
 * placeholders in place of empty or unreadable values and notes whether each date could be read.
 * applyRecordEdit checks those flags on `shown` to decide whether a stored date may be
 * overwritten. So `shown` should be the RecordEdit that recordEdit produced for the same record.
 */
#include "core/journal/journaledit.h"

#include "core/journal/journalpermit.h"
#include "core/journal/journalview.h"

namespace zvq {
namespace {

// An empty time shows as "00". applyRecordEdit then stores that "00", so an empty time becomes
// "00" once the record is applied.
QString orZeros(const QString& text) {
    return text.isEmpty() ? QStringLiteral("00") : text;
}

// Drops every character below U+0020 and DEL (0x7f). For example, "12\t3" becomes "123".
QString withoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= u' ' && c.unicode() != 0x7f)
            out += c;
    return out;
}

} // namespace

bool RecordEdit::sameValues(const RecordEdit& o) const {
    return number == o.number && start == o.start && startHour == o.startHour &&
           startMinute == o.startMinute && end == o.end && endHour == o.endHour &&
           endMinute == o.endMinute;
}

RecordEdit recordEdit(const JournalTable& t, qsizetype i, QDate today) {
    RecordEdit e;
    e.number = t.field(i, jf::number);
    if (e.number.isEmpty())
        e.number = kNoNumber;
    // An unreadable date falls back to today and clears the read flag, which tells applyRecordEdit
    // to keep the stored text.
    const auto date = [&](int k, bool* read) {
        const QDate d = parseJournalDate(t.field(i, k), today.year());
        *read = d.isValid();
        return d.isValid() ? d : today;
    };
    e.start = date(jf::startDate, &e.startRead);
    e.end = date(jf::endDate, &e.endRead);
    e.startHour = orZeros(t.field(i, jf::startHour));
    e.startMinute = orZeros(t.field(i, jf::startMinute));
    e.endHour = orZeros(t.field(i, jf::endHour));
    e.endMinute = orZeros(t.field(i, jf::endMinute));
    return e;
}

void applyRecordEdit(JournalTable& t, qsizetype i, const RecordEdit& edited,
                     const RecordEdit& shown) {
    const QString number = withoutControls(edited.number);
    // A number typed as the no-number placeholder is stored as an empty field.
    t.setField(i, jf::number, number == kNoNumber ? QString() : number);
    // A date that was read is always rewritten in "dd.mm.yy". One that was not read is rewritten
    // only if the user moved it away from the today shown in its place.
    if (shown.startRead || edited.start != shown.start)
        t.setField(i, jf::startDate, formatJournalDate(edited.start));
    if (shown.endRead || edited.end != shown.end)
        t.setField(i, jf::endDate, formatJournalDate(edited.end));
    t.setField(i, jf::startHour, trimForRecord(edited.startHour));
    t.setField(i, jf::startMinute, trimForRecord(edited.startMinute));
    t.setField(i, jf::endHour, trimForRecord(edited.endHour));
    t.setField(i, jf::endMinute, trimForRecord(edited.endMinute));
}

} // namespace zvq
