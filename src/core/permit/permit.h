#pragma once

#include "core/permit/catalogue.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace zvq {

// One permit: a text per text field of the catalogue, the two dates and the daily flag.
// The banner is a setting, not part of a permit, and is not held here.
class Permit {
public:
    // A new permit: every text empty, both dates `today`, the daily table off.
    explicit Permit(QDate today = QDate::currentDate());

    QString text(Field field) const { return texts_.at(int(field)); }
    // Picker values are cut to 255 characters; the banner and fields without text (the
    // dates, the daily flag) are ignored.
    void setText(Field field, const QString& value);

    QDate dtp1;
    QDate dtp2;
    bool chbdaily = false;

    bool operator==(const Permit&) const = default;

private:
    QStringList texts_; // indexed by Field; empty for dates and the check box
};

bool isTextField(const FieldDef& f);

} // namespace zvq
