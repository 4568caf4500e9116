/*
 * Holds a permit's field texts in one list parallel to the field catalogue, reached by position or
 * by name through the catalogue's index.
 */
#include "permit/permit.h"

namespace zvq {

bool isTextField(const FieldDef& f) {
    return f.kind == FieldKind::Picker || f.kind == FieldKind::Edit || f.kind == FieldKind::Time;
}

Permit::Permit(QDate today) : dtp1(today), dtp2(today) {
    const auto& all = fieldCatalogue();
    for (std::size_t i = 0; i < all.size(); ++i)
        texts_.append(QString());
}

QString Permit::text(QStringView name) const { return text(fieldIndex(name)); }

void Permit::setText(QStringView name, const QString& value) { setText(fieldIndex(name), value); }

void Permit::setText(int field, const QString& value) {
    if (field < 0 || field >= texts_.size())
        return;
    const FieldDef& f = fieldCatalogue()[field];
    // Writes to non-text or unstored fields, such as the banner cbmain01, are dropped, so those
    // slots always stay empty.
    if (!isTextField(f) || f.fileKey.isEmpty())
        return;
    texts_[field] = f.kind == FieldKind::Picker ? value.left(kPickerMaxLength) : value;
}

} // namespace zvq
