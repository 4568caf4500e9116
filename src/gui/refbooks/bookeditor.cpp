/*
 * Edits one reference book of the store as a tree in a modal dialog. openBook takes a copy of the
 * book into book_; every toolbar button, menu action and key then changes only that copy, sets
 * modified_ and rebuilds the view through showTree. showTree keeps the scroll position, the
 * expanded nodes and a selection across each rebuild. Nodes are addressed by index in the tree,
 * but by id across an edit that reorders them, so the selection follows the node. writeBook hands
 * the copy back to the store, and reject asks about edits not yet saved.
 */
#include "gui/refbooks/bookeditor.h"

#include "gui/kit/flash.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/toolbutton.h"
#include "core/refbooks/bookfile.h"
#include "core/refbooks/bookstore.h"
#include "gui/refbooks/booktreewidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

namespace zvq {
namespace {

// The height of the toolbar strip; resizeEvent lays the tree panel out directly below it.
constexpr int kToolbarHeight = 45;
// The name every added node carries until the user types over it.
const QString kNewEntry = QStringLiteral("Новая запись");

// The editor's toolbar buttons are narrower than the kit's and never take the focus from
// the tree.
QToolButton* editorButton(QWidget* parent, const char* name, const QString& hint,
                          const QString& icon) {
    QToolButton* b = toolButton(parent, name, hint, icon, QSize(44, 37));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The dialog's push buttons, all 25 px high; with auto-default off, focusing one does not make it
// the default button, so Enter is left to the tree's rename key.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int width) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFixedSize(width, 25);
    return b;
}

} // namespace

BookEditor::BookEditor(BookStore* store, QWidget* owner) : QDialog(owner), store_(store) {
    setObjectName(QStringLiteral("Tedit_form"));
    setWindowTitle(QStringLiteral(" Редактор справочников [элементы можно двигать мышью]"));
    setModal(true);
    setMinimumSize(480, 350);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("ptool"));
    addButton_ = editorButton(toolbar_, "sbadd", QStringLiteral("Новый элемент [Ins]"),
                              QStringLiteral("list-add"));
    renameButton_ =
        editorButton(toolbar_, "sbedit", QStringLiteral("Переименовать элемент [Enter]"),
                     QStringLiteral("document-edit"));
    deleteButton_ = editorButton(toolbar_, "sbdel", QStringLiteral("Удалить элемент [Del]"),
                                 QStringLiteral("edit-delete"));
    sortButton_ =
        editorButton(toolbar_, "babc", QStringLiteral("Упорядочить выбранную группу по алфавиту"),
                     QStringLiteral("view-sort-ascending"));
    saveButton_ = editorButton(toolbar_, "btsave", QStringLiteral("Сохранить справочник [Ctrl+S]"),
                               QStringLiteral("document-save"));
    // The four editing buttons stand in a row from x = 4, 2 px apart: at the 44 px width asked
    // for, that gives x = 4, 50, 96 and 142.
    int x = 4;
    for (QToolButton* b : {addButton_, renameButton_, deleteButton_, sortButton_}) {
        b->move(x, 4);
        x += b->width() + 2;
    }
    // Only the y of the save button counts here; resizeEvent keeps it 4 px from the right edge.
    saveButton_->move(0, 4);

    treePanel_ = new QWidget(this);
    treePanel_->setObjectName(QStringLiteral("ptree"));
    caption_ = new QLabel(treePanel_);
    caption_->setObjectName(QStringLiteral("lcap"));
    QFont bold = msSansSerif(13);
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->setFixedHeight(22);
    caption_->setContentsMargins(4, 0, 4, 0);
    QPalette grey = caption_->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    caption_->setPalette(grey);

