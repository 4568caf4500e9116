/*
 * Maps Latin keyboard characters to the Cyrillic ones on the same keys. It uses a 128-entry ASCII
 * table built at compile time from the two parallel strings, and replaces characters one at a
 * time.
 */
#include "core/refbooks/keyboardlayout.h"

#include <array>

namespace zvq {
namespace {

constexpr char16_t kLatin[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,./QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,./";
constexpr char16_t kCyrillic[] =
    u"йцукенгшщзхъфывапролджэячсмитьбю.ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ.";
static_assert(std::size(kLatin) == std::size(kCyrillic));

// The table as an array over ASCII; 0 where a character is not in it.
constexpr std::array<char16_t, 128> makeMap() {
    std::array<char16_t, 128> map{};
    // The i + 1 bound skips the strings' terminating zero. Keeping the first entry means a key
    // listed in both rows, such as '[', gives its lower-row letter 'х'.
    for (std::size_t i = 0; i + 1 < std::size(kLatin); ++i)
        if (map[kLatin[i]] == 0)
            map[kLatin[i]] = kCyrillic[i];
    return map;
}

constexpr std::array<char16_t, 128> kMap = makeMap();

} // namespace

QString latintocyr(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c.unicode() < kMap.size() && kMap[c.unicode()] != 0)
            c = QChar(kMap[c.unicode()]);
    return out;
}

} // namespace zvq
