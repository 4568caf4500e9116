#pragma once

#include "core/blanks/blankdocument.h"

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QScrollArea;
class QToolButton;

namespace zvq {

class BlankCanvas;
class FontDialog;
class GroupPanel;
class InPlaceEditor;

// The blank editor: both pages of a blank on one sheet, its elements selected, moved,
// resized, typed into and restyled, saved back to the blank's file. Not modal; it stays
// on top of the program's windows.
class BlankEditor : public QWidget {
    Q_OBJECT
public:
    explicit BlankEditor(QWidget* parent = nullptr);
    ~BlankEditor() override;

    // Opens a blank as the manager's Edit does: everything the editor held is replaced
    // without a question, the view goes to the top.
    void openBlank(const QString& name, const QString& path);

    BlankDocument& document() { return doc_; }
    BlankCanvas* canvas() const { return canvas_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    FontDialog* fontDialog() const { return fonts_; }
    QWidget* templateList() const { return templateList_; }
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
    void buildTemplateList();
    void showcoords();
    void updateStates();
    void afterChange();
    bool handleKey(QKeyEvent* event);
    void groupKey(QKeyEvent* event);
    void dropGroup();
    void cloneGroup();
    void deleteGroup();
    void chooseGroupFont();
    void startTyping(int id);
    void chooseTemplate();
    void refuseFull();
    void repaintSelected(const QRect& before);

    BlankDocument doc_;
    QWidget* toolbar_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    BlankCanvas* canvas_ = nullptr;
    InPlaceEditor* inplace_ = nullptr;
    QWidget* statusBar_ = nullptr;
    QWidget* modifiedMark_ = nullptr;
    QLabel* coordsPanel_ = nullptr;
    QLabel* keysPanel_ = nullptr;
    QWidget* templateList_ = nullptr;
    QListWidget* templateNames_ = nullptr;
    QLabel* templateHelpLabel_ = nullptr;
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
    QPoint popupAt_;
    FontDialog* fonts_ = nullptr;
};

} // namespace zvq
