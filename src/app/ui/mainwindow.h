#pragma once

#include "app/folders.h"
#include "app/settings.h"

#include <QTabBar>
#include <QWidget>

#include <chrono>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace zvq {

// What the start-up sequence takes from outside: the program's own path (for the file
// type registration) and, for tests, the folder probe and its limit.
struct StartOptions {
    QString programPath;
    FolderProbe probe;
    std::chrono::milliseconds folderLimit = kCheckFolderLimit;
    QWidget* splash = nullptr; // removed before the unreachable-folder warning
};

// The tab bar of `bigpc`: 120 x 32 tabs, bold 13 px captions, grey when inactive.
class BigTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

// The bottom-right size grip of the main window.
class Grip : public QWidget {
    Q_OBJECT
public:
    explicit Grip(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The main window: three tabs "Наряд", "Журнал", "Настройки", the permit toolbar and the
// settings tab. It owns the settings and the folders of this run.
class Tnform : public QWidget {
    Q_OBJECT
public:
    Tnform();

    // The start-up sequence: folders, settings, working folder, first-run files, blank.
    void FormCreate(const StartOptions& options);

    Settings& settings() { return settings_; }
    const Folders& folders() const { return folders_; }

    void saveini();
    // Saves the settings and asks for a new render without marking the permit modified.
    void gosaveini();

    void bapplyClick();
    void breatoreClick();
    void sbsearchblankClick();
    void sb5Click();
    void layoutpanels();

signals:
    // An option that changes the printed permit was changed on the settings tab.
    void optionsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPermitTab();
    void buildSettingsTab();
    void showSettings();
    void readSettingsTab();
    void startWorkingFolder(const StartOptions& options);
    QSize screenSize() const;

    Settings settings_;
    Folders folders_;
    bool iniloading_ = false;
    std::chrono::milliseconds folderLimit_ = kCheckFolderLimit;
    FolderProbe probe_;

    QTabWidget* bigpc_ = nullptr;
    QWidget* tsnar_ = nullptr;
    QWidget* tslog_ = nullptr;
    QWidget* tsopts_ = nullptr;
    QWidget* ptools_ = nullptr;
    QToolButton* sbreg_ = nullptr;
    QToolButton* cbblank_ = nullptr;
    QToolButton* sbprint_ = nullptr;
    QToolButton* sbword_ = nullptr;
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
