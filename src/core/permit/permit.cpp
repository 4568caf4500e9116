/*
 * Holds a permit's field texts, indexed by field id, and its two dates, which start at today.
 */
#include "core/permit/permit.h"

namespace zvq {

bool isTextField(const FieldDef& f) {
    return f.kind == FieldKind::Picker || f.kind == FieldKind::Edit || f.kind == FieldKind::Time;
}

Permit::Permit(QDate today) : dtp1(today), dtp2(today) {
    texts_.resize(kFieldCount);
}

void Permit::setText(Field field, const QString& value) {
    const FieldDef& f = fieldDef(field);
    // Checks, dates and fields with no file key such as Banner are ignored.
    if (!isTextField(f) || f.fileKey.isEmpty())
        return;
    // Picker texts are cut to 255 characters.
    texts_[int(field)] = f.kind == FieldKind::Picker ? value.left(kPickerMaxLength) : value;
}

} // namespace zvq
