#include "core/render/declension.h"

#include "core/render/padeg.h"
#include "core/render/persondative.h"

namespace zvq {

QString declineDative(const QString& value, bool noDeclension) {
    if (noDeclension || value.isEmpty() || value == u"не назначается")
        return value;
    if (value == u"оперативный персонал")
        return QStringLiteral("оперативному персоналу");
    if (std::optional<QString> whole = dativeOfWholePerson(value))
        return *whole;

    // The surname first: only the first word declines, the rest stays exactly as entered.
    // A bare surname gets a space, so it comes back with one after the declined word.
    const qsizetype space = value.indexOf(u' ');
    const QString surname = space < 0 ? value : value.left(space);
    const QString rest = space < 0 ? QString() : value.mid(space + 1);
    return padeg::dativeSurname(surname, padeg::genderOfSurname(surname)) + u' ' + rest;
}

} // namespace zvq
