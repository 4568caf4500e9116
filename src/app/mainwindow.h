#pragma once

#include "workspace/folders.h"
#include "workspace/settings.h"
#include "blanks/blankrecord.h"
#include "permit/permitsession.h"
#include "refbooks/bookstore.h"
#include "render/renderer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace zvq {

class BookEditor;
class BookList;
class Grip;
class JournalTab;
class PermitPages;
class PermitPreview;

// What the start-up sequence takes from outside: the program's own path (for the file
// type registration), the arguments after it, and, for tests, the folder probe and its
// limit.
struct StartOptions {
    QString programPath;
    QStringList arguments;
    FolderProbe probe;
    std::chrono::milliseconds folderLimit = kCheckFolderLimit;
    QWidget* splash = nullptr; // removed before the unreachable-folder warning
};

// The permit file named by the command line: the arguments joined (a path with blanks may
// arrive split), freed of enclosing quotes; empty unless it names an existing permit file.
QString commandLinePermit(const QStringList& arguments);

// The main window: three tabs "Наряд", "Журнал", "Настройки". It owns the settings and
// folders of this run, the permit document with its input pages and preview, the blank
// in use and the renderer.
class Tnform : public QWidget {
    Q_OBJECT
public:
    Tnform();
    ~Tnform() override;

    // The start-up sequence: folders, settings, working folder, first-run files, blank,
    // first render, field wiring, a permit named on the command line.
    void FormCreate(const StartOptions& options);

    Settings& settings() { return settings_; }
    const Folders& folders() const { return folders_; }
    const PermitSession& session() const { return session_; }
    const Renderer& renderer() const { return renderer_; }
    PermitPages* pages() const { return pc_; }
    PermitPreview* preview() const { return preview_; }
    BookList* listform() const { return listform_; }
    JournalTab* journal() const { return journal_; }

    void saveini();
    // Saves the settings and asks for a new render without marking the permit modified.
    void gosaveini();

    // Settings tab.
    void bapplyClick();
    void breatoreClick();
    void sbsearchblankClick();
    void sb5Click();

    // Permit document.
    bool asksave();
    void sbnewClick();
    void nnopenclick();
    void nnsaveClick();
    void nnsaveasClick();
    void loadpermit(const QString& path);
    void savepermit(const QString& path);
    // A journal record opened as the current permit.
    void openFromJournal(const Permit& permit);
    // Files dropped on the window: the first one opens when it is a permit file.
    void dropfile(const QList<QUrl>& files);

    // A permit field changed: mark the permit modified and render after the pause.
    void gotorender();
    void dorender();
    void buildPreview();
    // The preview's view mode commands, also stepped by Ctrl + wheel.
    void setViewMode(int mode);

    // Layout.
    void layoutpanels();
    void sbswitchClick();
    void sbrestClick();
    bool renderBusy() const { return renderer_.renderBusy() || layoutBusy_; }

    static constexpr int kDebounceMs = 216;

signals:
    // The pages were rendered again.
    void rendered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildPermitTab();
    void buildJournalTab();
    void buildSettingsTab();
    void showSettings();
    void readSettingsTab();
    void startWorkingFolder(const StartOptions& options);
    void wireFields();
    void FormResize();
    bool FormMouseWheel(QWheelEvent* event);
    void schedule();
    void idleidle();
    void showTitle();

    Settings settings_;
    Folders folders_;
    bool iniloading_ = false;
    std::chrono::milliseconds folderLimit_ = kCheckFolderLimit;
    FolderProbe probe_;

    PermitSession session_;
    BookStore books_;
    std::unique_ptr<RenderTable> blank_;
    Renderer renderer_;
    bool renderPending_ = false;
    bool previewPending_ = false;
    bool layoutBusy_ = false;
    QElapsedTimer lastChangeTime_;
    QTimer idle_;

    QTabWidget* bigpc_ = nullptr;
    QWidget* tsnar_ = nullptr;
    QWidget* tslog_ = nullptr;
    QWidget* tsopts_ = nullptr;
    QWidget* bigpan_ = nullptr;
    QWidget* ptools_ = nullptr;
    QToolButton* sbreg_ = nullptr;
    QToolButton* cbblank_ = nullptr;
    QToolButton* sbprint_ = nullptr;
    QToolButton* sbword_ = nullptr;
    PermitPreview* preview_ = nullptr;
    QWidget* btpan_ = nullptr;
    PermitPages* pc_ = nullptr;
    QWidget* pswitch_ = nullptr;
    QWidget* prest_ = nullptr;
    BookList* listform_ = nullptr;
    JournalTab* journal_ = nullptr;
    BookEditor* editForm_ = nullptr;

    QGroupBox* gb1_ = nullptr;
    QGroupBox* gb2_ = nullptr;
    QLineEdit* edatapath_ = nullptr;
    QCheckBox* chbhyper_ = nullptr;
    QCheckBox* chbnoback_ = nullptr;
    QCheckBox* chbsklon_ = nullptr;
    QCheckBox* chbdata_ = nullptr;
    QCheckBox* chbcut_ = nullptr;
    QLineEdit* ezap_ = nullptr;
    QLineEdit* ezzap_ = nullptr;
    QLineEdit* eztime_ = nullptr;
    QLineEdit* euzap_ = nullptr;
    Grip* grip_ = nullptr;
};

} // namespace zvq
