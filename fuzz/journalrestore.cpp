#include "core/journal/journaledit.h"
#include "core/journal/journalpermit.h"
#include "core/journal/journaltable.h"

#include <cstdint>

using namespace zvq;

// Any bytes as "Journal.dat", each record opened back into a permit (permitFromRecord) and shown
// in the record dialog, whose values are then written back (recordEdit, applyRecordEdit).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QDate today(2026, 12, 12);
    JournalTable t =
        JournalTable::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    static const Permit base = [] {
        Permit p(QDate(2026, 1, 1));
        p.setText(measureField(1, 20), QStringLiteral("не из журнала"));
        return p;
    }();
    for (qsizetype i = 0; i < std::min<qsizetype>(t.count(), 16); ++i) {
        const Permit p = permitFromRecord(t.record(i), base, today);
        for (const FieldDef& f : fieldCatalogue())
            if (f.kind == FieldKind::Picker && p.text(f.id).size() > kPickerMaxLength)
                __builtin_trap();
        if (!p.dtp1.isValid() || !p.dtp2.isValid() ||
            p.text(measureField(1, 20)) != base.text(measureField(1, 20)))
            __builtin_trap();

        const RecordEdit shown = recordEdit(t, i, today);
        if (!shown.start.isValid() || !shown.end.isValid() || shown.number.isEmpty())
            __builtin_trap();
        RecordEdit edited = shown;
        edited.number += QStringLiteral("\t1");
        edited.start = shown.start.addDays(1);
        applyRecordEdit(t, i, edited, shown);
        const RecordEdit after = recordEdit(t, i, today);
        if (!after.startRead)
            __builtin_trap(); // a date the dialog wrote must read back
    }
    const JournalTable again = JournalTable::fromBytes(t.toBytes(0));
    if (again.count() != t.count())
        __builtin_trap();
    return 0;
}
