#pragma once

#include "core/permit/permitsession.h"
#include "core/refbooks/bookstore.h"
#include "core/workspace/folders.h"
#include "core/workspace/settings.h"

#include <QUrl>
#include <QWidget>

#include <chrono>

class QTabWidget;

namespace zvq {

class Grip;
class JournalTab;
class BookEditor;
class BookList;
class PermitTab;
class SettingsTab;

// What the start-up takes from outside: the program's own path (for the file type
// registration), the arguments after it, and, for tests, the folder probe and its limit.
struct StartOptions {
    QString programPath;
    QStringList arguments;
    FolderProbe probe;
    std::chrono::milliseconds folderLimit = kCheckFolderLimit;
    // How often a working folder that did not answer at start is asked again.
    std::chrono::milliseconds folderWatchInterval{10000};
    QWidget* splash = nullptr; // removed before the unreachable-folder warning
};

// The main window: the tabs "Наряд", "Журнал" and "Настройки" over one permit session, the
// settings and folders of this run, and the windows the tabs share (the drop-down list of
// the books and the book editor).
class FolderWatch;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The start-up: file types, settings and working folder, first-run files, the blank,
    // the first render, a permit named on the command line.
    void start(const StartOptions& options);

    const Settings& settings() const { return settings_; }
    const Folders& folders() const { return folders_; }
    const PermitSession& session() const { return session_; }
    PermitTab* permitTab() const { return permitTab_; }
    JournalTab* journal() const { return journal_; }

    // Writes the settings file with the window's geometry.
    void saveSettings();
    // Files dropped on the window: the first one opens when it is a permit file.
    void dropFiles(const QList<QUrl>& files);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showWorkspaceWarning(const QString& unreachable, QWidget* splash);
    void showSettings();
    // Works with this folder from now on: its books, its blanks (the chosen one when it
    // has it, else the standard blank, the choice kept) and its journal.
    void useWorkingFolder(const QString& datapath);
    // The working folder made and given its first-run files where missing; its rules, the
    // blank in use and its books taken up.
    void takeUpFolderFiles(QWidget* splash);
    // The blank the working folder offers for the chosen one, shown and rendered.
    void loadBlankInUse();
    // The working folder's safety rules (written there first if missing); a file that
    // cannot be read is said, closing the splash first when there is one.
    void loadSafetyRules(QWidget* splash);

    Settings settings_;
    Folders folders_;
    PermitSession session_;
    BookStore books_;
    bool loading_ = false; // the settings are being shown: nothing to save
    // Why the settings file could not be written last time: said once, not at every option.
    QString settingsFault_;
    // The configured working folder while it does not answer: asked again now and then,
    // and taken up when it does.
    FolderWatch* folderWatch_ = nullptr;

    QTabWidget* tabs_ = nullptr;
    PermitTab* permitTab_ = nullptr;
    JournalTab* journal_ = nullptr;
    SettingsTab* settingsTab_ = nullptr;
    BookList* bookList_ = nullptr;
    BookEditor* bookEditor_ = nullptr;
    Grip* grip_ = nullptr;
};

} // namespace zvq
