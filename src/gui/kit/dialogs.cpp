/*
 * Each of openFileDialog, saveFileDialog and chooseFolder first looks for an active DialogScript.
 * If one exists, the call is recorded and answered from its queue, and no window appears.
 * Otherwise the function builds Qt's non-native QFileDialog with a FileDialogColumns proxy, runs
 * it modally and returns the first selected path, or an empty string. The open and save dialogs go
 * through runFileDialog, which places them near the mouse cursor; the folder dialog does not.
 */
#include "gui/kit/dialogs.h"

#include "gui/kit/filedialogcolumns.h"
#include "gui/kit/msgbox.h"

#include <QCursor>
#include <QEvent>
#include <QFileDialog>

namespace zvq {
namespace {
// Holds one pointer: a new script replaces the one before it, and destroying any script clears the
// pointer.
DialogScript* activeDialogScript = nullptr;
}

DialogScript::DialogScript() { activeDialogScript = this; }
DialogScript::~DialogScript() { activeDialogScript = nullptr; }
DialogScript* DialogScript::active() { return activeDialogScript; }

// The call is recorded even when the queue is empty. An empty queue gives an empty string, the
// same result as a cancelled dialog. Answers are taken in the order they were queued.
QString DialogScript::take(const QString& title, const QString& start, const QString& name) {
    shown_.push_back({title, start, name});
    if (answers_.empty())
        return {};
    QString a = answers_.front();
    answers_.pop_front();
    return a;
}

namespace {

// Moves a dialog beside the mouse cursor once it has its size.
class PlaceAtCursor : public QObject {
protected:
    // Example: with the cursor at (500, 400), the top-left goes to (470, 430) and is then pulled
    // back so the whole frame stays on w's screen. Returning false lets the Show event go on as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(watched);
            w->move(clampedToScreen(QCursor::pos() + QPoint(-30, 30), w->frameGeometry().size(), w));
        }
        return false;
    }
};

// Qt's own dialog, so that it can be placed, with its file list in Russian.
void useOwnDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is parented to the dialog, so it is deleted with it.
    dialog.setProxyModel(new FileDialogColumns(&dialog));
}

QString runFileDialog(QFileDialog& dialog, const QString& start, const QString& name = {}) {
    useOwnDialog(dialog);
    // With ReadOnly off, the file list can be changed from the dialog, for example by creating a
    // new folder.
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (!name.isEmpty())
        dialog.selectFile(name);
    // The placer lives on the stack until after exec returns. Its destruction removes it from the
    // dialog's event filters.
    PlaceAtCursor placer;
    dialog.installEventFilter(&placer);
    // A cancelled dialog, or one with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString openFileDialog(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter) {
    if (DialogScript* s = DialogScript::active())
        return s->take(title, start);
    // The directory is left empty here; runFileDialog sets start only when start is not empty.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return runFileDialog(dialog, start);
}

QString saveFileDialog(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter, const QString& defaultSuffix,
                       const QString& name) {
    if (DialogScript* s = DialogScript::active())
        return s->take(title, start, name);
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Choosing an existing file returns it at once, without asking about overwriting.
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // an existing permit is replaced
    return runFileDialog(dialog, start, name);
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    if (DialogScript* s = DialogScript::active())
        return s->take(title, start);
    // The start folder goes straight to the constructor, and this dialog is not moved to the
    // cursor.
    QFileDialog dialog(parent, title, start);
    useOwnDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace zvq
