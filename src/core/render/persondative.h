#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zvq {

// The dative of a person value that is more than a surname in front: a full name
// ("Иванов Иван Иванович" → "Иванову Ивану Ивановичу"), a position before the name
// ("Старший мастер Волков В.В." → "Старшему мастеру Волкову В.В."), or a known position by
// itself ("Дежурный электромонтер"). The position's leading adjectives and head noun are
// declined; its complements, abbreviations, numbers and anything in brackets or quotes
// stay, as do initials, group marks and whatever follows the name.
//
// Empty when the value starts with the surname ("Иванов И.И. гр. V") or cannot be read
// with confidence; the caller then declines the first word as it always has.
std::optional<QString> dativeOfWholePerson(QStringView value);

} // namespace zvq
