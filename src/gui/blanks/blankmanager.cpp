/*
 * Runs a modal window that lists the blanks of a working folder, marks the one in use, and offers
 * commands to apply, copy, rename, delete and edit the selected blank. The folder_ object holds
 * the list and the in-use index. The list widget only shows its captions, and a delegate reads
 * folder_ at paint time to draw each row's picture, so a change of the in-use index shows after a
 * viewport update. Toolbar buttons, context-menu actions and keys lead to the same member
 * commands, and each command checks the selection itself. Applying a blank, or deleting the one in
 * use, emits blankInUseChanged; renaming the one in use emits blankInUseRenamed.
 */
#include "gui/blanks/blankmanager.h"

#include "core/blanks/blankfile.h"
#include "gui/blanks/blankeditor.h"
#include "gui/blanks/renamedialog.h"
#include "gui/kit/flash.h"
#include "gui/kit/grip.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/toolbutton.h"
#include "core/workspace/folders.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <memory>

namespace zvq {
namespace {

// Height of the toolbar strip; resizeEvent starts the list panel just below it.
constexpr int kToolsHeight = 45;
// Row height the delegate reports. Because the list uses uniform item sizes, this sets every row's
// height.
constexpr int kRowHeight = 32;
const QColor kGrey(0xDD, 0xDD, 0xDD);

// The item's picture: a page, grey with a lock when protected, with a green mark when in
// use.
QPixmap blankIcon(bool isProtected, bool inUse) {
    // The pixmap starts transparent, so only the drawn page, lock and mark cover the row's
    // background.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(4.5, 1.5);
    page.lineTo(14.5, 1.5);
    page.lineTo(19.5, 6.5);
    page.lineTo(19.5, 22.5);
    page.lineTo(4.5, 22.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(isProtected ? QColor(215, 215, 215) : Qt::white);
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Draws four text rules, at y 9, 12, 15 and 18. They are offset by half a pixel so that each
    // 1-px line covers one whole pixel row under antialiasing.
    for (int y = 9; y <= 18; y += 3)
        p.drawLine(QPointF(7, y + 0.5), QPointF(17, y + 0.5));
    if (isProtected) {
        p.setPen(QPen(QColor(120, 80, 0), 1.5));
        p.setBrush(Qt::NoBrush);
        // The shackle is the upper half of a 7x7 circle. QPainter takes angles in sixteenths of a
        // degree, so 180 * 16 is a half turn.
        p.drawArc(QRectF(1.5, 11, 7, 7), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 150, 0));
        // The lock body sits under the shackle, at the page's lower left.
        p.drawRect(QRectF(0.5, 14.5, 10, 8));
    }
    if (inUse) {
        p.setPen(QPen(QColor(0, 150, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The check mark dips to (16, 20) and then rises to the right edge.
        p.drawPolyline(QPolygonF({QPointF(12, 15), QPointF(16, 20), QPointF(23, 9)}));
    }
    return pixmap;
}

// Draws a blank's row: grey when selected (also without focus), the picture at the left
// edge, the name beside it.
class BlankItemDelegate : public QStyledItemDelegate {
public:
    // Builds the four pictures once. Bit 2 of the index means protected and bit 1 means in use, so
    // index 3 is a protected blank in use and index 0 a plain one. The folder is held by reference
    // and must outlive the delegate.
    BlankItemDelegate(const BlankFolder& folder, QObject* parent)
        : QStyledItemDelegate(parent), folder_(folder) {
        for (int i = 0; i < 4; ++i)
            icons_[i] = blankIcon(i & 2, i & 1);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        p->fillRect(r, option.state & QStyle::State_Selected ? kGrey : option.palette.base().color());
        const QString caption = index.data().toString();
        // Protection is judged from the caption text and the in-use mark from the folder's current
        // index, so the item needs no data beyond its caption.
        const bool isProtected = protectedCaption(caption);
        const bool inUse = index.row() == folder_.inUse();
        // Centres the 24-px picture vertically: in a 32-px row it sits 4 px below the top. The
        // picture index is built the same way as in the constructor.
        p->drawPixmap(r.left() + 2, r.top() + (r.height() - 24) / 2, icons_[(isProtected ? 2 : 0) | (inUse ? 1 : 0)]);
        p->save();
        // Clips the name to start 30 px in and stop 3 px short of the right edge, so a long name
        // cannot run over the picture or past the row. The save and restore keep this clip off the
        // grid line drawn afterwards.
        p->setClipRect(r.adjusted(30, 0, -3, 0));
        p->setPen(option.palette.text().color());
        // The text box starts 32 px in and 8 px down. The text drawn is blankname of the caption,
        // not the caption itself.
        p->drawText(QRect(r.left() + 32, r.top() + 8, r.width() - 35, r.height() - 8),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, blankname(caption));
        p->restore();
        p->setPen(QColor(0xE8, 0xE8, 0xE8)); // the grid line
        p->drawLine(r.bottomLeft(), r.bottomRight());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Keeps the base class's width but always returns kRowHeight as the height.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

private:
    const BlankFolder& folder_;
    QPixmap icons_[4];
};

} // namespace

BlankManager::BlankManager(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
    setObjectName(QStringLiteral("Tfbmanager"));
    setWindowTitle(QStringLiteral("Бланки [применить бланк - двойным щелчком]"));
    setModal(true);
    setMinimumSize(480, 350);
    resize(640, 400);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("ptools"));
    // Each toolbar button is described by its object name, tooltip, icon theme name and the member
    // command that its click runs.
    struct Command {
        const char* name;
        const char* hint;
        const char* icon;
        void (BlankManager::*run)();
    };
    const Command commands[] = {
        {"sb1", "Создать копию бланка [Ctrl+V]", "edit-copy", &BlankManager::copySelected},
        {"sb2", "Переименовать бланк [F2]", "edit-find-replace", &BlankManager::renameSelected},
        {"sb3", "Редактировать бланк [F4]", "document-edit", &BlankManager::editSelected},
        {"sb4", "Удалить бланк [Del]", "edit-delete", &BlankManager::deleteSelected},
        {"sbupd", "Обновить список бланков [F5]", "view-refresh", &BlankManager::refresh},
    };
    // Lays the buttons left to right, 50 px apart from x 4: at 4, 54, 104, 154 and 204. The folder
    // button is placed by resizeEvent at the right edge instead.
    int x = 4;
    for (const Command& c : commands) {
        QToolButton* b = toolButton(toolbar_, c.name, QString::fromUtf8(c.hint), QString::fromUtf8(c.icon));
        b->move(x, 4);
        x += 50;
        connect(b, &QToolButton::clicked, this, c.run);
        // The Edit button is found by its command, so that setEditor can enable it only while an
        // editor is set.
        if (c.run == &BlankManager::editSelected)
            editButton_ = b;
    }
    folderButton_ = toolButton(toolbar_, "sb5", QStringLiteral("Открыть папку с бланками"), QStringLiteral("folder-open"));
    connect(folderButton_, &QToolButton::clicked, this, &BlankManager::openFolder);

    listPanel_ = new QWidget(this);
    listPanel_->setObjectName(QStringLiteral("plv"));
    list_ = new QListWidget(listPanel_);
    list_->setObjectName(QStringLiteral("lv"));
    // The delegate reads folder_ directly and is parented to the list, so it is deleted with the
    // list.
    list_->setItemDelegate(new BlankItemDelegate(folder_, list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets eventFilter take Enter before the list handles it.
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { applySelected(); });

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("bok"));
    // With auto-default off, the focused OK button does not take Enter as a click. The key then
    // reaches keyPressEvent, which applies the selected blank instead of closing the dialog.
    okButton_->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    grip_ = new Grip(this, 16);

    // The menu's shortcuts work whether or not the menu was opened.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("lpop"));
    // Each action goes into the menu and also onto the dialog, so its shortcut fires while focus
    // is anywhere in the dialog. The action is returned so that the caller can keep it.
    const auto item = [this](const char* name, const char* caption, QKeySequence keys, void (BlankManager::*run)()) {
        QAction* a = menu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    // Only these four actions act on the selection and go into itemActions_, which menuAboutToShow
    // and the hide handler switch on and off. Refresh and Open folder are never disabled.
    itemActions_ << item("lpop1", "Создать копию", QKeySequence(Qt::CTRL | Qt::Key_V), &BlankManager::copySelected);
    itemActions_ << item("lpop2", "Переименовать", QKeySequence(Qt::Key_F2), &BlankManager::renameSelected);
    editAction_ = item("lpop3", "Редактировать", QKeySequence(Qt::Key_F4), &BlankManager::editSelected);
    itemActions_ << editAction_;
    itemActions_ << item("lpop4", "Удалить", QKeySequence(Qt::Key_Delete), &BlankManager::deleteSelected);
    menu_->addSeparator()->setObjectName(QStringLiteral("lpop44"));
    item("N1", "Обновить список", QKeySequence(Qt::Key_F5), &BlankManager::refresh);
    item("lpop5", "Открыть папку с бланками", QKeySequence(), &BlankManager::openFolder);
    connect(menu_, &QMenu::aboutToShow, this, &BlankManager::menuAboutToShow);
    // Closed, the menu leaves its keys working: the commands check the selection themselves.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        for (QAction* a : itemActions_)
            a->setEnabled(a != editAction_ || editor_ != nullptr);
    });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(list_->viewport()->mapToGlobal(at)); });

