/*
 * Implements the drop-down list window that pickers share. The constructor stacks a header bar
 * with the book's caption, the tree and a footer hint, and wires the tree's and the store's
 * signals. toggleFor() places the window under or above the picker, reads the picker's book only
 * when the tree shows another one, and selects the node matching the picker's text. A release,
 * Enter or double click then either opens or closes a group or chooses a leaf through choose(),
 * which writes the text into the picker and gives it back the focus. toggled_ carries a group's
 * opening from the tree's signals to the following release, so that release does not also choose;
 * holdClicksAt() filters the whole application for a moment so eventFilter() can swallow the rest
 * of a double click.
 */
#include "gui/refbooks/booklist.h"

#include "core/workspace/settings.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/screen.h"
#include "gui/kit/waitcursor.h"
#include "core/refbooks/bookstore.h"
#include "core/refbooks/keyboardlayout.h"
#include "gui/refbooks/bookeditor.h"
#include "gui/refbooks/booktreewidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

namespace zvq {
namespace {

// Each Shift+arrow changes one dimension by this many pixels; setListSize() clamps the result, so
// repeated presses stop at the limits.
constexpr int kResizeStep = 32;
const QColor kGrey(128, 128, 128);

// A 22 px boxed strip in the base colour with a light grey frame, used for both the header and the
// footer.
QFrame* bar(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFixedHeight(22);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, QColor(160, 160, 160));
    f->setPalette(pal);
    return f;
}

// Puts one grey label into the bar with 2 px side margins; the layout is installed on the bar
// itself, so each bar gets one label.
QLabel* barLabel(QFrame* bar, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, bar);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kGrey);
    l->setPalette(pal);
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(2, 0, 2, 0);
    lay->addWidget(l);
    return l;
}

// The list's size grip `grip2`: white, three pairs of grey diagonal lines; dragging it
// resizes the list from its bottom-right corner.
class ListGrip : public QSizeGrip {
public:
    explicit ListGrip(QWidget* parent) : QSizeGrip(parent) {
        setObjectName(QStringLiteral("grip2"));
        setFixedSize(13, 13);
    }
    QSize sizeHint() const override { return QSize(13, 13); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Each pair draws a grey line and a lighter one a pixel nearer the corner, each running from the
// right edge down to the bottom edge: pair 1 gives d = 4 and 3, pair 3 gives d = 12 and 11, so on
// the 13 x 13 grip the lines sit 3 to 12 px from the corner.
void ListGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int w = width();
    const int h = height();
    for (int pair = 1; pair <= 3; ++pair) {
        for (int line = 0; line < 2; ++line) {
            const int d = pair * 4 - line;
            p.setPen(line == 0 ? kGrey : QColor(192, 192, 192));
            p.drawLine(w - 1, h - 1 - d, w - 1 - d, h - 1);
        }
    }
}

} // namespace

// A frameless tool window kept above others, so it can hang over the owner's fields without a
// title bar.
BookList::BookList(BookStore* store, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), owner_(owner),
      store_(store) {
    setObjectName(QStringLiteral("listform"));

    auto* head = bar(this, "phead");
    QFont bold = msSansSerif(13);
    bold.setBold(true);
    caption_ = barLabel(head, QStringLiteral("Список: "), bold);
    caption_->setObjectName(QStringLiteral("tvlab"));

    tree_ = new BookTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tv"));
    tree_->setIndentation(25);
    tree_->setExpandsOnDoubleClick(false);
    // Both are filtered because keys arrive at the tree while mouse presses arrive at its
    // viewport.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);

    auto* foot = bar(this, "pfoot");
    QFont arial;
    arial.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    arial.setPixelSize(11);
    barLabel(foot, QStringLiteral(" Менять размер: Shift+стрелки"), arial);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(head);
    lay->addWidget(tree_, 1);
    lay->addWidget(foot);

    grip_ = new ListGrip(this);

    setMinimumSize(Settings::kListMinimum);
    // This limit is taken for the list's current screen; toggleFor() takes it again for the
    // picker's screen before each showing.
    setMaximumSize(clampListSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), screenSizeOf(this)));
    resize(283, 237);

    // Any opening or closing, by mouse or keyboard, sets toggled_; treeReleased() consumes it.
    connect(tree_, &QTreeWidget::itemExpanded, this, [this] { toggled_ = true; });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this] { toggled_ = true; });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { treeDoubleClicked(); });
    connect(tree_, &BookTreeWidget::released, this, [this](QPoint pos) { treeReleased(pos); });
    // A saved book is read again the next time the list shows it.
    connect(store_, &BookStore::bookChanged, this, [this](int n) {
        if (n == currentBook_)
            currentBook_ = -1;
    });

    // The owner's activation reaches eventFilter(), which hides the list.
    if (owner_)
        owner_->installEventFilter(this);
}

