#pragma once

#include "core/blanks/blankdocument.h"

#include <QWidget>

class QAction;
class QMenu;
class QScrollArea;
class QToolButton;

namespace zvq {

class BlankCanvas;
class EditorStatusBar;
class FontDialog;
class GroupPanel;
class TemplateList;
class InPlaceEditor;

// The blank editor: both pages of a blank on one sheet, its elements selected, moved,
// resized, typed into and restyled, saved back to the blank's file. Not modal; it stays
// on top of the program's windows.
class BlankEditor : public QWidget {
    Q_OBJECT
public:
    explicit BlankEditor(QWidget* parent = nullptr);
    ~BlankEditor() override;

    // Opens a blank as the manager's Edit does, the view at the top. Unsaved changes of the
    // blank held so far are first saved or given up as the user answers; returns false when
    // the user keeps them (Cancel) or the blank cannot be read: then nothing changed.
    bool openBlank(const QString& name, const QString& path);
    // Whether the blank at `path` is the one the editor holds.
    bool holds(const QString& path) const;
    // The blank held was renamed: the editor goes on under the new name.
    void followRename(const QString& name, const QString& path);

    BlankDocument& document() { return doc_; }
    BlankCanvas* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    FontDialog* fontDialog() const { return fonts_; }
    QWidget* templateList() const;
    GroupPanel* groupPanel() const;
    // The text of the status bar's coordinates panel.
    QString coordsText() const;

    // The commands of the toolbar and the menu.
    void newElement();
    void cloneSelected();
    void deleteSelected();
    void toggleBlack();
    void toggleTemplate();
    void chooseFont();
    void bringToFront();
    void sendToBack();
    void goBehind();
    void save();
    void revert();
    void undo();
    void redo();
    void arrangeWindows();
    // Opens the template list for the selected template.
    void openTemplateList();
    void closeTemplateList();

signals:
    // A blank was written to `path`: the permit shows it again when it is the one in use.
    void saved(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildMenu();
    // Unsaved changes saved, given up, or kept (false) as the user answers.
    bool settleChanges();
    void updateStates();
    void afterChange();
    bool handleKey(QKeyEvent* event);
    void groupKey(QKeyEvent* event);
    void dropGroup();
    void cloneGroup();
    void deleteGroup();
    void chooseGroupFont();
    void startTyping(int id);
    // A press on a white text element: typing goes on where it was pressed.
    void typeAt(int id, QPoint sheet);
    // Mouse events over the in-place editor: the zones that move and resize the element
    // belong to the sheet, the rest to the text.
    bool inplaceMouse(QMouseEvent* event);
    void chooseTemplate(const QString& name);
    void refuseFull();
    void repaintSelected(const QRect& before);

    BlankDocument doc_;
    QWidget* toolbar_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    // The toolbar's commands that change the blank: off for a blank opened read-only.
    QList<QToolButton*> changeButtons_;
    QScrollArea* scrollArea_ = nullptr;
    BlankCanvas* canvas_ = nullptr;
    InPlaceEditor* inplace_ = nullptr;
    EditorStatusBar* statusBar_ = nullptr;
    TemplateList* templateList_ = nullptr;
    QMenu* elementMenu_ = nullptr;
    QAction* frontAction_ = nullptr;
    QAction* backAction_ = nullptr;
    QAction* behindAction_ = nullptr;
    QAction* blackAction_ = nullptr;
    QAction* fontAction_ = nullptr;
    QAction* templateAction_ = nullptr;
    QAction* newElementAction_ = nullptr;
    QAction* cloneAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    // A press in the in-place editor's move or resize zone goes on to the sheet until the
    // button is released.
    bool forwardingMouse_ = false;
    QPoint popupAt_;
    FontDialog* fonts_ = nullptr;
};

} // namespace zvq
