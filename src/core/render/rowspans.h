#pragma once

#include <climits>
#include <utility>
#include <vector>

namespace zvq {

// Rows of a picture as sorted, disjoint half-open spans [from, to): what a render changed on
// a page, and what of a preview has to follow.
class RowSpans {
public:
    // Every row of any picture.
    static RowSpans every() {
        RowSpans all;
        all.add(0, INT_MAX);
        return all;
    }

    // Adds rows from `from` to `to` (exclusive); spans that overlap or meet become one.
    void add(int from, int to);
    void add(const RowSpans& other);
    void clear() { spans_.clear(); }

    bool isEmpty() const { return spans_.empty(); }
    bool intersects(int from, int to) const;
    const std::vector<std::pair<int, int>>& spans() const { return spans_; }

    bool operator==(const RowSpans&) const = default;

private:
    std::vector<std::pair<int, int>> spans_;
};

} // namespace zvq