void BookList::setListSize(QSize size) {
    resize(clampListSize(size, screenSizeOf(this)));
}

void BookList::resizeEvent(QResizeEvent*) {
    // The grip stays 1 px inside the bottom-right corner and above the footer, which the layout
    // would otherwise paint over.
    grip_->move(width() - grip_->width() - 1, height() - grip_->height() - 1);
    grip_->raise();
    emit sizeChanged(size());
}

// The tree is emptied and events processed first, so the empty list is painted before a possibly
// slow read under the wait cursor. The error is copied out of the store's result, the tree is
// filled even when it is set, and the cursor is released before the message box appears.
void BookList::loadBook(int n) {
    tree_->clear();
    QCoreApplication::processEvents();
    WaitCursor wait;
    const BookLoad& load = store_->reread(n);
    book_ = load.tree;
    const QString error = load.error;
    tree_->setBook(book_);
    currentBook_ = n;
    caption_->setText(listCaption(n));
    wait.release();
    if (!error.isEmpty())
        msgbox(owner_, error, QStringLiteral("Ошибка"), MsgIcon::Error);
}

void BookList::toggleFor(Picker* picker) {
    if (isVisible()) {
        hide();
        return;
    }
    // Ctrl held while opening goes to the editor and leaves the list hidden.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        openEditor(picker);
        return;
    }
    opener_ = picker->leftPanel();

    const QRect screen = picker->screen()->geometry();
    // The picker may be on another screen than the list was, so the size limit is taken from the
    // picker's screen.
    setMaximumSize(clampListSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), screen.size()));
    const QRect r(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    const int below = r.y() + r.height();
    int h = height();
    int top = below;
    // Worked case: a screen 0..380 high, the picker at y = 150, 22 high, list 237 high: below =
    // 172, and 409 >= 380 does not fit, so top = -87; that is off the screen, so top = 0 and the
    // height shrinks to 150, ending at the picker's top.
    if (h + below >= screen.y() + screen.height()) {
        top = r.y() - h;
        if (top < screen.y()) {
            top = screen.y();
            h = r.y() - screen.y();
        }
    }
    move(r.x(), top);
    if (h != height())
        resize(width(), h);

    // The book is read only when the tree shows another one, or after bookChanged set currentBook_
    // to -1.
    if (picker->book() != currentBook_)
        loadBook(picker->book());

    show();
    raise();
    activateWindow();
    // The tree takes the focus so keys reach treeKeyPressed() through the filter.
    tree_->setFocus();

    // As typed first, so the picker's punctuation ("0.4", "Прекрасная\", В2") finds its own
    // node; read through the Latin layout only when nothing begins with it.
    int found = findnode(book_, picker->value());
    if (found < 0)
        found = findnode(book_, latintocyr(picker->value()));
    if (found >= 0) {
        tree_->selectIndex(found);
        toggled_ = false; // opening the found node's group was not the user's click
    }
    // choose() and backToPicker() act on this picker; it is a QPointer, so a picker destroyed
    // meanwhile reads as null.
    currentPicker_ = picker;
}

// The book is always read again here, so the editor starts from the file's contents; without an
// editor set, only the read happens.
void BookList::openEditor(Picker* picker) {
    hide();
    loadBook(picker->book());
    if (editor_)
        editor_->edit(currentBook_, picker->value());
}

