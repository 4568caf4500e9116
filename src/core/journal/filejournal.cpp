#include "core/journal/filejournal.h"

namespace zvq {

JournalResult FileJournal::add(JournalRecord& record) {
    return journal_.append(record);
}

JournalResult FileJournal::edit(const QString& id, const RecordEdit& edited,
                                const RecordEdit& shown, bool* found) {
    *found = false;
    return journal_.update([&](JournalTable& t) {
        const qsizetype at = findRecord(t, id);
        if (at < 0)
            return false;
        *found = true;
        applyRecordEdit(t, at, edited, shown);
        return true;
    });
}

JournalResult FileJournal::remove(const QString& id) {
    return journal_.update([&](JournalTable& t) {
        const qsizetype at = findRecord(t, id);
        if (at >= 0)
            t.remove(at);
        return true;
    });
}

} // namespace zvq
