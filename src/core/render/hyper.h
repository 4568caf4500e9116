#pragma once

#include <QStringView>

// Russian hyphenation by letter classes, no dictionary: a word may be broken where the
// pattern of vowels and consonants around the break allows it (unit Hyper).
namespace zvq {

// Whether the text may be broken after its character p (1-based). The break points are
// found by one scan from the text's first character, so they depend on the whole text
// given, not only on the word around p.
bool mayHyphenateAfter(QStringView text, qsizetype p);

} // namespace zvq
