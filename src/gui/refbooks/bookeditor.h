#pragma once

#include "core/refbooks/booktree.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QMenu;
class QPushButton;
class QSizeGrip;
class QToolButton;
class QTreeWidgetItem;

namespace zvq {

class BookStore;
class BookTreeWidget;

// The reference book editor: a modal dialog that edits one book as a tree (add, rename,
// delete, move by drag and drop, sort) on a copy, and saves the book through the book
// store on request, so every picker offers the saved book at once.
class BookEditor : public QDialog {
    Q_OBJECT
public:
    BookEditor(BookStore* store, QWidget* owner);

    // The settings folder, which holds the editor's copy "tvtmp".
    void setSettingsFolder(const QString& optspath) { optspath_ = optspath; }

    // Opens book n as the store holds it with `value`, the picker's text, selected when
    // a node begins with it, or added in front of all others, and runs modally.
    void edit(int n, const QString& value);
    // The steps of edit() before the dialog is shown.
    void openBook(int n, const QString& value);

    const BookTree& book() const { return book_; }

    // Edits not yet saved.
    bool isModified() const { return modified_; }

    // Esc, "Отмена" and the close box: with edits not yet saved, the question whether to
    // save them first (Yes saves and closes, No closes, Cancel stays).
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addNode();
    void renameNode();
    void deleteNode();
    void sortNodes();
    void saveAndStay();
    void saveAndClose();
    bool editorKey(QKeyEvent* event);
    void nodeRenamed(QTreeWidgetItem* item);
    void nodeDropped(int target);
    void showMenu(QPoint pos);

    bool editing() const;
    bool writeBook();
    // Shows book_ again after a change of its structure, keeping open groups open.
    void showTree(int select, QSet<quint32> expanded);

    BookStore* store_;
    QString optspath_;
    BookTree book_;
    int bookNumber_ = -1;
    bool rebuilding_ = false;
    bool modified_ = false;

    QWidget* toolbar_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* renameButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QWidget* treePanel_ = nullptr;
    QLabel* caption_ = nullptr;
    BookTreeWidget* tree_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveCloseButton_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* renameAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
};

} // namespace zvq
