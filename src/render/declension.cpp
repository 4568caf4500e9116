#include "render/declension.h"

#include "render/padeg.h"

namespace zvq {

QString declineDative(const QString& value, bool noDeclension) {
    if (noDeclension || value.isEmpty() || value == u"не назначается")
        return value;
    if (value == u"оперативный персонал")
        return QStringLiteral("оперативному персоналу");

    // A bare surname gets a space, so it comes back with one after the declined word.
    const qsizetype space = value.indexOf(u' ');
    const QString surname = space < 0 ? value : value.left(space);
    const QString rest = space < 0 ? QString() : value.mid(space + 1);

    // The declension needs a whole name to tell the gender; initials do not show it, so
    // a surname in -а or -я is taken for a woman's and any other for a man's.
    const QChar last = surname.isEmpty() ? QChar() : surname.back();
    const bool feminine = last == u'а' || last == u'я' || last == u'А' || last == u'Я';
    const std::optional<QString> declined =
        padeg::dativeFullName(surname + (feminine ? QStringLiteral(" Марья Ивановна")
                                                  : QStringLiteral(" Иван Иванович")));
    if (!declined)
        return value;
    const qsizetype end = declined->indexOf(u' ');
    return declined->left(end) + u' ' + rest;
}

} // namespace zvq
