#pragma once

#include "core/workspace/folders.h"
#include "core/workspace/settings.h"

#include <QWidget>

#include <chrono>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace zvq {

// The "Настройки" page: the working folder (applied at the next start) and the options of
// filling the permit, which take effect at once.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    SettingsTab(Settings& settings, Folders& folders, QWidget* parent = nullptr);

    // The folder question and its limit, as the start-up used them.
    void setFolderProbe(FolderProbe probe, std::chrono::milliseconds limit);
    // Shows the settings; no change is reported for it.
    void showSettings();

    // "Применить": a reachable folder becomes the working folder of the next start.
    void applyFolder();
    // "Восстановить по умолчанию", after a question.
    void restoreDefaultFolder();
    // "...": chooses a folder; with Ctrl held, opens the folder in the file manager instead.
    void chooseFolder();
    // Opens the working folder in use in the file manager.
    void openWorkingFolder();
    // "Применить" of the group "Журнал": the journal in the working folder, or on the
    // server of the connection string (refused when it holds a password).
    void applyJournal();
    // "Проверить": connects to the server of the connection string and says what happened.
    void testJournalServer();

signals:
    // An option of filling changed: the settings are to be saved and the permit drawn again.
    void optionsChanged();
    // "Отчеркивать незаполненное" changed: it belongs to the printed permit, so it counts as
    // a change of the permit.
    void dashingChanged();
    // The working folder of the next start changed: the settings are to be saved.
    void folderChanged();
    // Where the journal lives changed (Settings::journaldb): the settings are to be saved
    // and the journal opened there.
    void journalChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void readOptions();
    void showAdministered();

    Settings& settings_;
    Folders& folders_;
    FolderProbe probe_;
    std::chrono::milliseconds folderLimit_ = kCheckFolderLimit;
    bool showing_ = false;

    QGroupBox* folderGroup_ = nullptr;
    QGroupBox* fillingGroup_ = nullptr;
    QLineEdit* dataFolderEdit_ = nullptr;
    QCheckBox* noHyphenationBox_ = nullptr;
    QCheckBox* shrinkUnfittedBox_ = nullptr;
    QCheckBox* fitPrintableBox_ = nullptr;
    QCheckBox* noBackSideBox_ = nullptr;
    QCheckBox* noDeclensionBox_ = nullptr;
    QCheckBox* fourDigitYearBox_ = nullptr;
    QCheckBox* dashEmptyBox_ = nullptr;
    QLineEdit* brigadeSeparatorEdit_ = nullptr;
    QLineEdit* specialitySeparatorEdit_ = nullptr;
    QLineEdit* timeSeparatorEdit_ = nullptr;
    QLineEdit* instructionSeparatorEdit_ = nullptr;
    QGroupBox* journalGroup_ = nullptr;
    QRadioButton* journalFileButton_ = nullptr;
    QRadioButton* journalServerButton_ = nullptr;
    QLineEdit* connectionEdit_ = nullptr;
};

} // namespace zvq
