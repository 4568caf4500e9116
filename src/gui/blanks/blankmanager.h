#pragma once

#include "core/blanks/blankfolder.h"

#include <QDialog>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace zvq {

class BlankEditor;
class Grip;
class RenameDialog;

// The blank manager: the blanks of the working folder with the one in use marked, and the
// commands that apply, copy, rename, delete, edit them. Shown modally; it keeps its list
// between showings and reads the folder again only when asked (F5) or when a folder is set.
class BlankManager : public QDialog {
    Q_OBJECT
public:
    explicit BlankManager(QWidget* parent = nullptr);

    // The working folder and the blank in use; the list is read again.
    void setFolder(const QString& datapath, const QString& nameInUse);
    const QString& nameInUse() const { return nameInUse_; }
    // The editor Edit opens blanks in (without one Edit stays disabled). A blank open in it
    // is not deleted, and renaming it moves the editor along.
    void setEditor(BlankEditor* editor);

    const BlankFolder& folder() const { return folder_; }
    QListWidget* list() const { return list_; }
    RenameDialog* renameDialog() const { return renameDialog_; }

    // The commands, as the toolbar, the menu and the keys run them on the selected blank.
    void applySelected();
    void copySelected();
    void renameSelected();
    void deleteSelected();
    void editSelected();
    void refresh();
    void openFolder();

signals:
    // Another blank is in use (applied, or the one in use deleted): the permit is rendered
    // with it and the name is kept in the settings.
    void blankInUseChanged(const QString& name, const QString& path);
    // The blank in use has a new name; its content is the same.
    void blankInUseRenamed(const QString& name, const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    int selectedIndex() const;
    void selectRow(int row);
    void apply(int row);
    void menuAboutToShow();

    BlankFolder folder_;
    QString nameInUse_;
    BlankEditor* editor_ = nullptr;

    QWidget* toolbar_ = nullptr;
    QToolButton* editButton_ = nullptr;
    QToolButton* folderButton_ = nullptr;
    QWidget* listPanel_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* okButton_ = nullptr;
    Grip* grip_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* editAction_ = nullptr;
    QList<QAction*> itemActions_;
    RenameDialog* renameDialog_ = nullptr;
};

} // namespace zvq
