#pragma once

#include "core/blanks/blankdocument.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;

namespace zvq {

// The font of one element: family, size 8 to 25, regular or bold. Every pick shows on the
// element at once; Cancel (or closing the window) gives the element back its font.
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget* parent = nullptr);

    // The families offered: the installed scalable ones that can write Cyrillic.
    static QStringList families();

    // Binds the dialog to an element of `document`, centred over `over`; `changed` runs after
    // each live change. Returns true when the font was accepted (the change is then one step).
    bool choose(BlankDocument& document, int id, QWidget* over, const std::function<void()>& changed);
    // The font for a group, starting from `first`; nothing changes until OK, which returns
    // the font chosen.
    std::optional<BlankDocument::Font> chooseForGroup(const BlankDocument::Font& first, QWidget* over);

private:
    void preselect(const BlankDocument::Font& font);
    void centreOver(QWidget* over);
    void apply(const std::function<void(BlankDocument::Font&)>& pick);

    QComboBox* familyBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QComboBox* styleBox_ = nullptr;
    QStringList families_;
    BlankDocument* document_ = nullptr;
    int id_ = -1;
    std::function<void()> changed_;
};

} // namespace zvq