    tree_ = new BookTreeWidget(treePanel_);
    tree_->setObjectName(QStringLiteral("tvlist"));
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setIndentation(23);
    tree_->setEditable(true);
    // A click on the item that is already selected starts renaming it.
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked);
    tree_->enableNodeDrag();
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // On the tree, key presses reach editorKey before the tree handles them; on the viewport, a
    // mouse press on empty space clears the selection.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);

    auto* treeLayout = new QVBoxLayout(treePanel_);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(caption_);
    treeLayout->addWidget(tree_, 1);

    cancelButton_ = button(this, "bcanc", QStringLiteral("Отмена [Esc]"), 120);
    saveCloseButton_ = button(this, "bsave", QStringLiteral("Сохранить и закрыть"), 160);
    grip_ = new QSizeGrip(this);
    grip_->setObjectName(QStringLiteral("grip"));
    grip_->setFixedSize(16, 16);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("lpop"));
    QAction* aNew = menu_->addAction(QStringLiteral("Новый"), this, &BookEditor::addNode);
    aNew->setShortcut(Qt::Key_Insert);
    renameAction_ =
        menu_->addAction(QStringLiteral("Переименовать"), this, &BookEditor::renameNode);
    renameAction_->setShortcut(Qt::Key_F2);
    deleteAction_ = menu_->addAction(QStringLiteral("Удалить"), this, &BookEditor::deleteNode);
    deleteAction_->setShortcut(Qt::Key_Delete);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Сортировать"), this, &BookEditor::sortNodes);
    QAction* aSave = menu_->addAction(QStringLiteral("Сохранить"), this, &BookEditor::saveAndStay);
    aSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // F2 and Ctrl+S work anywhere in the dialog; Ins, Del, Enter and Esc are its keys.
    addAction(renameAction_);
    addAction(aSave);

    connect(addButton_, &QToolButton::clicked, this, &BookEditor::addNode);
    connect(renameButton_, &QToolButton::clicked, this, &BookEditor::renameNode);
    connect(deleteButton_, &QToolButton::clicked, this, &BookEditor::deleteNode);
    connect(sortButton_, &QToolButton::clicked, this, &BookEditor::sortNodes);
    connect(saveButton_, &QToolButton::clicked, this, &BookEditor::saveAndStay);
    connect(saveCloseButton_, &QPushButton::clicked, this, &BookEditor::saveAndClose);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires while showTree rebuilds and when nodeRenamed writes back the
    // normalised text; rebuilding_ and the signal blocker keep both from counting as renames.
    connect(tree_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { nodeRenamed(item); });
    connect(tree_, &BookTreeWidget::nodeDropped, this, &BookEditor::nodeDropped);
    connect(tree_, &QWidget::customContextMenuRequested, this, &BookEditor::showMenu);

    resize(640, 400);
}

void BookEditor::openBook(int n, const QString& value) {
    caption_->setText(editorCaption(n));
    caption_->setToolTip(caption_->text());
    bookNumber_ = n;
    // The drop target is reset to -1 for the book just opened.
    tree_->setDroptarget(-1);

    // The editor works on a copy that goes through the scratch file. Should the file not
    // be writable, the copy in memory serves: an old scratch file may hold another book.
    book_ = store_->book(n).tree;
    // Saving the copy and reading it back means the tree shows the book as the file reads it.
    if (!optspath_.isEmpty()) {
        const QString scratch = scratchPath(optspath_);
        if (saveBook(scratch, book_))
            book_ = loadBook(scratch).tree;
    }

    // A picker value that is not in the book and not blank becomes the book's first entry and is
    // selected; a blank value with no match leaves nothing selected.
    int select = findnode(book_, value);
    if (select < 0 && !value.trimmed().isEmpty())
        select = book_.insertFirst(value);
    showTree(select, {});
    // The picker's text put in front is no edit of the user's.
    modified_ = false;
    tree_->setFocus();
}

void BookEditor::edit(int n, const QString& value) {
    openBook(n, value);
    // Pending events are handled before the modal loop starts.
    QCoreApplication::processEvents();
    exec();
}

// rebuilding_ is true only while the tree is refilled, so nodeRenamed ignores the items being
// created. The scroll value is read before setBook and restored after it.
void BookEditor::showTree(int select, QSet<quint32> expanded) {
    rebuilding_ = true;
    const int scroll = tree_->verticalScrollBar()->value();
    tree_->setBook(book_, expanded);
    tree_->verticalScrollBar()->setValue(scroll);
    tree_->selectIndex(select);
    rebuilding_ = false;
}

bool BookEditor::editing() const {
    return tree_->isEditing();
}

