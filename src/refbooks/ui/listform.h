#pragma once

#include "refbooks/booktree.h"
#include "refbooks/ui/picker.h"

#include <QPointer>
#include <QSizeGrip>
#include <QWidget>

class QLabel;

namespace zvq {

struct Folders;
class BookTreeWidget;
class Tedit_form;

// The list's size grip `grip2`: white, three pairs of grey diagonal lines; dragging it
// resizes the list from its bottom-right corner.
class ListGrip : public QSizeGrip {
    Q_OBJECT
public:
    explicit ListGrip(QWidget* parent);
    QSize sizeHint() const override { return QSize(13, 13); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The drop-down window `listform` that serves every picker of its owner window: the
// caption of the book, the book's tree `tv`, a footer with the resize hint and the grip.
// It keeps the last book it loaded (`curbook`) and re-reads a book only for another
// book, for the editor, or after the editor saved it.
//
// The owner's activation (a click into the main window) hides the list unless the mouse
// is over the arrow button of the picker that opened it; that click then toggles the list.
class ListForm : public QWidget {
    Q_OBJECT
public:
    explicit ListForm(QWidget* owner);

    void setFolders(const Folders* folders) { folders_ = folders; }
    // The editor that `showlist` opens.
    void setEditor(Tedit_form* editor) { editor_ = editor; }

    // Reads book n into the tree; a level error in the file is shown after the nodes
    // before it have been loaded.
    void loadbook(int n);
    // The picker's arrow button, double click, Up or Down: toggles the list below (or
    // above) the picker; with Ctrl held the editor opens instead.
    void expand(tmycombo* picker);
    // The picker's "..." button: the book is read again and opened in the editor.
    void showlist(tmycombo* picker);

    int curbook() const { return curbook_; }
    tmycombo* curpicker() const { return curpicker_; }
    const BookTree& book() const { return book_; }

    // Sizes the list within its limits: 160 x 100 up to half the screen.
    void setListSize(QSize size);

signals:
    // The list's size changed; the owner keeps it as "tvw"/"tvh".
    void sizeChanged(QSize size);
    // A node was chosen into the picker.
    void chosen(zvq::tmycombo* picker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool tvKeyDown(QKeyEvent* event);
    void tvClick(QPoint pos);
    void tvDblClick();
    void choose(int index);
    void backToPicker();
    QSize screenSize() const;

    QWidget* owner_;
    const Folders* folders_ = nullptr;
    Tedit_form* editor_ = nullptr;

    BookTree book_;
    int curbook_ = -1;
    QPointer<tmycombo> curpicker_;
    QPointer<QWidget> opener_; // the left button panel of the picker that opened the list
    bool toggled_ = false;     // an expand or collapse happened since the last click

    QLabel* tvlab_ = nullptr;
    BookTreeWidget* tv_ = nullptr;
    ListGrip* grip2_ = nullptr;
};

} // namespace zvq
