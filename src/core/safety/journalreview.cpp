#include "core/safety/journalreview.h"

#include "core/journal/journalpermit.h"

namespace zvq {

JournalReview reviewJournal(const JournalTable& table, const std::vector<qsizetype>& which, const SafetyCheck& check,
                            QDate today) {
    JournalReview review;
    const PermitNumbers numbers(table, today.year());
    const Permit blank(today);
    for (qsizetype i : which) {
        std::vector<SafetyRemark> remarks = check.check(permitFromRecord(table.record(i), blank, today), &numbers, i);
        ++review.checked;
        if (remarks.empty())
            continue;
        for (const SafetyRemark& r : remarks)
            ++review.byRule[std::size_t(r.rule)];
        review.records.push_back({i, std::move(remarks)});
    }
    return review;
}

} // namespace zvq
