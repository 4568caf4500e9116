#include "core/render/hyper.h"

namespace zvq {

namespace {

// Letter classes: vowels together with й, ъ and ь count as 1, consonants as 2; a space is
// 4, a hyphen 5, anything else 6. Positions past the end have no class (0).
constexpr char kNone = 0, kVowel = 1, kConsonant = 2, kSpace = 4, kHyphen = 5, kOther = 6;

constexpr char16_t kLetters[] =
    u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
constexpr char kClasses[] = "122221122112222122221222222111111122221122112222122221222222111111";
static_assert(sizeof(kLetters) / sizeof(char16_t) == sizeof(kClasses));

char classOf(char16_t c) {
    if (c == u' ')
        return kSpace;
    if (c == u'-')
        return kHyphen;
    for (size_t i = 0; i + 1 < sizeof(kClasses); ++i)
        if (kLetters[i] == c)
            return char(kClasses[i] - '0');
    return kOther;
}

} // namespace

bool mayHyphenateAfter(QStringView text, qsizetype p) {
    const qsizetype n = text.size();
    // 1-based positions; the window reaches four places past the scan position.
    auto cls = [&](qsizetype pos) {
        return pos >= 1 && pos <= n ? classOf(text[pos - 1].unicode()) : kNone;
    };
    auto at = [&](qsizetype pos) { return pos >= 1 && pos <= n ? text[pos - 1].unicode() : u'\0'; };

    qsizetype i = 1;
    while (i <= n) {
        int v = 0, c = 0, o = 0;
        for (qsizetype k = i; k <= i + 4; ++k) {
            const char ck = cls(k);
            if (ck == kVowel)
                ++v;
            if (k <= i + 3) {
                if (ck == kConsonant)
                    ++c;
                else if (ck == kSpace || ck == kHyphen || ck == kOther)
                    ++o;
            }
        }
        // A line never starts with a letter followed by a soft or hard sign (ЗАЗЕМЛИ-ТЬ),
        // whichever case the text is written in.
        const char16_t next = at(i + 3);
        const bool sign = next == u'ь' || next == u'ъ' || next == u'Ь' || next == u'Ъ';
        const bool breakPoint = v + c >= 4 && v >= 2 && o == 0 && cls(i + 2) != cls(i + 3) &&
                                !(cls(i + 1) == kConsonant && cls(i + 2) == kVowel) && !sign;
        if (!breakPoint) {
            ++i;
            continue;
        }
        if (i + 1 == p)
            return true;
        i += 2; // a break right after an accepted one is never considered
    }
    return false;
}

} // namespace zvq
