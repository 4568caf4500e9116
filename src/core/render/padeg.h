#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Declension of Russian full names into the dative case: the program's own replacement for
// a vendor declension library, with that library's contract. It takes "Фамилия Имя
// Отчество" and gives the same three words in the dative, surname first, one space between
// words as in the input. Rules by ending, plus short lists of words whose stem changes
// (fleeting vowels) or that look declinable but are not.
namespace zvq::padeg {

enum class Gender { Male, Female };

// The full name in the dative case. The gender comes from the patronymic, or from the
// given name when there is no patronymic. Empty when there is nothing to decline (an
// empty text or one that starts with a space), which callers treat as a failed call.
std::optional<QString> dativeFullName(QStringView fullName);

// Gender as a patronymic ("-ич" / "-на", "оглы" / "кызы") or else a given name shows it.
Gender genderOf(QStringView givenName, QStringView patronymic);

// Gender when only the surname is known (initials do not show it): a surname in -а or -я
// is taken for a woman's, any other for a man's.
Gender genderOfSurname(QStringView surname);

// One surname in the dative; parts joined by hyphens are declined each by itself. Words
// that do not decline (Черных, Шевченко, a woman's Гоголь, non-Cyrillic text) come back
// unchanged.
QString dativeSurname(QStringView surname, Gender gender);

QString dativeGivenName(QStringView name, Gender gender);
QString dativePatronymic(QStringView patronymic);

// A masculine common noun ending in a consonant, -ь or -й (мастер → мастеру, слесарь →
// слесарю, боец → бойцу), with the fleeting vowels of the surname rules.
QString dativeMasculineNoun(QStringView noun);

} // namespace zvq::padeg
