/*
 * Tells a word's case shape. Only letters that `isUpper` or `isLower` accepts, in parts joined by
 * single hyphens, get a shape other than Other; a leading, trailing or doubled hyphen also gives
 * Other.
 */
#include "core/render/wordshape.h"

#include "core/render/cyrillic.h"

namespace zvq::cyrillic {

Shape shapeOf(QStringView w) {
    if (w.isEmpty() || w.front() == u'-' || w.back() == u'-')
        return Shape::Other;
    bool anyUpper = false, anyLower = false, innerUpper = false;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        const bool partStart = i == 0 || w[i - 1] == u'-';
        if (c == u'-') {
            if (partStart)
                return Shape::Other; // "--"
        } else if (isUpper(c)) {
            anyUpper = true;
            innerUpper |= !partStart;
        } else if (isLower(c)) {
            anyLower = true;
        } else {
            return Shape::Other;
        }
    }
    if (!anyUpper)
        return Shape::Lower;
    // All capitals: one letter such as "Я" counts as Title, while "ОДС" is Upper.
    if (!anyLower)
        return w.size() > 1 ? Shape::Upper : Shape::Title;
    // Mixed case is Title only when the first letter is a capital and every capital begins a
    // hyphen part, as in "Римский-Корсаков".
    return isUpper(w.front()) && !innerUpper ? Shape::Title : Shape::Other;
}

} // namespace zvq::cyrillic
