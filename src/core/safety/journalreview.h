#pragma once

#include "core/journal/journaltable.h"
#include "core/safety/safetycheck.h"

#include <QDate>

#include <array>
#include <vector>

namespace zvq {

// The check of the journal's records, as the safety engineer reviews a year of permits:
// the records with remarks, in journal order, and how many remarks each rule drew.
struct JournalReview {
    struct Record {
        qsizetype record;
        std::vector<SafetyRemark> remarks;
    };
    std::vector<Record> records;
    std::array<qsizetype, kSafetyRuleCount> byRule{};
    qsizetype checked = 0;
};

// Checks the records `which` (indices into the table, in the order to report them). A
// number repeats when an earlier record of the whole journal has it; `today` reads
// the stored two-digit years and stands for a date a record cannot give.
JournalReview reviewJournal(const JournalTable& table, const std::vector<qsizetype>& which, const SafetyCheck& check,
                            QDate today = QDate::currentDate());

} // namespace zvq
