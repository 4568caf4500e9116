#pragma once

#include "core/journal/journaltable.h"
#include "core/safety/safetycheck.h"

#include <QDate>

#include <array>
#include <functional>
#include <vector>

namespace zvq {

// What the check of the journal's records found: how many were checked, how many drew
// remarks, and how many remarks each rule drew.
struct JournalReview {
    qsizetype checked = 0;
    qsizetype withRemarks = 0;
    std::array<qsizetype, kSafetyRuleCount> byRule{};
};

// The remarks of one record, handed over as they are found.
using RecordRemarks = std::function<void(qsizetype record, const std::vector<SafetyRemark>& remarks)>;

// Checks the records `which` (indices into the table) as the safety engineer reviews a
// year of permits, and hands each record with remarks to `report`, in the order of
// `which`, on the calling thread; the remarks of a journal are not all held at once. A
// number repeats when an earlier record of the whole journal has it; `today` reads the
// stored two-digit years and stands for a date a record cannot give.
JournalReview reviewJournal(const JournalTable& table, const std::vector<qsizetype>& which, const SafetyCheck& check,
                            const RecordRemarks& report, QDate today = QDate::currentDate());

} // namespace zvq
