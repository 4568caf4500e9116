#include "core/journal/journaltable.h"
#include "core/journal/journalview.h"

#include <cstdint>
#include <cstdlib>

using namespace zvq;

// Any bytes read as "Journal.dat": the records read are written and read back unchanged,
// and every rule of the view works on them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JournalTable t =
        JournalTable::fromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const JournalTable again = JournalTable::fromBytes(t.toBytes(99));
    if (again.count() != t.count())
        std::abort();
    for (qsizetype i = 0; i < t.count(); ++i)
        if (!(again.record(i) == t.record(i)))
            std::abort();

    for (qsizetype i = 0; i < std::min<qsizetype>(t.count(), 32); ++i)
        for (int c = 0; c < kJournalColumns; ++c)
            (void)journalCellText(t, c, i);
    (void)filteredView(t, {QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("а,")}, 2024);
    (void)findRecord(t, u"1503241407053KDBAXEF");
    if (!t.isEmpty()) {
        t.setField(0, jf::what, QString(300, u'ж'));
        t.remove(t.count() - 1);
        (void)t.toBytes(0);
    }
    return 0;
}
