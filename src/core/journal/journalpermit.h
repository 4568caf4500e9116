#pragma once

#include "core/journal/journalrecord.h"
#include "core/journal/journaltable.h"
#include "core/permit/permit.h"

#include <QDate>

#include <vector>

namespace zvq {

// A control's text as a record holds it: without blanks and control characters at either
// end; those inside stay.
QString trimForRecord(const QString& text);

// A permit as a journal record: each field's text without blanks and control characters at
// either end, the dates as "dd.mm.yy", the daily flag as "1" or "0", the reserved field
// empty and a new identifier.
JournalRecord recordFromPermit(const Permit& permit);

// A record back into a permit. The fields the record does not hold (the rows of the
// safety-measures table beyond the fifteenth in its first two columns) keep their values
// from `base`; a stored date that cannot be read becomes `today`.
Permit permitFromRecord(const JournalRecord& record, Permit base, QDate today = QDate::currentDate());
// Only the given fields of record i of the table, the same way: for a pass over many
// records that reads a few fields of each.
Permit permitFromRecord(const JournalTable& table, qsizetype i, const std::vector<Field>& fields, Permit base,
                        QDate today = QDate::currentDate());

} // namespace zvq
