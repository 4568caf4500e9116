/*
 * Asks for a password, either from an active DialogScript or from a modal QInputDialog with masked
 * input and the caption shown with one leading blank.
 */
#include "gui/kit/passwordprompt.h"

#include "gui/kit/dialogs.h"
#include "gui/kit/msgbox.h"

#include <QInputDialog>
#include <QLineEdit>

namespace zvq {

std::optional<QString> askPassword(QWidget* parent, const QString& caption, const QString& label) {
    if (DialogScript* s = DialogScript::active()) {
        const QString answer = s->take(caption, label);
        // A scripted empty answer stands for cancel, so a script can never supply an empty
        // password.
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }
    QInputDialog dialog(parent);
    dialog.setWindowTitle(u' ' + caption);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMode(QInputDialog::TextInput);
    // Sized before centring, so centredOver works with the dialog's real size.
    dialog.adjustSize();
    if (parent)
        dialog.move(centredOver(parent, dialog.size()));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted dialog with nothing typed gives an empty string, not nullopt.
    return dialog.textValue();
}

} // namespace zvq
