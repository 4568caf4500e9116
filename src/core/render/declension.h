#pragma once

#include <QString>

namespace zvq {

// A person field in the dative case for the templates "ОтвРук-лю", "Допускающему",
// "Производителю" and "Наблюдающему". A full name declines in all three words, a position
// before the name in its leading adjectives, head noun and the surname (see
// dativeOfWholePerson); otherwise the first word (the surname) is declined and the rest
// (initials, a position) is kept as entered. `value` is the field's trimmed text;
// `noDeclension` is the option "Не склонять фамилии" (FillOptions::noDeclension), which leaves every
// value as it is.
QString declineDative(const QString& value, bool noDeclension);

} // namespace zvq
