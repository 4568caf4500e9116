/*
 * Turns COPY text rows into ServerRows. take() splits each row on tabs, keeps position and version
 * as numbers, and writes the journal fields straight into one byte buffer, remembering where each
 * record starts. finish() moves that state out, reorders records by position when they arrived
 * unsorted, and builds the table from the buffer in one pass. When any field reads as the file's
 * end mark, it appends record by record instead.
 */
#include "core/journal/serverrowreader.h"

#include "core/journal/journalrecord.h"
#include "core/journal/journaltable.h"
#include "core/journal/servertext.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <numeric>

namespace zvq {
namespace {

// The most a load reserves ahead on the server's word; a larger journal grows past it.
constexpr qint64 kMaxReserve = qint64(1) << 30;

} // namespace

ServerRowReader::ServerRowReader(qint64 expected) {
    // A negative estimate reserves nothing and a larger one is capped: 5000 reserves 5000 bytes, 4
    // GiB reserves 1 GiB.
    bytes_.reserve(qsizetype(std::clamp<qint64>(expected, 0, kMaxReserve)));
}

void ServerRowReader::take(const char* row, int size) {
    const char* end = row + size;
    if (end > row && end[-1] == '\n')
        --end;
    // position, version, then the fields.
    std::array<const char*, kJournalFields + 3> at{};
    int n = 0;
    at[size_t(n++)] = row;
    for (const char* p = row; p < end && n < int(at.size()); ++p)
        if (*p == '\t')
            at[size_t(n++)] = p + 1;
    // Each row needs exactly kJournalFields + 2 parts; a row with extra tabs fills `at` and fails
    // here too.
    if (n != kJournalFields + 2) {
        malformed_ = true;
        return;
    }
    // This sentinel lets every part end one byte before the next start, on its tab or on the
    // stripped newline.
    at[size_t(n)] = end + 1;
    const auto number = [&](int i) { return serverNumber(QByteArrayView(at[size_t(i)], at[size_t(i + 1)] - 1)); };
    const qsizetype start = bytes_.size();
    // Room for the row plus one byte per field is made first, growing at least twofold, and
    // trimmed to what was written afterwards.
    if (bytes_.capacity() - start < size + kJournalFields)
        bytes_.reserve(std::max(2 * bytes_.capacity(), start + size + kJournalFields));
    bytes_.resize(start + size + kJournalFields);
    starts_.push_back(start);
    char* p = bytes_.data() + start;
    for (int k = 0; k < kJournalFields; ++k) {
        char* const field = p;
        p = writeCopyValue(p, at[size_t(k + 2)], at[size_t(k + 3)] - 1);
        if (readsAsEndMark(field, p - field))
            terminator_ = true;
    }
    bytes_.resize(p - bytes_.constData());
    rows_.positions.push_back(number(0));
    rows_.versions.push_back(number(1));
}

ServerRows ServerRowReader::finish() {
    ServerRows out = std::move(rows_);
    QByteArray bytes = std::move(bytes_);
    std::vector<qsizetype> starts = std::move(starts_);
    if (!std::is_sorted(out.positions.begin(), out.positions.end())) {
        std::vector<std::size_t> order(starts.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return out.positions[a] < out.positions[b]; });
        QByteArray sorted;
        sorted.reserve(bytes.size());
        std::vector<qsizetype> sortedStarts;
        std::vector<qint64> positions, versions;
        sortedStarts.reserve(order.size());
        positions.reserve(order.size());
        versions.reserve(order.size());
        for (const std::size_t i : order) {
            // The last record runs to the end of the buffer.
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
            sortedStarts.push_back(sorted.size());
            positions.push_back(out.positions[i]);
            versions.push_back(out.versions[i]);
            sorted.append(bytes.constData() + starts[i], end - starts[i]);
        }
        bytes = std::move(sorted);
        starts = std::move(sortedStarts);
        out.positions = std::move(positions);
        out.versions = std::move(versions);
    }
    if (!terminator_) {
        out.table = JournalTable::fromBytes(std::move(bytes));
        return out;
    }
    // A value the file could not hold at that place: record by record instead.
    for (const qsizetype start : starts) {
        JournalRecord rec;
        qsizetype p = start;
        for (int k = 0; k < kJournalFields; ++k) {
            const auto len = static_cast<unsigned char>(bytes[p]);
            rec.setBytes(k, QByteArrayView(bytes.constData() + p + 1, len));
            p += 1 + len;
        }
        out.table.append(rec);
    }
    return out;
}

} // namespace zvq
