#pragma once

#include <QCollator>
#include <QString>

#include <vector>

namespace zvq {

// One node of a reference book. `level` is its depth: 0 for the top level.
// `id` tells nodes apart while a tree is edited; it is never stored.
struct BookNode {
    QString text;
    int level = 0;
    quint32 id = 0;
};

// A reference book: groups and entries of any depth, kept in tree order (each node
// followed by its descendants), which is the order of the book file and the order in
// which nodes are counted ("the node's index"). The first node is at the top level and
// every node is at most one level below the node before it, so the list always describes
// a tree; nothing here recurses, however deep the tree is.
class BookTree {
public:
    int size() const { return int(nodes_.size()); }
    bool empty() const { return nodes_.empty(); }
    const BookNode& node(int i) const { return nodes_[std::size_t(i)]; }
    const QString& text(int i) const { return node(i).text; }
    int level(int i) const { return node(i).level; }
    quint32 id(int i) const { return node(i).id; }
    int indexOfId(quint32 id) const; // -1 when absent

    int parent(int i) const;     // -1 for a top-level node
    int subtreeEnd(int i) const; // one past the node's last descendant
    bool hasChildren(int i) const { return i + 1 < size() && level(i + 1) > level(i); }
    std::vector<int> children(int parent) const; // parent -1: the top-level nodes

    // Appends in tree order. The level is kept between 0 and one below the last node.
    void append(const QString& text, int level);

    // Adds a node as the last child of `parent` (-1: as the last top-level node).
    int addChild(int parent, const QString& text);
    // Adds a node in front of all others.
    int insertFirst(const QString& text);
    void setText(int i, const QString& text) { nodes_[std::size_t(i)].text = text; }
    // Removes the node with all its descendants.
    void remove(int i);

    // Drops `node` (with its descendants) onto `target`: before it as its sibling when the
    // target has no children, as its first child otherwise. A node dropped onto itself or
    // one of its own descendants stays where it is (-1). Returns the node's new index.
    int move(int node, int target);

    // Sorts the children of `parent` (-1: the top level), one level, each child keeping
    // its descendants. The order is the collator's; equal texts keep their order.
    void sortChildren(int parent, const QCollator& collator);
    // Sorts the top level and then the children of every node.
    void sortAll(const QCollator& collator);

    // Same texts at the same places; ids are not compared.
    bool operator==(const BookTree& other) const;

private:
    std::vector<BookNode> nodes_;
    quint32 nextId_ = 1;
};

// The index of the first node in tree order whose text begins with `text`, compared
// lower-cased in Windows-1251 (Cyrillic and Latin); -1 for an empty text or no match.
int findnode(const BookTree& tree, const QString& text);

// A node text as renaming leaves it: every run of blanks becomes one blank, and an empty
// text becomes " . . . " so that the node stays visible and clickable.
QString editedText(const QString& typed);

// Collation of the user's locale, case ignored: the order in which the editor sorts.
QCollator bookCollator();

} // namespace zvq
