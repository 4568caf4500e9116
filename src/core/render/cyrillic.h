#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Russian letters as the declension rules see them.
namespace zvq::cyrillic {

// The Russian alphabet only, so that a Latin look-alike is never taken for a letter of a name.
bool isUpper(QChar c); // А–Я and Ё
bool isLower(QChar c); // а–я and ё
bool isVowel(QChar c); // in either case
int vowelCount(QStringView w);

// The word as the word lists hold it: in small letters, with ё written as е, since people
// write ё or leave it out as they please.
QString folded(QStringView w);

// The word with its last `cut` letters replaced by `ending` (written in small letters). A
// word whose last two letters are capitals gets the ending in capitals (ИВАНОВ → ИВАНОВУ),
// any other the ending as written (Иванов → Иванову).
QString withEnding(QStringView word, qsizetype cut, const QString& ending);

} // namespace zvq::cyrillic
