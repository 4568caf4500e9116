/*
 * A frameless tool window drops a reference book's tree below or above whichever picker asked for
 * it and writes the chosen leaf back into that picker. expand places the window, reads the book
 * only when it differs from curbook_, and selects the node matching the picker's text. Mouse
 * release, Enter or Escape then finish the choice. showlist passes the freshly read book to the
 * editor instead and clears curbook_ after a save. toggled_ is shared between the tree's expand
 * and collapse signals and tvClick, so a click that opened a group does not also choose an entry.
 */
#include "refbooks/ui/listform.h"

#include "workspace/folders.h"
#include "workspace/settings.h"
#include "widgets/msgbox.h"
#include "refbooks/bookfile.h"
#include "refbooks/keyboardlayout.h"
#include "refbooks/ui/booktreewidget.h"
#include "refbooks/ui/editform.h"
#include "refbooks/ui/picker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace zvq {
namespace {

// Each Shift+arrow changes the width or height by this many pixels; setListSize then clamps the
// result, so 283 x 237 with Shift+Left becomes 251 x 237.
constexpr int kResizeStep = 32;
const QColor kGrey(128, 128, 128);

// A strip 22 pixels high with a plain box frame, filled with the palette's base colour and drawn
// in light grey.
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

// The bar gets a horizontal layout holding only this grey label, with 2-pixel margins left and
// right.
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

} // namespace

ListGrip::ListGrip(QWidget* parent) : QSizeGrip(parent) {
    setObjectName(QStringLiteral("grip2"));
    setFixedSize(13, 13);
}

// Each line runs from the right edge at height h-1-d to the bottom edge at w-1-d. Pair 1 draws d=4
// in grey and d=3 in light grey; pair 3 draws d=12 and d=11.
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

ListForm::ListForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), owner_(owner) {
    setObjectName(QStringLiteral("listform"));

    auto* head = bar(this, "phead");
    QFont bold = msSansSerif(13);
    bold.setBold(true);
    tvlab_ = barLabel(head, QStringLiteral("Список: "), bold);
    tvlab_->setObjectName(QStringLiteral("tvlab"));

    tv_ = new BookTreeWidget(this);
    tv_->setObjectName(QStringLiteral("tv"));
    tv_->setIndentation(25);
    tv_->setExpandsOnDoubleClick(false);
    // Key presses reach tvKeyDown first; a true result keeps them from the tree.
    tv_->installEventFilter(this);

    auto* foot = bar(this, "pfoot");
    QFont arial;
    arial.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    arial.setPixelSize(11);
    barLabel(foot, QStringLiteral(" Менять размер: Shift+стрелки"), arial);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(head);
    lay->addWidget(tv_, 1);
    lay->addWidget(foot);

    // The grip is outside the layout; resizeEvent places it in the corner.
    grip2_ = new ListGrip(this);

    setMinimumSize(Settings::kListMinimum);
    // This limit uses the window's own screen; expand sets it again for the picker's screen.
    setMaximumSize(clampListSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), screenSize()));
    resize(283, 237);

    // An expand or collapse marks the next mouse release as not being a choice.
    connect(tv_, &QTreeWidget::itemExpanded, this, [this] { toggled_ = true; });
    connect(tv_, &QTreeWidget::itemCollapsed, this, [this] { toggled_ = true; });
    connect(tv_, &QTreeWidget::itemDoubleClicked, this, [this] { tvDblClick(); });
    connect(tv_, &BookTreeWidget::released, this, [this](QPoint pos) { tvClick(pos); });

    // The owner's activation is watched so that a click elsewhere hides the list.
    if (owner_)
        owner_->installEventFilter(this);
}

// Falls back to the primary screen, then to 1024 x 768 when no screen is known.
QSize ListForm::screenSize() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

void ListForm::setListSize(QSize size) {
    resize(clampListSize(size, screenSize()));
}

void ListForm::resizeEvent(QResizeEvent*) {
    // The grip sits 1 pixel inside the bottom-right corner and is raised above the tree.
    grip2_->move(width() - grip2_->width() - 1, height() - grip2_->height() - 1);
    grip2_->raise();
    emit sizeChanged(size());
}

