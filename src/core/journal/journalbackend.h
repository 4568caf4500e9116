#pragma once

#include "core/journal/journaledit.h"
#include "core/journal/journalstore.h"
#include "core/journal/journaltable.h"

#include <QString>

namespace zvq {

// What became of one operation on the shared journal and, when it did not go through, why:
// the reason is the text to show the user, the operation's own outcome included. A done
// operation may carry a notice for the user in it (a lock another writer left, broken).
struct JournalAnswer {
    enum class Kind {
        Done,        // done: the table holds the result
        Unchanged,   // nothing to read or nothing to write
        Missing,     // there is no journal file yet; nothing was done
        Conflict,    // another workstation deleted the record first; nothing was written
        Refused,     // the journal refused: the server's word, a password, a copy shown read-only
        Unreachable, // the file stayed locked or the server out of reach; nothing was done
        Unknown,     // the answer was lost: whether the change took effect is not known
        Cancelled,   // the user ended a load; nothing was read
    };
    Kind kind = Kind::Done;
    QString reason;

    bool done() const { return kind == Kind::Done; }
};

// Where the journal lives, as JournalSession works with it: the file in the working folder
// or a database server. Either keeps the whole journal in a JournalTable, so the view,
// the filter and the search are the same code for both; each operation brings the table
// up to date with the shared journal and changes it there.
class JournalBackend {
public:
    virtual ~JournalBackend() = default;

    virtual const JournalTable& table() const = 0;
    // Grows whenever the table may have changed.
    virtual quint64 revision() const = 0;

    // The first visit: makes the journal ready (a legacy file converted, a server's
    // tables created) and reads it, or shows what it last read and brings that up to date
    // in the background. Done when it is open.
    virtual JournalAnswer open() = 0;
    // Reads the journal again when it changed.
    virtual JournalAnswer reload() = 0;
    // Adds the record as the journal's last; its identifier may be replaced by the one
    // the journal gives it.
    virtual JournalAnswer add(JournalRecord& record) = 0;
    // Writes the record dialog's values into the record with the identifier, as
    // applyRecordEdit does: Conflict when the record is no longer there.
    virtual JournalAnswer edit(const QString& id, const RecordEdit& edited, const RecordEdit& shown) = 0;
    // Deletes the record with the identifier; one already gone is no fault.
    virtual JournalAnswer remove(const QString& id) = 0;
};

} // namespace zvq
