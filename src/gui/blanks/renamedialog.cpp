/*
 * Renames a blank in a modal dialog. ask() loads the old name, selects it, centres the dialog over
 * its parent and runs exec(). An event filter drops key presses that carry a forbidden character,
 * and textEdited cleans whatever arrives by other routes and enables OK only for a non-blank name.
 * okClicked closes as cancelled when the name is unchanged, refuses a name the taken_ callback
 * reports, and otherwise accepts.
 */
#include "gui/blanks/renamedialog.h"

#include "core/blanks/blankfolder.h"
#include "gui/kit/label.h"
#include "gui/kit/msgbox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace zvq {

RenameDialog::RenameDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Tfaskname"));
    setWindowTitle(QStringLiteral(" Переименовать бланк"));
    setFixedSize(360, 120);
    label(this, QStringLiteral("Название бланка"), QPoint(12, 10));
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("ename"));
    nameEdit_->setMaxLength(120);
    nameEdit_->setGeometry(12, 32, 336, 24);
    // The filter sees key presses before the line edit inserts them.
    nameEdit_->installEventFilter(this);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("bok"));
    okButton_->setGeometry(168, 78, 85, 28);
    okButton_->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("bcanc"));
    cancelButton->setGeometry(263, 78, 85, 28);
    connect(nameEdit_, &QLineEdit::textChanged, this, &RenameDialog::textEdited);
    connect(okButton_, &QPushButton::clicked, this, &RenameDialog::okClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString RenameDialog::text() const { return nameEdit_->text(); }

QString RenameDialog::ask(const QString& oldName) {
    oldName_ = oldName;
    nameEdit_->setText(oldName);
    nameEdit_->selectAll();
    if (parentWidget()) {
        const QRect p = parentWidget()->frameGeometry();
        // Example: a parent frame of 800x600 at (100, 100) puts this 360x120 dialog at (320, 340).
        move(p.left() + (p.width() - width()) / 2, p.top() + (p.height() - height()) / 2);
    }
    // A cancel returns an empty string. An accepted name is never blank, because OK is disabled
    // for blank text.
    if (exec() != QDialog::Accepted)
        return {};
    return nameEdit_->text().trimmed();
}

bool RenameDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameEdit_ && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // One forbidden character anywhere in the key's text swallows the whole press. Keys with
        // no text, such as arrows or Backspace, pass.
        if (std::any_of(typed.begin(), typed.end(), forbiddenInBlankName))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RenameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    nameEdit_->setFocus();
}

void RenameDialog::textEdited() {
    // A paste (or a drop) may bring what the keys could not.
    const QString text = nameEdit_->text();
    const QString clean = cleanBlankName(text);
    if (clean != text) {
        // setText puts the cursor at the end, so its old position is restored.
        const int cursor = nameEdit_->cursorPosition();
        nameEdit_->setText(clean);
        nameEdit_->setCursorPosition(cursor);
    }
    okButton_->setEnabled(!clean.trimmed().isEmpty());
}

void RenameDialog::okClicked() {
    // The raw text is compared, so the old name with spaces added counts as a change.
    if (nameEdit_->text() == oldName_) {
        reject();
        return;
    }
    // Without a check set, any name is accepted.
    if (taken_ && taken_(nameEdit_->text().trimmed())) {
        msgbox(this, QStringLiteral("Бланк с таким именем уже существует!"),
               QStringLiteral("Невозможно переименовать"), MsgIcon::Warning);
        return;
    }
    accept();
}

} // namespace zvq
