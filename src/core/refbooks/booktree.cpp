/*
 * Works on the flat, tree-ordered node list: a node's subtree is the run of following nodes with a
 * greater level. Parent, subtree end and children are therefore found by linear scans over levels
 * instead of links. Edits insert, erase or move whole runs and adjust levels as they go. Ids come
 * from a counter that only grows, so no id is given twice within one tree.
 */
#include "core/refbooks/booktree.h"

#include "core/base/cp1251.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

namespace zvq {

int BookTree::indexOfId(quint32 id) const {
    for (int i = 0; i < size(); ++i)
        if (nodes_[std::size_t(i)].id == id)
            return i;
    return -1;
}

// The nearest earlier node with a smaller level. For levels 0,1,2,1, parent(3) is 0.
int BookTree::parent(int i) const {
    const int lv = level(i);
    for (int j = i - 1; j >= 0; --j)
        if (level(j) < lv)
            return j;
    return -1;
}

// For levels 0,1,2,1,0, subtreeEnd(0) is 4 and subtreeEnd(1) is 3.
int BookTree::subtreeEnd(int i) const {
    const int lv = level(i);
    int j = i + 1;
    while (j < size() && level(j) > lv)
        ++j;
    return j;
}

std::vector<int> BookTree::children(int parent) const {
    std::vector<int> out;
    const int from = parent < 0 ? 0 : parent + 1;
    const int to = parent < 0 ? size() : subtreeEnd(parent);
    const int lv = parent < 0 ? 0 : level(parent) + 1;
    // Only nodes exactly one level below the parent are taken; grandchildren in the same range are
    // skipped.
    for (int j = from; j < to; ++j)
        if (level(j) == lv)
            out.push_back(j);
    return out;
}

void BookTree::append(const QString& text, int level) {
    // An empty tree allows only level 0. After a node at level 1, a requested level 5 is stored as
    // 2.
    const int deepest = nodes_.empty() ? 0 : nodes_.back().level + 1;
    nodes_.push_back({text, std::clamp(level, 0, deepest), nextId_++});
}

int BookTree::addChild(int parent, const QString& text) {
    if (parent < 0) {
        nodes_.push_back({text, 0, nextId_++});
        return size() - 1;
    }
    // Inserting at the subtree end places the node after the existing descendants, as the last
    // child.
    const int at = subtreeEnd(parent);
    nodes_.insert(nodes_.begin() + at, {text, level(parent) + 1, nextId_++});
    return at;
}

int BookTree::insertFirst(const QString& text) {
    nodes_.insert(nodes_.begin(), {text, 0, nextId_++});
    return 0;
}

void BookTree::remove(int i) {
    nodes_.erase(nodes_.begin() + i, nodes_.begin() + subtreeEnd(i));
}

int BookTree::move(int node, int target) {
    if (node < 0 || node >= size() || target < 0 || target >= size())
        return -1;
    const int end = subtreeEnd(node);
    // A node cannot be dropped onto itself or into its own subtree.
    if (target >= node && target < end)
        return -1;
    const bool intoGroup = hasChildren(target);
    const int newLevel = level(target) + (intoGroup ? 1 : 0);
    const int shift = newLevel - level(node);

    std::vector<BookNode> moved(nodes_.begin() + node, nodes_.begin() + end);
    for (BookNode& n : moved)
        n.level += shift;
    nodes_.erase(nodes_.begin() + node, nodes_.begin() + end);
    // Erasing the run shifts later indices down. For example, node 1 with a subtree end of 3 and
    // target 5 gives t = 3; for a group target the node goes right after it, at t + 1.
    const int t = target > node ? target - (end - node) : target;
    const int at = intoGroup ? t + 1 : t;
    nodes_.insert(nodes_.begin() + at, moved.begin(), moved.end());
    return at;
}

void BookTree::sortChildren(int parent, const QCollator& collator) {
    const std::vector<int> kids = children(parent);
    if (kids.size() < 2)
        return;
    struct Range {
        int from, to;
    };
    std::vector<Range> ranges;
    for (int k : kids)
        ranges.push_back({k, subtreeEnd(k)});
    std::stable_sort(ranges.begin(), ranges.end(), [&](const Range& a, const Range& b) {
        return collator.compare(text(a.from), text(b.from)) < 0;
    });
    std::vector<BookNode> sorted;
    sorted.reserve(std::size_t(ranges.back().to - kids.front()));
    for (const Range& r : ranges)
        std::copy(nodes_.begin() + r.from, nodes_.begin() + r.to, std::back_inserter(sorted));
    std::move(sorted.begin(), sorted.end(), nodes_.begin() + kids.front());
}

void BookTree::sortAll(const QCollator& collator) {
    // Sorting the children of a node rearranges only what lies after it, so one pass in
    // tree order reaches every node once, in its final place.
    sortChildren(-1, collator);
    for (int i = 0; i < size(); ++i)
        if (hasChildren(i))
            sortChildren(i, collator);
}

bool BookTree::operator==(const BookTree& other) const {
    // The four-iterator form returns false for trees of different size; ids are ignored.
    return std::equal(nodes_.begin(), nodes_.end(), other.nodes_.begin(), other.nodes_.end(),
                      [](const BookNode& a, const BookNode& b) {
                          return a.level == b.level && a.text == b.text;
                      });
}

int findnode(const BookTree& tree, const QString& text) {
    if (text.isEmpty() || tree.empty())
        return -1;
    const QString wanted = cp1251::toLower(text);
    for (int i = 0; i < tree.size(); ++i) {
        const QString& t = tree.text(i);
        // Lengths are compared in UTF-16 units before the prefix is lowered and compared. For
        // example, "ab" matches "Abc".
        if (t.size() >= wanted.size() &&
            cp1251::toLower(QStringView(t).left(wanted.size())) == wanted)
            return i;
    }
    return -1;
}

QString editedText(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    // Only spaces are collapsed, and tabs stay: "a   b " gives "a b ". A single blank is not
    // empty, so " " stays " ".
    for (const QChar c : typed)
        if (c != u' ' || !out.endsWith(u' '))
            out.append(c);
    return out.isEmpty() ? QStringLiteral(" . . . ") : out;
}

QCollator bookCollator() {
    // QLocale() is the application's default locale at the time of the call.
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

} // namespace zvq
