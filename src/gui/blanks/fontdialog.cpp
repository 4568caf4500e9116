/*
 * Shows a fixed-size window with three combo boxes (family, size and style) plus OK and Cancel. In
 * choose() the dialog is bound to one element of a document: each user pick at once rewrites that
 * part of the element's font through apply(), and Cancel writes the starting font back. In
 * chooseForGroup() it stays unbound, so picks only change the boxes and OK returns the font read
 * from them. Both call preselect() first to show the starting font.
 */
#include "gui/blanks/fontdialog.h"

#include "gui/kit/label.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QPushButton>

namespace zvq {

FontDialog::FontDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Tffonts"));
    setWindowTitle(QStringLiteral(" Шрифт выделенного элемента"));
    setFixedSize(420, 150);
    label(this, QStringLiteral("Шрифт"), QPoint(12, 10));
    label(this, QStringLiteral("Размер"), QPoint(240, 10));
    label(this, QStringLiteral("Начертание"), QPoint(312, 10));
    familyBox_ = new QComboBox(this);
    familyBox_->setObjectName(QStringLiteral("cb_fb"));
    familyBox_->setGeometry(12, 30, 220, 26);
    familyBox_->setMaxVisibleItems(20);
    sizeBox_ = new QComboBox(this);
    sizeBox_->setObjectName(QStringLiteral("cb_sz"));
    sizeBox_->setGeometry(240, 30, 64, 26);
    sizeBox_->setMaxVisibleItems(20);
    // Sizes 8 to 25 fill indices 0 to 17, so index + 8 is the size wherever it is read back.
    for (int size = 8; size <= 25; ++size)
        sizeBox_->addItem(QString::number(size));
    styleBox_ = new QComboBox(this);
    styleBox_->setObjectName(QStringLiteral("cb_st"));
    styleBox_->setGeometry(312, 30, 96, 26);
    styleBox_->addItems({QStringLiteral("Обычный "), QStringLiteral("Жирный")});
    // The families are queried once and kept, so preselect can rebuild the box from the same list
    // each time.
    families_ = families();
    familyBox_->addItems(families_);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(228, 108, 85, 28);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(323, 108, 85, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each pick changes its own part of the font.
    connect(familyBox_, &QComboBox::activated, this, [this] { apply([this](BlankDocument::Font& f) { f.name = familyBox_->currentText(); }); });
    connect(sizeBox_, &QComboBox::activated, this, [this] { apply([this](BlankDocument::Font& f) { f.size = sizeBox_->currentIndex() + 8; }); });
    connect(styleBox_, &QComboBox::activated, this, [this] { apply([this](BlankDocument::Font& f) { f.bold = styleBox_->currentIndex() == 1; }); });
}

QStringList FontDialog::families() {
    QStringList out;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        // Skips names starting with '@', non-scalable families, and names already taken in another
        // letter case; the first spelling found is kept.
        if (family.startsWith(u'@') || !QFontDatabase::isScalable(family) ||
            out.contains(family, Qt::CaseInsensitive))
            continue;
        out << family;
    }
    return out;
}

void FontDialog::preselect(const BlankDocument::Font& font) {
    // A font the list does not carry is shown as the element has it.
    familyBox_->clear();
    QStringList names = families_;
    if (!names.contains(font.name, Qt::CaseInsensitive))
        names.prepend(font.name);
    familyBox_->addItems(names);
    // Tries an exact match first, then a case-insensitive one. For example, if the element has
    // "arial" and the list has "Arial", nothing is prepended, indexOf gives -1, and the loop finds
    // "Arial".
    const int family = int(names.indexOf(font.name));
    familyBox_->setCurrentIndex(family >= 0 ? family : [&] {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(font.name, Qt::CaseInsensitive) == 0)
                return i;
        return 0;
    }());
    // An out-of-range size is pulled to the nearest end: 30 shows as 25 (index 17) and 6 as 8
    // (index 0).
    sizeBox_->setCurrentIndex(std::clamp(font.size - 8, 0, 17));
    styleBox_->setCurrentIndex(font.bold ? 1 : 0);
}

void FontDialog::centreOver(QWidget* over) {
    // With no widget given, the dialog stays where it is. For example, an 800x600 widget at (100,
    // 50) places this 420x150 dialog at (290, 275).
    if (over)
        move(over->x() + (over->width() - width()) / 2, over->y() + (over->height() - height()) / 2);
}

bool FontDialog::choose(BlankDocument& document, int id, QWidget* over, const std::function<void()>& changed) {
    setWindowTitle(QStringLiteral(" Шрифт элемента"));
    document_ = &document;
    id_ = id;
    changed_ = changed;
    // The starting font is kept so that Cancel can restore it and OK can pass it to fontChosen.
    const BlankDocument::Font was = document.font(id);
    preselect(was);
    centreOver(over);
    const bool accepted = exec() == QDialog::Accepted;
    if (accepted) {
        document.fontChosen(id, was);
    } else {
        // Cancel writes the starting font back and runs the callback so the restored font shows.
        document.setFont(id, was);
        if (changed_)
            changed_();
    }
    // Unbinding means later activations, such as those during a group choice, write nothing.
    document_ = nullptr;
    id_ = -1;
    changed_ = nullptr;
    return accepted;
}

std::optional<BlankDocument::Font> FontDialog::chooseForGroup(const BlankDocument::Font& first, QWidget* over) {
    setWindowTitle(QStringLiteral(" Шрифт группы элементов"));
    // Unbound: the picks show nowhere until OK.
    document_ = nullptr;
    id_ = -1;
    changed_ = nullptr;
    preselect(first);
    centreOver(over);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return BlankDocument::Font{familyBox_->currentText(), sizeBox_->currentIndex() + 8, styleBox_->currentIndex() == 1};
}

void FontDialog::apply(const std::function<void(BlankDocument::Font&)>& pick) {
    // Does nothing while the dialog is unbound.
    if (!document_ || id_ < 0)
        return;
    // Reads the element's current font and changes only the part picked, so earlier live picks are
    // kept.
    BlankDocument::Font f = document_->font(id_);
    pick(f);
    document_->setFont(id_, f);
    if (changed_)
        changed_();
}

} // namespace zvq
