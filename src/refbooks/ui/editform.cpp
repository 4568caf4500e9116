/*
 * Edits one reference book as a tree in a modal dialog. openBook puts a copy of the given tree
 * into tree_, passed once through the scratch file, and shows it; editlist runs the dialog and
 * reports whether the book was written. Each command (add, rename, delete, sort, drag) changes
 * tree_ by index and then rebuilds the whole widget through showTree, carrying the expanded nodes
 * and the selection over by id because indexes shift. Keys reach FormKeyDown both from the tree's
 * event filter and from the dialog itself. Cancel only drops what was not yet written to the
 * book's file.
 */
#include "refbooks/ui/editform.h"

#include "workspace/folders.h"
#include "widgets/msgbox.h"
#include "refbooks/bookfile.h"
#include "refbooks/ui/booktreewidget.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zvq {
namespace {

// Height of the tool strip; resizeEvent places the tree panel right below it.
constexpr int kToolbarHeight = 45;
// Caption given to each entry that Ins, the add button or the menu creates.
const QString kNewEntry = QStringLiteral("Новая запись");

// A flat toolbar button that never takes focus, so clicking it leaves the keyboard on the tree;
// when the theme lacks the plain icon, the -symbolic variant is tried.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const char* icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(44, 37);
    b->setIconSize(QSize(24, 24));
    const QString iconName = QString::fromLatin1(icon);
    QIcon i = QIcon::fromTheme(iconName);
    if (i.isNull())
        i = QIcon::fromTheme(iconName + QStringLiteral("-symbolic"));
    b->setIcon(i);
    b->setToolTip(hint);
    return b;
}

// Auto-default is off so that no push button becomes the dialog's default and Enter stays free for
// renaming.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int width) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFixedSize(width, 25);
    return b;
}

} // namespace

