#pragma once

#include "core/refbooks/booktree.h"

#include <QFont>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <vector>

namespace zvq {

// The designs' "MS Sans Serif", which Linux does not have: Liberation Sans stands in, as
// it does for Arial.
QFont msSansSerif(int pixelSize);

// A reference book shown as a tree: the drop-down list's tree `tv` and the editor's
// `tvlist`. Items are built from a BookTree and know their index in tree order. Groups
// (nodes with children) are drawn bold in red, the selected row light grey, and a drop
// target during a drag in the highlight colour.
class BookTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit BookTreeWidget(QWidget* parent = nullptr);

    // The data format of a node dragged inside the editor's tree.
    static constexpr const char* kNodeMimeType = "application/x-zvq-booknode";

    // Replaces the items by the book's nodes. Nodes whose ids are in `expanded` show their
    // children.
    void setBook(const BookTree& tree, const QSet<quint32>& expanded = {});
    // Items built from now on can have their texts edited in place.
    void setEditable(bool editable) { editable_ = editable; }
    // Ids of the nodes whose children are shown.
    QSet<quint32> expandedIds() const;

    QTreeWidgetItem* itemAtIndex(int index) const;
    int indexOf(const QTreeWidgetItem* item) const; // -1 for none
    int selectedIndex() const;                      // -1 when nothing is selected
    // Selects the node (-1 clears the selection) and scrolls to it.
    void selectIndex(int index);

    // The node under the mouse while a node is dragged over the tree, -1 otherwise.
    int droptarget() const { return droptarget_; }
    void setDroptarget(int index);

    // A node's text is being edited in place.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Ends an edit in progress, keeping what was typed (as Enter would).
    void finishEditing();

    // Lets the selected node be dragged onto other nodes of this tree (the editor).
    void enableNodeDrag();

signals:
    // The left mouse button was released over the tree after being pressed in it (a click
    // in the tree's own sense: on an item, its plus sign or the empty space).
    void released(QPoint pos);
    // The dragged node was dropped over the node `target` (-1: outside any node).
    void nodeDropped(int target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::vector<QTreeWidgetItem*> items_;
    int droptarget_ = -1;
    bool editable_ = false;
    bool pressed_ = false;
};

// Paints the items of a BookTreeWidget (`tvAdvancedCustomDrawItem`).
class BookItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BookItemDelegate(BookTreeWidget* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    BookTreeWidget* view_;
};

} // namespace zvq
