/*
 * Keeps rows as a sorted list of disjoint half-open spans. add merges a new span with every span
 * it overlaps or touches, and intersects uses a binary search to tell whether any stored row falls
 * in a range.
 */
#include "core/render/rowspans.h"

#include <algorithm>

namespace zvq {

void RowSpans::add(int from, int to) {
    if (from >= to)
        return;
    // The spans before the new one stay, those it overlaps or meets merge into it.
    auto first = std::lower_bound(spans_.begin(), spans_.end(), from,
                                  [](const std::pair<int, int>& s, int row) { return s.second < row; });
    // first is the first span ending at or after from, so touching spans merge: [0,5) followed by
    // add(5,8) leaves one span [0,8).
    auto last = first;
    while (last != spans_.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    first = spans_.erase(first, last);
    spans_.insert(first, {from, to});
}

void RowSpans::add(const RowSpans& other) {
    for (const auto& [from, to] : other.spans_)
        add(from, to);
}

bool RowSpans::intersects(int from, int to) const {
    const auto it = std::lower_bound(spans_.begin(), spans_.end(), from,
                                     [](const std::pair<int, int>& s, int row) { return s.second <= row; });
    // Here a span ending exactly at from does not count, since spans are half-open; an empty range
    // never intersects.
    return it != spans_.end() && it->first < to && from < to;
}

} // namespace zvq