Tedit_form::Tedit_form(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Tedit_form"));
    setWindowTitle(QStringLiteral(" Редактор справочников [элементы можно двигать мышью]"));
    setModal(true);
    setMinimumSize(480, 350);

    ptool_ = new QWidget(this);
    ptool_->setObjectName(QStringLiteral("ptool"));
    sbadd_ = toolButton(ptool_, "sbadd", QStringLiteral("Новый элемент [Ins]"), "list-add");
    sbedit_ = toolButton(ptool_, "sbedit", QStringLiteral("Переименовать элемент [Enter]"),
                         "document-edit");
    sbdel_ = toolButton(ptool_, "sbdel", QStringLiteral("Удалить элемент [Del]"), "edit-delete");
    babc_ = toolButton(ptool_, "babc", QStringLiteral("Упорядочить выбранную группу по алфавиту"),
                       "view-sort-ascending");
    btsave_ = toolButton(ptool_, "btsave", QStringLiteral("Сохранить справочник [Ctrl+S]"),
                         "document-save");
    // The four editing buttons stand side by side from x = 4, 46 px apart (4, 50, 96, 142); the
    // save button is moved to the right edge by resizeEvent.
    int x = 4;
    for (QToolButton* b : {sbadd_, sbedit_, sbdel_, babc_}) {
        b->move(x, 4);
        x += b->width() + 2;
    }
    btsave_->move(0, 4);

    ptree_ = new QWidget(this);
    ptree_->setObjectName(QStringLiteral("ptree"));
    lcap_ = new QLabel(ptree_);
    lcap_->setObjectName(QStringLiteral("lcap"));
    QFont bold = msSansSerif(13);
    bold.setBold(true);
    lcap_->setFont(bold);
    lcap_->setFixedHeight(22);
    lcap_->setContentsMargins(4, 0, 4, 0);
    QPalette grey = lcap_->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lcap_->setPalette(grey);

    tvlist_ = new BookTreeWidget(ptree_);
    tvlist_->setObjectName(QStringLiteral("tvlist"));
    tvlist_->setFrameShape(QFrame::NoFrame);
    tvlist_->setIndentation(23);
    tvlist_->setEditable(true);
    tvlist_->setEditTriggers(QAbstractItemView::SelectedClicked);
    tvlist_->enableNodeDrag();
    tvlist_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The two filters let FormKeyDown see the tree's keys before the tree acts on them, and let a
    // press on empty viewport space clear the selection.
    tvlist_->installEventFilter(this);
    tvlist_->viewport()->installEventFilter(this);

    auto* treeLayout = new QVBoxLayout(ptree_);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(lcap_);
    treeLayout->addWidget(tvlist_, 1);

    bcanc_ = button(this, "bcanc", QStringLiteral("Отмена [Esc]"), 120);
    bsave_ = button(this, "bsave", QStringLiteral("Сохранить и закрыть"), 160);
    grip_ = new QSizeGrip(this);
    grip_->setObjectName(QStringLiteral("grip"));
    grip_->setFixedSize(16, 16);

    // The context menu shares the toolbar's handlers; lpopPopup enables Rename and Delete only
    // while an entry is selected.
    lpop_ = new QMenu(this);
    lpop_->setObjectName(QStringLiteral("lpop"));
    QAction* aNew = lpop_->addAction(QStringLiteral("Новый"), this, &Tedit_form::sbaddClick);
    aNew->setShortcut(Qt::Key_Insert);
    lpopRename_ = lpop_->addAction(QStringLiteral("Переименовать"), this, &Tedit_form::sbeditClick);
    lpopRename_->setShortcut(Qt::Key_F2);
    lpopDelete_ = lpop_->addAction(QStringLiteral("Удалить"), this, &Tedit_form::sbdelClick);
    lpopDelete_->setShortcut(Qt::Key_Delete);
    lpop_->addSeparator();
    lpop_->addAction(QStringLiteral("Сортировать"), this, &Tedit_form::babcClick);
    QAction* aSave = lpop_->addAction(QStringLiteral("Сохранить"), this, &Tedit_form::btsaveClick);
    aSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // F2 and Ctrl+S work anywhere in the dialog; Ins, Del, Enter and Esc are its keys.
    addAction(lpopRename_);
    addAction(aSave);

    connect(sbadd_, &QToolButton::clicked, this, &Tedit_form::sbaddClick);
    connect(sbedit_, &QToolButton::clicked, this, &Tedit_form::sbeditClick);
    connect(sbdel_, &QToolButton::clicked, this, &Tedit_form::sbdelClick);
    connect(babc_, &QToolButton::clicked, this, &Tedit_form::babcClick);
    connect(btsave_, &QToolButton::clicked, this, &Tedit_form::btsaveClick);
    connect(bsave_, &QPushButton::clicked, this, &Tedit_form::bsaveClick);
    connect(bcanc_, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvlist_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { tvlistEdited(item); });
    connect(tvlist_, &BookTreeWidget::nodeDropped, this, &Tedit_form::tvlistEndDrag);
    connect(tvlist_, &QWidget::customContextMenuRequested, this, &Tedit_form::lpopPopup);

    resize(640, 400);
}

// Resets the per-book state (caption, book number, saved flag, drop target) before showing the
// tree, so a dialog used again for another book starts clean.
void Tedit_form::openBook(int n, const BookTree& tree, const QString& value) {
    lcap_->setText(editorCaption(n));
    lcap_->setToolTip(lcap_->text());
    curbook_ = n;
    saved_ = false;
    tvlist_->setDroptarget(-1);

    // The editor works on a copy that goes through the scratch file. Should the file not
    // be writable, the copy in memory serves: an old scratch file may hold another book.
    tree_ = tree;
    // The round trip leaves tree_ as loadBook reads back what saveBook wrote, so the editor shows
    // what a later save will write.
    if (folders_) {
        const QString scratch = scratchPath(folders_->optspath);
        if (saveBook(scratch, tree))
            tree_ = loadBook(scratch).tree;
    }

    // A value that is not in the book and not blank is added as the first entry and selected; a
    // blank value selects nothing.
    int select = findnode(tree_, value);
    if (select < 0 && !value.trimmed().isEmpty())
        select = tree_.insertFirst(value);
    showTree(select, {});
    tvlist_->setFocus();
}

// saved_ is true when any write succeeded while the dialog was open, even if the user then
// cancelled, because Ctrl+S and the toolbar save write the file at once.
bool Tedit_form::editlist(int n, const BookTree& tree, const QString& value) {
    openBook(n, tree, value);
    QCoreApplication::processEvents();
    exec();
    return saved_;
}

// rebuilding_ silences tvlistEdited while setBook fills the widget; the scroll value is read
// before and restored after, so a rebuild does not move the view.
void Tedit_form::showTree(int select, QSet<quint32> expanded) {
    rebuilding_ = true;
    const int scroll = tvlist_->verticalScrollBar()->value();
    tvlist_->setBook(tree_, expanded);
    tvlist_->verticalScrollBar()->setValue(scroll);
    tvlist_->selectIndex(select);
    rebuilding_ = false;
}

