#include "core/render/cyrillic.h"

#include <string_view>

namespace zvq::cyrillic {

bool isUpper(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'А' && u <= u'Я') || u == u'Ё';
}

bool isLower(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'а' && u <= u'я') || u == u'ё';
}

bool isVowel(QChar c) {
    return std::u16string_view(u"аеёиоуыэюяАЕЁИОУЫЭЮЯ").find(c.unicode()) !=
           std::u16string_view::npos;
}

int vowelCount(QStringView w) {
    int n = 0;
    for (QChar c : w)
        n += isVowel(c);
    return n;
}

QString folded(QStringView w) {
    QString f = w.toString().toLower();
    f.replace(u'ё', u'е');
    return f;
}

QString withEnding(QStringView word, qsizetype cut, const QString& ending) {
    // A single capital is as likely a capitalised word as one in capitals: the ending then
    // goes on in small letters.
    const bool upper =
        word.size() >= 2 && word[word.size() - 1].isUpper() && word[word.size() - 2].isUpper();
    return word.left(word.size() - cut).toString() + (upper ? ending.toUpper() : ending);
}

} // namespace zvq::cyrillic
