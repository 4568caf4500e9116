#pragma once

#include "core/refbooks/booktree.h"
#include "gui/refbooks/picker.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace zvq {

class BookEditor;
class BookStore;
class BookTreeWidget;

// The drop-down window `listform` that serves every picker of its owner window: the
// caption of the book, the book's tree `tv`, a footer with the resize hint and the grip
// `grip2`. It keeps the last book it showed and reads a book from its file again only to
// show another book, for the editor, or after the book was saved.
//
// The owner's activation (a click into the main window) hides the list unless the mouse
// is over the arrow button of the picker that opened it; that click then toggles the list.
// A click on an entry chooses it and hides the list; the rest of a double click made there
// is swallowed instead of reaching whatever lies under the list.
class BookList : public QWidget {
    Q_OBJECT
public:
    BookList(BookStore* store, QWidget* owner);

    // The editor that openEditor() opens.
    void setEditor(BookEditor* editor) { editor_ = editor; }

    // Reads book n from its file into the tree; a level error in the file is shown after
    // the nodes before it have been loaded.
    void loadBook(int n);
    // The picker's arrow button, double click, Up or Down: shows the list below (or above)
    // the picker, or hides it when it is shown; with Ctrl held the editor opens instead.
    void toggleFor(Picker* picker);
    // The picker's "..." button: the book is read again and opened in the editor.
    void openEditor(Picker* picker);

    // The book the tree shows, -1 when it must be read again before it is shown.
    int currentBook() const { return currentBook_; }
    // The picker that opened the list last.
    Picker* currentPicker() const { return currentPicker_; }
    const BookTree& book() const { return book_; }

    // Sizes the list within its limits: 160 x 100 up to half the screen.
    void setListSize(QSize size);

signals:
    // The list's size changed; the owner keeps it as "tvw"/"tvh".
    void sizeChanged(QSize size);
    // A node was chosen into the picker.
    void chosen(zvq::Picker* picker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool treeKeyPressed(QKeyEvent* event);
    void treeReleased(QPoint pos);
    // Swallows, for a double click's time, the mouse buttons pressed where an entry was
    // just chosen by a click (`at`, global).
    void holdClicksAt(QPoint at);
    bool isHeldClick(QEvent* event) const;
    void treeDoubleClicked();
    void choose(int index);
    void backToPicker();

    QWidget* owner_;
    BookStore* store_;
    BookEditor* editor_ = nullptr;

    BookTree book_; // what the tree shows
    int currentBook_ = -1;
    QPointer<Picker> currentPicker_;
    QPointer<QWidget> opener_; // the left button panel of the picker that opened the list
    bool toggled_ = false;     // the click under way opened or closed a group
    QPoint heldAt_;            // where an entry was chosen by the click whose rest is held
    QElapsedTimer heldSince_;

    QLabel* caption_ = nullptr;
    BookTreeWidget* tree_ = nullptr;
    QWidget* grip_ = nullptr;
};

} // namespace zvq