void BookEditor::addNode() {
    if (editing())
        return;
    // With no selection (-1), the child is added at the top level. Otherwise the parent's id joins
    // the expanded set, so the new child is visible after the rebuild.
    const int sel = tree_->selectedIndex();
    QSet<quint32> expanded = tree_->expandedIds();
    if (sel >= 0)
        expanded.insert(book_.id(sel));
    const int added = book_.addChild(sel, kNewEntry);
    modified_ = true;
    showTree(sel, expanded);
    // The new entry waits for its name, its text selected to be typed over; the selection
    // stays where it was, so the next Ins adds beside it.
    QTreeWidgetItem* item = tree_->itemAtIndex(added);
    tree_->scrollToItem(item);
    tree_->editItem(item, 0);
}

void BookEditor::renameNode() {
    const int sel = tree_->selectedIndex();
    if (sel < 0 || editing())
        return;
    tree_->editItem(tree_->itemAtIndex(sel), 0);
}

// Records the text typed into an item. The text is passed through editedText; modified_ is set
// only when the result differs from the node's text.
void BookEditor::nodeRenamed(QTreeWidgetItem* item) {
    if (rebuilding_)
        return;
    const int i = tree_->indexOf(item);
    if (i < 0)
        return;
    const QString text = editedText(item->text(0));
    if (book_.text(i) != text)
        modified_ = true;
    book_.setText(i, text);
    // The item gets the stored text back with signals blocked, so that setText does not call this
    // method again.
    if (item->text(0) != text) {
        const QSignalBlocker block(tree_);
        item->setText(0, text);
    }
}

