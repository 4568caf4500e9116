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
    QScrollArea* scrollArea() const { return fsb_; }
    FontDialog* fontDialog() const { return fonts_; }
    QWidget* templateList() const { return pLabels_; }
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
    void dropdownlabels();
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
    QWidget* ptools_ = nullptr;
    QToolButton* sb11_ = nullptr;
    QScrollArea* fsb_ = nullptr;
    BlankCanvas* canvas_ = nullptr;
    InPlaceEditor* inplace_ = nullptr;
    QWidget* sb_ = nullptr;
    QWidget* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    QLabel* panel2_ = nullptr;
    QWidget* pLabels_ = nullptr;
    QListWidget* cbLabels_ = nullptr;
    QLabel* lhelp_ = nullptr;
    QMenu* epop_ = nullptr;
    QAction* penFront_ = nullptr;
    QAction* penBack_ = nullptr;
    QAction* esc1_ = nullptr;
    QAction* penBlack_ = nullptr;
    QAction* penFont_ = nullptr;
    QAction* penLabel_ = nullptr;
    QAction* penNewblock_ = nullptr;
    QAction* penClone_ = nullptr;
    QAction* penDel_ = nullptr;
    QPoint popupAt_;
    FontDialog* fonts_ = nullptr;
};

} // namespace zvq
