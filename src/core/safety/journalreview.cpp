#include "core/safety/journalreview.h"

#include "core/journal/journalpermit.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace zvq {
namespace {

// Records are checked in runs long enough to keep handing them to the cores cheap, and
// held in batches of runs.
constexpr std::size_t kRun = 512;
constexpr std::size_t kBatch = 16 * kRun;

} // namespace

JournalReview reviewJournal(const JournalTable& table, const std::vector<qsizetype>& which, const SafetyCheck& check,
                            const RecordRemarks& report, QDate today) {
    const PermitNumbers numbers(table, today.year());
    const Permit blank(today);
    // Each record is checked on its own, so the runs of a batch are spread over the
    // processor's cores. While one batch is reported the next is checked; a batch is let
    // go once reported.
    struct Batch {
        std::size_t first = 0;
        std::vector<std::size_t> runs;
        std::vector<std::vector<SafetyRemark>> found;
    };
    const auto start = [&](Batch& b, std::size_t first) {
        const std::size_t size = std::min(kBatch, which.size() - first);
        b.first = first;
        b.runs.clear();
        for (std::size_t run = 0; run < size; run += kRun)
            b.runs.push_back(run);
        b.found.assign(size, {});
        return QtConcurrent::map(b.runs, [&b, &which, &check, &table, &numbers, &blank, today](std::size_t run) {
            // One permit for the run: every field the check reads is set anew for each record.
            Permit permit = blank;
            for (std::size_t k = run; k < std::min(run + kRun, b.found.size()); ++k) {
                const qsizetype record = which[b.first + k];
                permit = permitFromRecord(table, record, SafetyCheck::fieldsRead(), std::move(permit), today);
                b.found[k] = check.check(permit, &numbers, record);
            }
        });
    };
    JournalReview review;
    Batch batches[2];
    QFuture<void> checking;
    if (!which.empty())
        checking = start(batches[0], 0);
    for (std::size_t first = 0, n = 0; first < which.size(); first += kBatch, ++n) {
        checking.waitForFinished();
        Batch& done = batches[n % 2];
        if (first + kBatch < which.size())
            checking = start(batches[(n + 1) % 2], first + kBatch);
        for (std::size_t k = 0; k < done.found.size(); ++k) {
            if (done.found[k].empty())
                continue;
            ++review.withRemarks;
            for (const SafetyRemark& r : done.found[k])
                ++review.byRule[std::size_t(r.rule)];
            report(which[first + k], done.found[k]);
        }
        review.checked += qsizetype(done.found.size());
    }
    checking.waitForFinished();
    return review;
}

} // namespace zvq
