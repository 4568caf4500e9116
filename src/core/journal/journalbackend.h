#pragma once

#include "core/journal/journaledit.h"
#include "core/journal/journalstore.h"
#include "core/journal/journaltable.h"

#include <QString>

namespace zvq {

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
    // tables created) and reads it. Done when it is open.
    virtual JournalResult open() = 0;
    // Reads the journal again when it changed.
    virtual JournalResult reload() = 0;
    // Adds the record as the journal's last; its identifier may be replaced by the one
    // the journal gives it.
    virtual JournalResult add(JournalRecord& record) = 0;
    // Writes the record dialog's values into the record with the identifier, as
    // applyRecordEdit does; `found` tells whether the record was still there.
    virtual JournalResult edit(const QString& id, const RecordEdit& edited,
                               const RecordEdit& shown, bool* found) = 0;
    // Deletes the record with the identifier; one already gone is no fault.
    virtual JournalResult remove(const QString& id) = 0;

    // What to tell the user after TimedOut.
    virtual QString faultText() const = 0;
};

} // namespace zvq
