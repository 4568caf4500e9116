#pragma once

#include "core/blanks/blankrecord.h"
#include "core/output/exportfile.h"
#include "core/output/permitsheets.h"
#include "core/permit/permitsession.h"
#include "core/render/renderer.h"
#include "core/safety/safetycheck.h"
#include "core/workspace/folders.h"
#include "core/workspace/settings.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;
class QWheelEvent;

namespace zvq {

class BlankEditor;
class BlankManager;
class BookEditor;
class BookList;
class BookStore;
class JournalSession;
class PermitPages;
class PermitPreview;
class PrintController;

// The "Наряд" page: the document commands, the live preview of the permit on the blank in
// use and the input panel. It shows the permit of a PermitSession and renders it 0.216 s
// after the last change, however fast the changes come.
class PermitTab : public QWidget {
    Q_OBJECT
public:
    PermitTab(PermitSession& session, Settings& settings, QWidget* parent = nullptr);
    ~PermitTab() override;

    // The folders of this run: the pickers complete from the books of the working folder
    // and drop down the shared list; exports go to the settings folder.
    void connectFolders(const Folders* folders, BookStore* books, BookList* list, BookEditor* editor);
    // Hands exported documents to an application; tests record them instead.
    void setDocumentOpener(DocumentOpener opener) { opener_ = std::move(opener); }
    // Reads the blank in use; shown by name on the blank button.
    void loadBlank(const QString& path, const QString& name);
    // The settings were read: the banner and the view mode follow them.
    void showSettings();
    // The rules every render checks the permit against.
    void setSafetyRules(const SafetyRules& rules);
    // The journal whose numbers the permit's number must not repeat, as last read.
    void setJournal(const JournalSession* journal);
    // The remarks of the last check; none for a new permit nobody has touched (it prints as
    // an empty form).
    const std::vector<SafetyRemark>& remarks() const { return remarks_; }
    // Before the permit goes to paper or into the journal: remarks the user has not yet
    // gone on with are shown once, with the question whether to go on. False: the user
    // went back, and the cursor is in the field of the first remark.
    bool confirmRemarks(bool addingToJournal = false);

    Permit permit() const;
    // True while a change of the permit waits out its render pause.
    bool changing() const;

    // The document commands; each asks about unsaved changes first where it replaces the
    // permit.
    bool askSave();
    void newPermit();
    void openPermit();
    void savePermit();
    void savePermitAs();
    // Opens a permit file (command line, dropped file, open dialog); a file that cannot be
    // read leaves the permit on screen and says so.
    void openFile(const QString& path);
    // The first permit file among dropped files opens, after the question about changes.
    void openDropped(const QList<QUrl>& files);

    // A setting that changes the picture, not the permit: render after the pause.
    void requestRender();
    // What the pause timer runs: the pending render and preview once the pause since the
    // last change is over, else a new wait for the rest of it.
    void afterPause();
    // Milliseconds on a steady clock; tests step their own.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    // A field changed: the permit is modified and renders after the pause.
    void fieldChanged();
    void renderPermit();
    void buildPreview();
    // "Распечатать наряд": the print dialog over the printers of the system.
    void print();
    // "Сохранить в PDF…": the toolbar's button, its keys and the preview's menu.
    void saveAsPdf();
    // "Выгрузить для печати": both sides as a Word document in the settings folder, opened
    // with the desktop's application for it.
    void exportToWord();

    // The blank manager of `cbblank`, made on its first use.
    void openBlankManager();
    BlankManager* blankManager() const { return blankManager_; }
    // The blank editor, made with the manager.
    BlankEditor* blankEditor() const { return blankEditor_; }
    // The editor asks about its unsaved changes before the program closes; false when the
    // user chose to stay.
    bool closeBlankEditor();

    PermitPages* pages() const { return pages_; }
    PermitPreview* preview() const { return preview_; }
    const Renderer& renderer() const { return renderer_; }
    // Hides the hint popup and the drop-down list's companions when the window closes.
    void closePopups();

    static constexpr int kDebounceMs = 216;

signals:
    // The pages were rendered again.
    void rendered();
    // The render pause is over and nothing more is pending: the journal's deferred search
    // may run now.
    void settled();
    // A setting kept by this page changed (banner, view mode, start folder).
    void settingsEdited();
    // "Добавить наряд в журнал".
    void addToJournal(const zvq::Permit& permit);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void layoutToolbar();
    // The status of the last render: the values the blank does not show whole, on the
    // fields and in the toolbar.
    void showOverflows();
    // The check of the permit on screen: the remarks in the toolbar and their list.
    std::vector<SafetyRemark> checkPermit(bool addingToJournal);
    void showRemarks();
    void goToField(Field field);
    void elideOverflowStatus();
    // What became of the last print job or PDF, over the overflow status for a few seconds.
    void showOutputStatus(const QString& text);
    void hidePanel();
    void showPanel();
    bool wheel(QWheelEvent* event);
    void schedule();
    void setViewMode(int mode);
    void writeFile(const QString& path);
    // The permit on screen as printing and the PDF draw it.
    PermitSource printSource() const;
    // Where the file dialogs open: the folder of the last permit saved or opened, before
    // that the documents folder.
    QString dialogFolder() const;
    // The name, without extension, that a save dialog offers for the permit on screen.
    QString offeredName() const;

    PermitSession& session_;
    Settings& settings_;
    const Folders* folders_ = nullptr;
    DocumentOpener opener_ = openWithDesktop;
    std::unique_ptr<RenderTable> blank_;
    Renderer renderer_;
    bool renderPending_ = false;
    bool previewPending_ = false;
    // The rows of the pages renders changed since the preview was last built.
    PageRows unshown_;
    std::function<qint64()> clock_;
    std::optional<qint64> lastChange_;
    QTimer pause_;

    PrintController* print_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QToolButton* journalButton_ = nullptr;
    QToolButton* blankButton_ = nullptr;
    BlankManager* blankManager_ = nullptr;
    BlankEditor* blankEditor_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* pdfButton_ = nullptr;
    QToolButton* wordButton_ = nullptr;
    QToolButton* unfitStatus_ = nullptr;
    QToolButton* remarksButton_ = nullptr;
    QMenu* remarksMenu_ = nullptr;
    SafetyCheck check_;
    const JournalSession* journal_ = nullptr;
    // The journal's records with the permit's number, made again after the journal or the
    // number changed.
    std::optional<PermitNumbers> numbers_;
    QString numbersOf_;
    std::vector<SafetyRemark> remarks_;
    // The remarks the user last chose to go on with: not asked about again.
    std::vector<SafetyRemark> accepted_;
    QString unfitText_;
    QLabel* printStatus_ = nullptr;
    QTimer* printStatusTimer_ = nullptr;
    PermitPreview* preview_ = nullptr;
    QWidget* inputPanel_ = nullptr;
    PermitPages* pages_ = nullptr;
    QWidget* hideButtonBox_ = nullptr;
    QWidget* showPanelBar_ = nullptr;
};

// The permit file named by the command line: the arguments joined (a path with blanks may
// arrive split), freed of enclosing quotes; empty unless it names an existing permit file.
QString commandLinePermit(const QStringList& arguments);

} // namespace zvq
