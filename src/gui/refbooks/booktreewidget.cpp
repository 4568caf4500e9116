/*
 * Shows a reference book as a tree and paints its items. setBook() builds items in tree order and
 * stores each node's index and id in item data roles; items_ maps an index back to its item, so
 * lookups both ways need no search. A left press followed by a release in the tree emits
 * released(); a drag carries the dragged node's index as its data, and a drop only reports the
 * target through nodeDropped(), changing no items itself. The delegate asks the view for
 * droptarget() while painting, which setDroptarget() keeps current during a drag.
 */
#include "gui/refbooks/booktreewidget.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace zvq {
namespace {

// Each item's position in the BookTree; valid only until the next setBook().
constexpr int kIndexRole = Qt::UserRole;
// The node's id, which survives rebuilds that shift indexes, so open groups are remembered by id.
constexpr int kIdRole = Qt::UserRole + 1;
const QString kNodeMime = QString::fromLatin1(BookTreeWidget::kNodeMimeType);

const QColor kGroupText(255, 85, 85);
const QColor kSelectedBack(238, 238, 238);
const QColor kEditorSelection(173, 214, 255);

} // namespace

// The first family found on the system is used, so Liberation Sans serves where MS Sans Serif is
// absent.
QFont msSansSerif(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(pixelSize);
    return f;
}

BookTreeWidget::BookTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setFont(msSansSerif(13));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // In-place edits never start from clicks or keys; they are opened only by code, and
    // setEditable() merely marks items as editable.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setItemDelegate(new BookItemDelegate(this));
    // The selected row is light grey across its whole width, the branch area included,
    // focused or not; the highlight colour is kept for the drop target.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Highlight, kSelectedBack);
    setPalette(pal);
}

// Worked case: levels 0, 1, 1, 0 give a top item A, then B under A (path A, B), then C cut back to
// path A and added under A, then D cut back to empty and added at the top. This relies on each
// node being at most one level deeper than the node before it.
void BookTreeWidget::setBook(const BookTree& tree, const QSet<quint32>& expanded) {
    clear();
    items_.clear();
    items_.reserve(std::size_t(tree.size()));
    // Items are linked while detached from the view and inserted in one step: building
    // a large book stays proportional to its size.
    QList<QTreeWidgetItem*> tops;
    std::vector<QTreeWidgetItem*> path;
    for (int i = 0; i < tree.size(); ++i) {
        auto* item = new QTreeWidgetItem(QStringList(tree.text(i)));
        item->setData(0, kIndexRole, i);
        item->setData(0, kIdRole, tree.id(i));
        if (editable_)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        path.resize(std::size_t(tree.level(i)));
        if (path.empty())
            tops.append(item);
        else
            path.back()->addChild(item);
        path.push_back(item);
        items_.push_back(item);
    }
    addTopLevelItems(tops);
    // Expansion is applied by id after insertion, so groups open before a rebuild stay open even
    // where their indexes changed.
    if (!expanded.isEmpty())
        for (QTreeWidgetItem* item : items_)
            if (item->childCount() > 0 && expanded.contains(item->data(0, kIdRole).toUInt()))
                item->setExpanded(true);
}

QSet<quint32> BookTreeWidget::expandedIds() const {
    QSet<quint32> out;
    for (const QTreeWidgetItem* item : items_)
        if (item->isExpanded())
            out.insert(item->data(0, kIdRole).toUInt());
    return out;
}

// Out-of-range indexes, -1 included, give null.
QTreeWidgetItem* BookTreeWidget::itemAtIndex(int index) const {
    return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
}

int BookTreeWidget::indexOf(const QTreeWidgetItem* item) const {
    return item ? item->data(0, kIndexRole).toInt() : -1;
}

int BookTreeWidget::selectedIndex() const {
    const QList<QTreeWidgetItem*> s = selectedItems();
    // Selection is single, so the first selected item is the only one.
    return s.isEmpty() ? -1 : indexOf(s.front());
}

void BookTreeWidget::selectIndex(int index) {
    QTreeWidgetItem* item = itemAtIndex(index);
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    setCurrentItem(item);
    // Scrolling to an item inside a closed group opens its ancestors, which emits itemExpanded.
    scrollToItem(item);
}