void BookEditor::deleteNode() {
    const int sel = tree_->selectedIndex();
    if (sel < 0 || editing())
        return;
    if (msgbox(this, QStringLiteral("Подтверждаете удаление?   "), QStringLiteral("Подтверждение"),
               MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
        return;
    // The selection passes to the next sibling, else the previous one, else the parent.
    const int lv = book_.level(sel);
    int previous = -1;
    // Scans back for the previous sibling and stops at the first shallower entry, the parent.
    // Example: with siblings at 3 and 5 on level 1 and a child of 3 at 4 on level 2, deleting 5
    // skips 4 and finds 3.
    for (int j = sel - 1; j >= 0 && book_.level(j) >= lv; --j)
        if (book_.level(j) == lv) {
            previous = j;
            break;
        }
    // The parent is read before remove, because the indices shift once the node is gone.
    const int parent = book_.parent(sel);
    const QSet<quint32> expanded = tree_->expandedIds();
    book_.remove(sel);
    modified_ = true;
    int select = parent;
    // The entry that now takes the deleted node's index is taken as its next sibling only when it
    // stands on the same level.
    if (sel < book_.size() && book_.level(sel) == lv)
        select = sel;
    else if (previous >= 0)
        select = previous;
    showTree(select, expanded);
}

void BookEditor::sortNodes() {
    if (editing())
        return;
    const int sel = tree_->selectedIndex();
    const QString what = sel >= 0
                             ? QStringLiteral("Раздел \"") + book_.text(sel) + QStringLiteral("\" ")
                             : QStringLiteral("ВНИМАНИЕ! Весь справочник целиком ");
    // The question defaults to No, since sorting cannot be undone in the editor.
    if (msgbox(this, what + QStringLiteral(" будет отсортирован по алфавиту. Продолжить?   "),
               QStringLiteral(" Подтверждение"), MsgIcon::Question, MsgButtons::YesNo,
               MsgAnswer::No) == MsgAnswer::No)
        return;
    // Sorting changes the indices, so the selection is found again by id; with nothing selected
    // the id stays 0 and is not used.
    const quint32 selId = sel >= 0 ? book_.id(sel) : 0;
    const QSet<quint32> expanded = tree_->expandedIds();
    const QCollator collator = bookCollator();
    if (sel >= 0)
        book_.sortChildren(sel, collator);
    else
        book_.sortAll(collator);
    modified_ = true;
    showTree(sel >= 0 ? book_.indexOfId(selId) : -1, expanded);
}

void BookEditor::nodeDropped(int target) {
    const int from = tree_->selectedIndex();
    if (target < 0 || from < 0)
        return;
    const quint32 movedId = book_.id(from);
    const QSet<quint32> expanded = tree_->expandedIds();
    // A negative result means the move was refused; then nothing is marked modified and the tree
    // is not rebuilt.
    if (book_.move(from, target) < 0)
        return;
    modified_ = true;
    showTree(book_.indexOfId(movedId), expanded);
}

// Writes book_ back to the store. A book number below 0 means no book was opened, and nothing is
// saved. On a failed save the store's reason is shown and modified_ stays set.
bool BookEditor::writeBook() {
    if (bookNumber_ < 0)
        return false;
    tree_->finishEditing(); // a name being typed is saved with the rest
    if (const SaveResult saved = store_->save(bookNumber_, book_); !saved) {
        msgbox(this, QStringLiteral("Не удалось сохранить справочник!\r\n") + saved.reason(),
               QStringLiteral("Ошибка"), MsgIcon::Error);
        return false;
    }
    modified_ = false;
    return true;
}

void BookEditor::saveAndStay() {
    if (writeBook())
        Flash::over(tree_);
}

void BookEditor::saveAndClose() {
    // With no book open, the dialog closes without saving.
    if (bookNumber_ >= 0 && !writeBook())
        return; // the edits stay on screen when the file could not be written
    accept();
}

// Runs for Esc, for the cancel button (the connection to QDialog::reject still calls this
// override) and for closing the window. Yes saves and closes, and stays open if the save fails. No
// drops the edits. Any other answer keeps the dialog open.
void BookEditor::reject() {
    tree_->finishEditing();
    if (modified_) {
        switch (msgbox(this, QStringLiteral("Сохранить изменения в справочнике?"),
                       QStringLiteral("Подтверждение"), MsgIcon::Question,
                       MsgButtons::YesNoCancel)) {
        case MsgAnswer::Yes:
            saveAndClose();
            return;
        case MsgAnswer::No:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

// Rename and delete are enabled only while a node is selected; the menu opens at the click point,
// mapped from viewport coordinates.
void BookEditor::showMenu(QPoint pos) {
    const bool selected = tree_->selectedIndex() >= 0;
    renameAction_->setEnabled(selected);
    deleteAction_->setEnabled(selected);
    menu_->popup(tree_->viewport()->mapToGlobal(pos));
}

bool BookEditor::editorKey(QKeyEvent* event) {
    // Keys with Shift, Ctrl or Alt pass on, so Ctrl+S reaches its action.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    // While a name is being typed, Enter and Esc belong to the line editor, which finishes or
    // drops the edit.
    if (editing())
        return false;
    switch (event->key()) {
    case Qt::Key_Insert:
        addNode();
        return true;
    case Qt::Key_Delete:
        deleteNode();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        renameNode();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool BookEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress)
        return editorKey(static_cast<QKeyEvent*>(event));
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press beside the items clears the selection, so that Ins adds at the top level.
        const auto* me = static_cast<QMouseEvent*>(event);
        if (!tree_->itemAt(me->position().toPoint()))
            tree_->selectIndex(-1);
    }
    return QDialog::eventFilter(watched, event);
}

// The same keys work when the dialog itself has the focus rather than the tree.
void BookEditor::keyPressEvent(QKeyEvent* event) {
    if (!editorKey(event))
        QDialog::keyPressEvent(event);
}

void BookEditor::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    toolbar_->setGeometry(0, 0, w, kToolbarHeight);
    saveButton_->move(w - saveButton_->width() - 4, saveButton_->y());
    // 98 = the 45 px toolbar plus 53 px for the button row. Example at h = 400: the panel spans y
    // 45 to 346, and the buttons sit at y 359 and end at 384.
    treePanel_->setGeometry(0, kToolbarHeight, w, h - 98);
    const int top = treePanel_->geometry().bottom() + 1 + 12;
    // At w = 640, cancel spans 335 to 454 and "save and close" spans 464 to 623, leaving the last
    // 16 px to the size grip at 624.
    cancelButton_->move(w - 305, top);
    saveCloseButton_->move(cancelButton_->x() + cancelButton_->width() + 9, top);
    grip_->move(w - grip_->width(), h - grip_->height());
}

void BookEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the parent once shown, when the frame size is known.
    move(centredOver(parentWidget(), frameGeometry().size()));
}

} // namespace zvq
