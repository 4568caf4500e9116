#pragma once

#include <QString>
#include <QWidget>

#include <deque>
#include <vector>

namespace zvq {

// The folder browser of the settings tab: Qt's own dialog (so that it can be placed),
// titled, starting in `start`. Returns the chosen folder or an empty string.
QString chooseFolder(QWidget* parent, const QString& title, const QString& start);

// The permit open and save dialogs: Qt's own dialog, titled, starting in `start` (the
// dialog's default folder when empty), placed 30 px left of and 30 px below the mouse
// cursor and kept on the screen. Returns the chosen file or an empty string. A save
// dialog may offer a file name to start with.
QString openFileDialog(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter);
QString saveFileDialog(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter, const QString& defaultSuffix,
                       const QString& name = {});

// Tests answer file dialogs instead of a person: while a script is active nothing is
// shown, each dialog is recorded and answered from the queue (empty queue: cancelled).
struct ShownDialog {
    QString title;
    QString start;
    QString name; // the file name offered, if any
};

class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(const QString& path) { answers_.push_back(path); }
    const std::vector<ShownDialog>& shown() const { return shown_; }

    // Used by the dialog functions: records a dialog and takes its answer.
    static DialogScript* active();
    QString take(const QString& title, const QString& start, const QString& name = {});

private:
    std::deque<QString> answers_;
    std::vector<ShownDialog> shown_;
};

} // namespace zvq