    renameDialog_ = new RenameDialog(this);
    // The rename dialog asks the folder whether a name is already taken.
    renameDialog_->setTakenCheck([this](const QString& name) { return folder_.taken(name); });
    // Must come after the Edit button and action are created, because setEditor switches both. It
    // leaves Edit disabled until an editor is set.
    setEditor(nullptr);
}

// nameInUse_ is set before fill because fill passes it to folder_.list. The in-use row is selected
// afterwards; an out-of-range index leaves no selection.
void BlankManager::setFolder(const QString& datapath, const QString& nameInUse) {
    folder_.setDatapath(datapath);
    nameInUse_ = nameInUse;
    fill();
    selectRow(folder_.inUse());
}

void BlankManager::setEditor(BlankEditor* editor) {
    editor_ = editor;
    editButton_->setEnabled(editor != nullptr);
    editAction_->setEnabled(editor != nullptr);
}

// Rebuilds the whole list from the folder's captions, which drops any selection; callers reselect
// a row afterwards.
void BlankManager::fill() {
    folder_.list(nameInUse_);
    list_->clear();
    list_->addItems(folder_.captions());
}

int BlankManager::selectedIndex() const {
    const QList<QListWidgetItem*> items = list_->selectedItems();
    // Single selection means there is at most one item. Returns -1 when nothing is selected.
    return items.isEmpty() ? -1 : list_->row(items.first());
}

void BlankManager::selectRow(int row) {
    // An index outside the list, such as a negative one, leaves the selection as it is.
    if (row < 0 || row >= list_->count())
        return;
    list_->setCurrentRow(row);
    list_->scrollToItem(list_->item(row));
}

void BlankManager::apply(int row) {
    // The guard also catches the -1 that applySelected passes when nothing is selected.
    if (row < 0 || row >= folder_.size())
        return;
    const QString name = folder_.nameAt(row);
    // A blank that cannot be read is not taken into use: the permit would keep showing the
    // old one while everything else named the new.
    auto probe = std::make_unique<RenderTable>();
    // The blank is read into a throwaway table; only the read's error is used.
    const BlankError error = readblank(folder_.pathOf(name), *probe).error;
    if (error != BlankError::none) {
        msgbox(this,
               error == BlankError::missing ? QStringLiteral("Файл не найден!")
                                            : QStringLiteral("Не удалось прочитать бланк!"),
               QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    }
    // The wait cursor spans setInUse and the emitted signal, whose directly connected receivers
    // run before emit returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    folder_.setInUse(row);
    // The delegate reads the in-use index at paint time, so repainting moves the check mark.
    list_->viewport()->update();
    nameInUse_ = name;
    emit blankInUseChanged(nameInUse_, folder_.pathOf(nameInUse_));
    QApplication::restoreOverrideCursor();
}

void BlankManager::applySelected() { apply(selectedIndex()); }

void BlankManager::copySelected() {
    const int row = selectedIndex();
    if (row < 0)
        return;
    const BlankFolder::Copied copied = folder_.copy(row);
    if (copied.outcome != BlankFolder::Outcome::done) {
        msgbox(this, QStringLiteral("Не удалось сделать копию!"), QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    }
    // Appends the folder's last caption as a new row, then selects the row index the folder
    // reports for the copy.
    list_->addItem(folder_.captions().back());
    selectRow(copied.index);
}

void BlankManager::renameSelected() {
    const int row = selectedIndex();
    if (row < 0)
        return;
    const QString old = folder_.nameAt(row);
    // Protection is checked before the name dialog opens, so a protected blank is never offered
    // for renaming.
    if (isprotected(folder_.datapath(), old)) {
        msgbox(this,
               QStringLiteral("Невозможно переименовать стандартный бланк.   \r\n"
                              "Но вы можете создать его копию и работать с ней.   "),
               QStringLiteral("Сообщение"), MsgIcon::Warning);
        return;
    }
    const QString name = renameDialog_->ask(old);
    // The keys come back to the list, whatever the desktop does with the focus.
    activateWindow();
    list_->setFocus();
    // An empty answer ends the command with nothing changed.
    if (name.isEmpty())
        return;
    // The old file's path is taken before renaming, so the editor can be checked for holding that
    // file.
    const QString oldPath = folder_.pathOf(old);
    if (folder_.rename(row, name) != BlankFolder::Outcome::done) {
        msgbox(this, QStringLiteral("Не удалось переименовать бланк!"), QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    }
    // Updates the row's text in place from the folder's caption after the rename; the row keeps
    // its position.
    list_->item(row)->setText(folder_.captions()[row]);
    // The new name is read back from the folder instead of being taken from the dialog's answer.
    const QString renamed = folder_.nameAt(row);
    // Otherwise the editor's next save would bring the old file back.
    if (editor_ && editor_->holds(oldPath))
        editor_->followRename(renamed, folder_.pathOf(renamed));
    // Both checks must hold: the row is the folder's in-use row and its old name matches the name
    // in use.
    if (row == folder_.inUse() && old == nameInUse_) {
        nameInUse_ = renamed;
        emit blankInUseRenamed(nameInUse_, folder_.pathOf(nameInUse_));
    }
    list_->viewport()->update();
}

void BlankManager::deleteSelected() {
    const int row = selectedIndex();
    if (row < 0)
        return;
    const QString name = folder_.nameAt(row);
    if (isprotected(folder_.datapath(), name)) {
        msgbox(this,
               QStringLiteral("Невозможно удалить стандартный бланк.   \r\n"
                              "Но вы можете создать его копию и работать с ней.   "),
               QStringLiteral("Сообщение"), MsgIcon::Warning);
        return;
    }
    // Only a visible editor holding the file blocks deletion; a hidden one does not.
    if (editor_ && editor_->isVisible() && editor_->holds(folder_.pathOf(name))) {
        msgbox(this,
               QStringLiteral("Бланк \"") + name +
                   QStringLiteral("\" открыт в редакторе.\r\nЗакройте редактор, чтобы удалить бланк."),
               QStringLiteral("Сообщение"), MsgIcon::Warning);
        return;
    }
    // The default answer is No, and any answer other than Yes cancels.
    if (msgbox(this, QStringLiteral("Удалить бланк \"") + name + QStringLiteral("\"?"),
               QStringLiteral("Подтверждение"), MsgIcon::Question, MsgButtons::YesNo,
               MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // The folder receives the name in use and reports the row to select next and whether the blank
    // in use was the one removed.
    const BlankFolder::Deleted deleted = folder_.remove(row, nameInUse_);
    if (deleted.outcome != BlankFolder::Outcome::done) {
        msgbox(this, QStringLiteral("Не удалось удалить бланк!"), QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    }
    // takeItem removes the row and returns it, and delete frees it, keeping the list row-aligned
    // with the folder.
    delete list_->takeItem(row);
    selectRow(deleted.select);
    if (deleted.inUseGone)
        apply(folder_.inUse());
    list_->viewport()->update();
}

void BlankManager::editSelected() {
    const int row = selectedIndex();
    if (!editor_ || row < 0)
        return;
    // Any outcome other than done or protectedBlank is reported as a missing file.
    switch (folder_.editable(row)) {
    case BlankFolder::Outcome::protectedBlank:
        msgbox(this,
               QStringLiteral("Невозможно редактировать стандартный бланк.   \r\n"
                              "Но вы можете создать его копию и работать с ней.   "),
               QStringLiteral("Сообщение"), MsgIcon::Warning);
        return;
    case BlankFolder::Outcome::done:
        break;
    default:
        msgbox(this, QStringLiteral("Файл не найден!"), QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    }
    const QString name = folder_.nameAt(row);
    // The manager stays when the editor keeps its unsaved changes or cannot read the blank.
    if (!editor_->openBlank(name, folder_.pathOf(name)))
        return;
    // The manager closes before the editor is brought forward.
    accept();
    editor_->activateWindow();
}

void BlankManager::refresh() {
    Flash::over(list_->viewport());
    // Rereads the folder and reselects the in-use row; the earlier selection is not kept.
    fill();
    selectRow(folder_.inUse());
}

void BlankManager::openFolder() { openfolder(folder_.datapath()); }

void BlankManager::menuAboutToShow() {
    // The selection-bound actions are enabled only while a row is selected.
    const bool any = selectedIndex() >= 0;
    for (QAction* a : itemActions_)
        a->setEnabled(any && (a != editAction_ || editor_ != nullptr));
}

void BlankManager::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    toolbar_->setGeometry(0, 0, w, kToolsHeight);
    folderButton_->move(w - folderButton_->width() - 4, 4);
    // The list panel's height leaves 98 px: 45 for the toolbar and 53 for the OK band. For
    // example, with h = 400 the panel runs from y 45 with height 302.
    listPanel_->setGeometry(0, kToolsHeight, w, h - 98);
    list_->setGeometry(listPanel_->rect().adjusted(4, 0, -4, 0));
    // For w = 640 and h = 400, the panel's bottom is 346, so OK sits at x 510, y 359, 100x28,
    // which leaves 13 px below it.
    okButton_->setGeometry(w - 130, listPanel_->geometry().bottom() + 1 + 12, 100, 28);
    grip_->place();
    // Repaints the rows for the new width.
    list_->viewport()->update();
}

void BlankManager::keyPressEvent(QKeyEvent* event) {
    // Enter pressed anywhere else in the dialog also applies the selected blank.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applySelected();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes
}

bool BlankManager::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the list applies, as a double click does.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applySelected();
            // Consuming the key stops it from also reaching keyPressEvent, so the blank is applied
            // only once.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zvq
