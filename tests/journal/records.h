#pragma once

#include "journal/journalrecord.h"

#include <QString>

namespace zvq::test {

// A record with the given identifier whose number field tells records apart.
inline TJournalRecord journalRecord(const QString& number, const QString& id) {
    TJournalRecord r;
    r.setField(jf::number, number);
    r.setField(jf::id, id);
    return r;
}

} // namespace zvq::test