bool Tedit_form::editing() const {
    return tvlist_->isEditing();
}

// With an entry selected, the new one becomes its child and the selected node is expanded so the
// child shows; with none selected, -1 goes to addChild. The selection stays on the parent and the
// view scrolls to the new entry.
void Tedit_form::sbaddClick() {
    if (editing())
        return;
    const int sel = tvlist_->selectedIndex();
    QSet<quint32> expanded = tvlist_->expandedIds();
    if (sel >= 0)
        expanded.insert(tree_.id(sel));
    const int added = tree_.addChild(sel, kNewEntry);
    showTree(sel, expanded);
    tvlist_->scrollToItem(tvlist_->itemAtIndex(added));
}

// The in-place editor's result comes back through itemChanged to tvlistEdited.
void Tedit_form::sbeditClick() {
    const int sel = tvlist_->selectedIndex();
    if (sel < 0 || editing())
        return;
    tvlist_->editItem(tvlist_->itemAtIndex(sel), 0);
}

void Tedit_form::tvlistEdited(QTreeWidgetItem* item) {
    if (rebuilding_)
        return;
    const int i = tvlist_->indexOf(item);
    if (i < 0)
        return;
    // editedText may alter what was typed; the result goes into tree_ and, when it differs, back
    // into the item with the tree's signals blocked so this handler is not entered again.
    const QString text = editedText(item->text(0));
    tree_.setText(i, text);
    if (item->text(0) != text) {
        const QSignalBlocker block(tvlist_);
        item->setText(0, text);
    }
}

