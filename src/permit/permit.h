#pragma once

#include "permit/catalogue.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace zvq {

// One permit: a text per text field of the catalogue, the two dates and the daily flag.
// The banner cbmain01 is a setting, not part of a permit, and is not held here.
class Permit {
public:
    // A new permit: every text empty, both dates `today`, the daily table off.
    explicit Permit(QDate today = QDate::currentDate());

    QString text(QStringView name) const;
    QString text(int field) const { return texts_.value(field); }
    // Picker values are cut to 255 characters; unknown names and non-text fields are ignored.
    void setText(QStringView name, const QString& value);
    void setText(int field, const QString& value);

    QDate dtp1;
    QDate dtp2;
    bool chbdaily = false;

    bool operator==(const Permit&) const = default;

private:
    QStringList texts_; // indexed like fieldCatalogue(); empty for dates and the check box
};

bool isTextField(const FieldDef& f);

} // namespace zvq
