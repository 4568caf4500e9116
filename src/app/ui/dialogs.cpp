/*
 * Asks the user for a folder through a non-native directory dialog. While a DialogScript exists,
 * the most recently constructed one answers instead. Each call is recorded, and the queued answers
 * come out in order. An empty queue gives an empty string, the same result as a cancelled dialog.
 */
#include "app/ui/dialogs.h"

#include <QFileDialog>

namespace zvq {
namespace {
DialogScript* activeDialogScript = nullptr;
}

DialogScript::DialogScript() { activeDialogScript = this; }
DialogScript::~DialogScript() { activeDialogScript = nullptr; }
DialogScript* DialogScript::active() { return activeDialogScript; }

QString DialogScript::take(const QString& title, const QString& start) {
    shown_.push_back({title, start});
    if (answers_.empty())
        return {};
    QString a = answers_.front();
    answers_.pop_front();
    return a;
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    if (DialogScript* s = DialogScript::active())
        return s->take(title, start);
    return QFileDialog::getExistingDirectory(
        parent, title, start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

} // namespace zvq