void Tedit_form::sbdelClick() {
    const int sel = tvlist_->selectedIndex();
    if (sel < 0 || editing())
        return;
    if (msgbox(this, QStringLiteral("Подтверждаете удаление?   "), QStringLiteral("Подтверждение"),
               MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
        return;
    // The selection passes to the next sibling, else the previous one, else the parent.
    const int lv = tree_.level(sel);
    // Walking back over deeper entries, the first entry on the same level is the previous sibling;
    // an entry above that level is the parent and ends the search. For levels 0,1,1,2,1 and sel =
    // 4, j = 3 is skipped and previous = 2.
    int previous = -1;
    for (int j = sel - 1; j >= 0 && tree_.level(j) >= lv; --j)
        if (tree_.level(j) == lv) {
            previous = j;
            break;
        }
    // Parent and expanded ids are taken before removal; the parent lies above sel, so its index
    // survives the removal.
    const int parent = tree_.parent(sel);
    const QSet<quint32> expanded = tvlist_->expandedIds();
    tree_.remove(sel);
    int select = parent;
    // The entry that has moved up to index sel counts as the next sibling only when its level
    // matches.
    if (sel < tree_.size() && tree_.level(sel) == lv)
        select = sel;
    else if (previous >= 0)
        select = previous;
    showTree(select, expanded);
}

void Tedit_form::babcClick() {
    if (editing())
        return;
    const int sel = tvlist_->selectedIndex();
    const QString what = sel >= 0
                             ? QStringLiteral("Раздел \"") + tree_.text(sel) + QStringLiteral("\" ")
                             : QStringLiteral("ВНИМАНИЕ! Весь справочник целиком ");
    // The question defaults to No.
    if (msgbox(this, what + QStringLiteral(" будет отсортирован по алфавиту. Продолжить?   "),
               QStringLiteral(" Подтверждение"), MsgIcon::Question, MsgButtons::YesNo,
               MsgAnswer::No) == MsgAnswer::No)
        return;
    // Sorting moves entries, so the selected node is remembered by id and its new index looked up
    // afterwards; the 0 used when nothing is selected is never looked up.
    const quint32 selId = sel >= 0 ? tree_.id(sel) : 0;
    const QSet<quint32> expanded = tvlist_->expandedIds();
    const QCollator collator = bookCollator();
    if (sel >= 0)
        tree_.sortChildren(sel, collator);
    else
        tree_.sortAll(collator);
    showTree(sel >= 0 ? tree_.indexOfId(selId) : -1, expanded);
}

// Only the selected entry is dragged; a negative target or no selection does nothing. When move
// refuses with a negative result, tree_ stays as it was and no rebuild happens; otherwise the
// moved entry is found by id and selected again.
void Tedit_form::tvlistEndDrag(int target) {
    const int from = tvlist_->selectedIndex();
    if (target < 0 || from < 0)
        return;
    const quint32 movedId = tree_.id(from);
    const QSet<quint32> expanded = tvlist_->expandedIds();
    if (tree_.move(from, target) < 0)
        return;
    showTree(tree_.indexOfId(movedId), expanded);
}

// Needs the folders and an open book. Success sets saved_, which editlist reports to its caller; a
// failed write shows an error and leaves saved_ as it was.
bool Tedit_form::writeBook() {
    if (!folders_ || curbook_ < 0)
        return false;
    if (!saveBook(bookPath(folders_->datapath, curbook_), tree_)) {
        msgbox(this, QStringLiteral("Не удалось сохранить справочник!   "),
               QStringLiteral("Ошибка"), MsgIcon::Error);
        return false;
    }
    saved_ = true;
    return true;
}

// Marks a save by greying the tree's background for 69 ms. The local loop keeps painting and
// timers going but leaves user input queued, so a key pressed meanwhile is handled after the
// palette is restored.
void Tedit_form::flash() {
    const QPalette normal = tvlist_->palette();
    QPalette grey = normal;
    grey.setColor(QPalette::Base, QColor(221, 221, 221));
    tvlist_->setPalette(grey);
    QEventLoop wait;
    QTimer::singleShot(69, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    tvlist_->setPalette(normal);
}

void Tedit_form::btsaveClick() {
    if (writeBook())
        flash();
}

void Tedit_form::bsaveClick() {
    // Without an open book the dialog just closes.
    if (curbook_ >= 0 && !writeBook())
        return; // the edits stay on screen when the file could not be written
    accept();
}

void Tedit_form::lpopPopup(QPoint pos) {
    const bool selected = tvlist_->selectedIndex() >= 0;
    lpopRename_->setEnabled(selected);
    lpopDelete_->setEnabled(selected);
    lpop_->popup(tvlist_->viewport()->mapToGlobal(pos));
}

// A key with Shift, Ctrl or Alt, or any key while an entry is being edited, is not taken, so
// shortcuts such as Ctrl+S still work and the in-place editor keeps Enter, Esc and Delete. True
// means the key was used.
bool Tedit_form::FormKeyDown(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (editing())
        return false;
    switch (event->key()) {
    case Qt::Key_Insert:
        sbaddClick();
        return true;
    case Qt::Key_Delete:
        sbdelClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sbeditClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

bool Tedit_form::eventFilter(QObject* watched, QEvent* event) {
    // Keys the tree would otherwise use itself go through FormKeyDown first; unused ones reach the
    // tree as usual.
    if (watched == tvlist_ && event->type() == QEvent::KeyPress)
        return FormKeyDown(static_cast<QKeyEvent*>(event));
    if (watched == tvlist_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press beside the items clears the selection, so that Ins adds at the top level.
        const auto* me = static_cast<QMouseEvent*>(event);
        if (!tvlist_->itemAt(me->position().toPoint()))
            tvlist_->selectIndex(-1);
    }
    return QDialog::eventFilter(watched, event);
}

void Tedit_form::keyPressEvent(QKeyEvent* event) {
    // The same keys when focus is elsewhere in the dialog.
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void Tedit_form::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    // The tree fills the space between the 45 px tool strip and a 53 px bottom band; the buttons
    // sit 12 px below the tree and end 16 px from the right edge. For 640 × 400: tree at y
    // 45..346, buttons at y 359, Cancel at x 335, Save from 464 to 623, the toolbar save at 592.
    ptool_->setGeometry(0, 0, w, kToolbarHeight);
    btsave_->move(w - btsave_->width() - 4, btsave_->y());
    ptree_->setGeometry(0, kToolbarHeight, w, h - 98);
    const int top = ptree_->geometry().bottom() + 1 + 12;
    bcanc_->move(w - 305, top);
    bsave_->move(bcanc_->x() + bcanc_->width() + 9, top);
    grip_->move(w - grip_->width(), h - grip_->height());
}

void Tedit_form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog over its parent each time it is shown, from its current frame size.
    move(centredOver(parentWidget(), frameGeometry().size()));
}

} // namespace zvq