bool BookList::eventFilter(QObject* watched, QEvent* event) {
    // Tested first because during a hold this filter sees every object's events; returning true
    // drops the event.
    if (isHeldClick(event))
        return true;
    if (watched == tree_ && event->type() == QEvent::KeyPress)
        return treeKeyPressed(static_cast<QKeyEvent*>(event));
    // Whether a click opened or closed a group is a matter of that click alone: a group
    // opened with the keyboard, here or in another picker's list, never eats the next one.
    if (watched == tree_->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                         event->type() == QEvent::MouseButtonDblClick))
        toggled_ = false;
    // Hiding on a click over the opener would make that very click, reaching the arrow button with
    // the list hidden, show it again at once.
    if (watched == owner_ && event->type() == QEvent::WindowActivate && isVisible()) {
        const bool overOpener =
            opener_ && opener_->rect().contains(opener_->mapFromGlobal(QCursor::pos()));
        if (!overOpener)
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

// Returning true consumes the key; false leaves it to the tree, so plain arrows still move the
// selection and other Shift keys still reach the tree.
bool BookList::treeKeyPressed(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() & Qt::ShiftModifier) {
        QSize s = size();
        switch (key) {
        case Qt::Key_Left:
            s.rwidth() -= kResizeStep;
            break;
        case Qt::Key_Right:
            s.rwidth() += kResizeStep;
            break;
        case Qt::Key_Up:
            s.rheight() -= kResizeStep;
            break;
        case Qt::Key_Down:
            s.rheight() += kResizeStep;
            break;
        default:
            return false;
        }
        setListSize(s);
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int i = tree_->selectedIndex();
        // Enter with nothing selected is consumed without any effect.
        if (i < 0)
            return true;
        QTreeWidgetItem* item = tree_->itemAtIndex(i);
        if (item->childCount() > 0)
            item->setExpanded(!item->isExpanded());
        else
            choose(i);
        return true;
    }
    // Escape leaves the picker's value as it was and only gives the focus back.
    case Qt::Key_Escape:
        hide();
        backToPicker();
        return true;
    default:
        return false;
    }
}

void BookList::treeReleased(QPoint pos) {
    // Opening or closing a group with the mouse (its plus sign, a double click) must not
    // choose the entry that happens to be selected.
    if (toggled_) {
        toggled_ = false;
        return;
    }
    // A release over empty space chooses nothing.
    if (!tree_->itemAt(pos))
        return;
    const int i = tree_->selectedIndex();
    // Only leaves are chosen; a click on a group just selects it. The hold starts before choose()
    // hides the list.
    if (i >= 0 && !book_.hasChildren(i)) {
        holdClicksAt(tree_->viewport()->mapToGlobal(pos));
        choose(i);
    }
}

void BookList::holdClicksAt(QPoint at) {
    // The list hides on the click's release; had the user meant a double click, its second
    // press would land in the field under the list and open that field's list.
    heldAt_ = at;
    heldSince_.start();
    // Removed after one double-click interval; isHeldClick() checks the time as well, so an event
    // arriving after the interval passes through.
    qApp->installEventFilter(this);
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this,
                       [this] { qApp->removeEventFilter(this); });
}

// Worked case: a hold at (100, 200) and a press at (102, 203) within the interval give a Manhattan
// length of 5, swallowed whenever the platform's double-click distance is at least 5.
bool BookList::isHeldClick(QEvent* event) const {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    // heldSince_ stays invalid until the first hold, so before any choice nothing is swallowed.
    if (!heldSince_.isValid() ||
        heldSince_.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return (at - heldAt_).manhattanLength() <=
           QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

// The tree's own double-click expansion is off, so the group is toggled here; toggled_ is cleared
// afterwards so the toggle just made does not count against a later release.
void BookList::treeDoubleClicked() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item && item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
    toggled_ = false;
}

void BookList::choose(int index) {
    hide();
    // The list is hidden even when the picker is gone.
    if (!currentPicker_)
        return;
    currentPicker_->setValue(book_.text(index));
    backToPicker();
    emit chosen(currentPicker_);
}

void BookList::backToPicker() {
    if (!currentPicker_)
        return;
    currentPicker_->window()->activateWindow();
    currentPicker_->textBox()->setFocus();
    // The caret goes to the end of the picker's text without selecting it.
    currentPicker_->textBox()->end(false);
}

} // namespace zvq