void ListForm::loadbook(int n) {
    tv_->clear();
    // The cleared tree is repainted before a possibly long read under the wait cursor.
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without folders the book is empty and there is no error to show.
    BookLoad load = folders_ ? zvq::loadBook(bookPath(folders_->datapath, n)) : BookLoad{};
    book_ = std::move(load.tree);
    tv_->setBook(book_);
    curbook_ = n;
    tvlab_->setText(listCaption(n));
    QApplication::restoreOverrideCursor();
    // The error appears only after the cursor is restored and the nodes read before it are shown.
    if (!load.error.isEmpty())
        msgbox(owner_, load.error, QStringLiteral("Ошибка"), MsgIcon::Error);
}

void ListForm::expand(tmycombo* picker) {
    if (isVisible()) {
        hide();
        return;
    }
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        showlist(picker);
        return;
    }
    opener_ = picker->leftPanel();

    const QRect screen = picker->screen()->geometry();
    setMaximumSize(clampListSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), screen.size()));
    const QRect r(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    const int below = r.y() + r.height();
    int h = height();
    int top = below;
    // Example: on a 768-pixel screen, a picker at y=700 and 24 high gives below=724; 237+724 ≥
    // 768, so top=463. If even that is above the screen, the list starts at the screen top and is
    // shortened to reach the picker.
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

    // A book already loaded is not read again.
    if (picker->Tag() != curbook_)
        loadbook(picker->Tag());

    show();
    raise();
    activateWindow();
    tv_->setFocus();

    // Latin letters in the picker's text are read as Cyrillic before searching.
    const int found = findnode(book_, latintocyr(picker->Value()));
    if (found >= 0) {
        tv_->selectIndex(found);
        toggled_ = false; // opening the found node's group was not the user's click
    }
    // curpicker_ is a QPointer and becomes null if the picker is destroyed.
    curpicker_ = picker;
}

void ListForm::showlist(tmycombo* picker) {
    hide();
    loadbook(picker->Tag());
    if (editor_ && editor_->editlist(curbook_, book_, picker->Value()))
        curbook_ = -1; // the book was saved: the next opening reads it again
}

bool ListForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tv_ && event->type() == QEvent::KeyPress)
        return tvKeyDown(static_cast<QKeyEvent*>(event));
    // While the mouse is over the opener's panel the list stays, and the arrow's own click then
    // calls expand, which hides it.
    if (watched == owner_ && event->type() == QEvent::WindowActivate && isVisible()) {
        const bool overOpener =
            opener_ && opener_->rect().contains(opener_->mapFromGlobal(QCursor::pos()));
        if (!overOpener)
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

bool ListForm::tvKeyDown(QKeyEvent* event) {
    const int key = event->key();
    // Shifted keys other than the arrows return false and go on to the tree.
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
        // With nothing selected, Enter is consumed and nothing happens; a group toggles open or
        // closed, and a leaf is chosen.
        const int i = tv_->selectedIndex();
        if (i < 0)
            return true;
        QTreeWidgetItem* item = tv_->itemAtIndex(i);
        if (item->childCount() > 0)
            item->setExpanded(!item->isExpanded());
        else
            choose(i);
        return true;
    }
    case Qt::Key_Escape:
        hide();
        backToPicker();
        return true;
    default:
        return false;
    }
}

void ListForm::tvClick(QPoint pos) {
    // Opening or closing a group with the mouse (its plus sign, a double click) must not
    // choose the entry that happens to be selected.
    if (toggled_) {
        toggled_ = false;
        return;
    }
    // A release over empty space chooses nothing.
    if (!tv_->itemAt(pos))
        return;
    const int i = tv_->selectedIndex();
    // Only leaves can be chosen; groups are opened, not picked.
    if (i >= 0 && !book_.hasChildren(i))
        choose(i);
}

void ListForm::tvDblClick() {
    QTreeWidgetItem* item = tv_->currentItem();
    if (item && item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
    // The toggle above sets toggled_ through the expand signal, so it is cleared here.
    toggled_ = false;
}

void ListForm::choose(int index) {
    // The list hides even when the picker no longer exists.
    hide();
    if (!curpicker_)
        return;
    // The value is set before focus returns and before chosen is emitted, so listeners see the new
    // text.
    curpicker_->setValue(book_.text(index));
    backToPicker();
    emit chosen(curpicker_);
}

void ListForm::backToPicker() {
    if (!curpicker_)
        return;
    curpicker_->window()->activateWindow();
    curpicker_->textBox()->setFocus();
    // The cursor moves to the end of the text without selecting it.
    curpicker_->textBox()->end(false);
}

} // namespace zvq