void BookTreeWidget::finishEditing() {
    if (!isEditing())
        return;
    // The item holding an open editor is looked for; its text is committed to the item before the
    // editor closes, and only the first such editor is handled.
    for (QTreeWidgetItem* item : items_)
        if (QWidget* editor = indexWidget(indexFromItem(item))) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
}

void BookTreeWidget::setDroptarget(int index) {
    // Repaints only when the target changes, as drag-move events come at every mouse step.
    if (droptarget_ == index)
        return;
    droptarget_ = index;
    viewport()->update();
}

void BookTreeWidget::mousePressEvent(QMouseEvent* event) {
    // Records whether a left press began inside this tree, so a release whose press happened
    // elsewhere emits nothing.
    pressed_ = event->button() == Qt::LeftButton;
    QTreeWidget::mousePressEvent(event);
}

void BookTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The base handling runs first, so any selection the click made is in place when receivers
    // read selectedIndex(); std::exchange clears the flag so each press emits at most once.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && std::exchange(pressed_, false))
        emit released(event->position().toPoint());
}

void BookTreeWidget::enableNodeDrag() {
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // No built-in drop indicator: the delegate paints the target row instead.
    setDropIndicatorShown(false);
}

void BookTreeWidget::startDrag(Qt::DropActions) {
    const int from = selectedIndex();
    if (from < 0)
        return;
    auto* mime = new QMimeData;
    // The payload is only the index as decimal text, e.g. "12" for the thirteenth node in tree
    // order.
    mime->setData(kNodeMime, QByteArray::number(from));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The tree is rebuilt by the drop itself; nothing is to be removed afterwards.
    drag->exec(Qt::MoveAction);
}

void BookTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Only this tree's node format is accepted; any other drag is refused.
    if (event->mimeData()->hasFormat(kNodeMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void BookTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(kNodeMime)) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event); // scrolls near the edges
    // A position over no item gives -1, clearing the target.
    setDroptarget(indexOf(itemAt(event->position().toPoint())));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void BookTreeWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    QTreeWidget::dragLeaveEvent(event);
    setDroptarget(-1);
}

void BookTreeWidget::dropEvent(QDropEvent* event) {
    // The base drop handling is not called, so the target, the auto-scroll and the drag state are
    // reset here by hand before deciding.
    setDroptarget(-1);
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    if (!event->mimeData()->hasFormat(kNodeMime)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Only the target is reported; the dragged node is the one selected when the drag began.
    emit nodeDropped(indexOf(itemAt(event->position().toPoint())));
}

BookItemDelegate::BookItemDelegate(BookTreeWidget* view) : QStyledItemDelegate(view), view_(view) {}

void BookItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Groups are decided from the model, so a node counts as a group exactly when its item has
    // children.
    const bool group = index.model()->hasChildren(index);
    const bool target = index.data(kIndexRole).toInt() == view_->droptarget();

    QColor back = opt.palette.color(QPalette::Base);
    QColor text = group ? kGroupText : opt.palette.color(QPalette::Text);
    if (target) {
        // The application's highlight is used because the tree's own palette has its highlight set
        // to light grey for selection.
        back = QGuiApplication::palette().color(QPalette::Highlight);
        text = opt.palette.color(QPalette::Base);
    } else if (opt.state & QStyle::State_Selected) {
        back = kSelectedBack;
    }
    QFont f = opt.font;
    f.setBold(group);

    painter->save();
    // Only background and text are drawn: no icon, check box or focus frame, with text inset 2 px
    // on each side.
    painter->fillRect(opt.rect, back);
    painter->setFont(f);
    painter->setPen(text);
    painter->drawText(opt.rect.adjusted(2, 0, -2, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, opt.text);
    painter->restore();
}

// The tree's palette makes the highlight light grey for its selected rows; an editor that
// inherited it would draw its selected text white on light grey, unreadable. The editor
// draws dark text on white, its selection light blue.
QWidget* BookItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Highlight, kEditorSelection);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    editor->setPalette(pal);
    // The editor fills its own background so the row's colours do not show through it.
    editor->setAutoFillBackground(true);
    return editor;
}

} // namespace zvq
