#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace zvq {

// Asks for a blank's new name. Characters a file name cannot carry are refused when typed
// and turned into "_" when pasted; OK needs a name that is not blank. OK with the old name
// unchanged closes as cancelled; a name already taken is reported and the dialog stays.
class RenameDialog : public QDialog {
    Q_OBJECT
public:
    explicit RenameDialog(QWidget* parent = nullptr);

    // Whether a blank of that (trimmed) name exists already.
    void setTakenCheck(std::function<bool(const QString&)> taken) { taken_ = std::move(taken); }
    // Starts the dialog on a blank's name; returns the new trimmed name, or an empty
    // string when cancelled.
    QString ask(const QString& oldName);

    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void textEdited();
    void okClicked();

    QLineEdit* nameEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QString oldName_;
    std::function<bool(const QString&)> taken_;
};

} // namespace zvq
