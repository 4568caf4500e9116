/*
 * Adapts the Journal store to JournalBackend: each operation calls the store and maps its
 * JournalResult to a JournalAnswer kind, attaching the store's notice or reason text. Edits and
 * removals go through journal_.update with a callback that looks the record up by identifier in
 * the table it is given.
 */
#include "core/journal/filejournal.h"

namespace zvq {

// TimedOut maps to Unreachable and Failed to Refused; Unchanged and Empty both fall through to
// Unchanged with the notice.
JournalAnswer FileJournal::answer(JournalResult r) const {
    switch (r) {
    case JournalResult::Done:
        return {JournalAnswer::Kind::Done, journal_.notice()};
    case JournalResult::Missing:
        return {JournalAnswer::Kind::Missing, {}};
    case JournalResult::TimedOut:
        return {JournalAnswer::Kind::Unreachable, journal_.reason()};
    case JournalResult::Failed:
        return {JournalAnswer::Kind::Refused, journal_.reason()};
    case JournalResult::Unknown:
        return {JournalAnswer::Kind::Unknown, journal_.reason()};
    case JournalResult::Unchanged:
    case JournalResult::Empty:
        break;
    }
    return {JournalAnswer::Kind::Unchanged, journal_.notice()};
}

JournalAnswer FileJournal::add(JournalRecord& record) {
    return answer(journal_.append(record));
}

JournalAnswer FileJournal::edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown) {
    bool found = false;
    const JournalResult r = journal_.update([&](JournalTable& t) {
        const qsizetype at = findRecord(t, id);
        if (at < 0)
            return false;
        found = true;
        applyRecordEdit(t, at, edited, shown);
        return true;
    });
    // When the identifier is absent, the callback returns false and found stays false, so an
    // otherwise quiet or successful update becomes Conflict; other failures are still reported as
    // such.
    if ((r == JournalResult::Unchanged || r == JournalResult::Done) && !found)
        return {JournalAnswer::Kind::Conflict, {}};
    return answer(r);
}

JournalAnswer FileJournal::remove(const QString& id) {
    return answer(journal_.update([&](JournalTable& t) {
        const qsizetype at = findRecord(t, id);
        if (at >= 0)
            t.remove(at);
        // Returns true even when the record is absent, so one already deleted is not treated as a
        // conflict.
        return true;
    }));
}

} // namespace zvq
