#pragma once

#include "refbooks/booktree.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QMenu;
class QPushButton;
class QSizeGrip;
class QToolButton;
class QTreeWidgetItem;

namespace zvq {

struct Folders;
class BookTreeWidget;

// The reference book editor: a modal dialog that edits one book as a tree (add, rename,
// delete, move by drag and drop, sort) on a copy, and writes the book file on request.
class Tedit_form : public QDialog {
    Q_OBJECT
public:
    explicit Tedit_form(QWidget* owner);

    // Where the books are, and the settings folder that holds the copy "tvtmp".
    void setFolders(const Folders* folders) { folders_ = folders; }

    // Opens book n (its tree as the drop-down list holds it) with `value`, the picker's
    // text, selected when a node begins with it, or added in front of all others. Runs
    // modally; true when the book was saved, so the list must read it again.
    bool editlist(int n, const BookTree& tree, const QString& value);
    // The steps of editlist before the dialog is shown.
    void openBook(int n, const BookTree& tree, const QString& value);

    const BookTree& book() const { return tree_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sbaddClick();
    void sbeditClick();
    void sbdelClick();
    void babcClick();
    void btsaveClick();
    void bsaveClick();
    bool FormKeyDown(QKeyEvent* event);
    void tvlistEdited(QTreeWidgetItem* item);
    void tvlistEndDrag(int target);
    void lpopPopup(QPoint pos);

    bool editing() const;
    bool writeBook();
    void flash();
    // Shows tree_ again after a change of its structure, keeping open groups open.
    void showTree(int select, QSet<quint32> expanded);

    const Folders* folders_ = nullptr;
    BookTree tree_;
    int curbook_ = -1;
    bool saved_ = false;
    bool rebuilding_ = false;

    QWidget* ptool_ = nullptr;
    QToolButton* sbadd_ = nullptr;
    QToolButton* sbedit_ = nullptr;
    QToolButton* sbdel_ = nullptr;
    QToolButton* babc_ = nullptr;
    QToolButton* btsave_ = nullptr;
    QWidget* ptree_ = nullptr;
    QLabel* lcap_ = nullptr;
    BookTreeWidget* tvlist_ = nullptr;
    QPushButton* bcanc_ = nullptr;
    QPushButton* bsave_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    QMenu* lpop_ = nullptr;
    QAction* lpopRename_ = nullptr;
    QAction* lpopDelete_ = nullptr;
};

} // namespace zvq
