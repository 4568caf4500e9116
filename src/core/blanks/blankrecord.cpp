/*
 * Reads and writes a record's length-prefixed cp1251 string fields, converts font sizes between
 * dpi values, and holds stored geometry and size to the sheet for rendering.
 */
#include "core/blanks/blankrecord.h"

#include "core/base/cp1251.h"

#include <algorithm>
#include <cstring>

namespace zvq {
namespace {

template <std::size_t N>
std::span<const std::uint8_t> shortString(const std::uint8_t (&field)[N]) {
    // The length byte is capped at the field's room: a fontname length byte of 200 gives 64 bytes.
    const std::size_t len = std::min<std::size_t>(field[0], N - 1);
    return {field + 1, len};
}

template <std::size_t N>
void setShortString(std::uint8_t (&field)[N], const QString& value) {
    const QByteArray bytes = cp1251::encode(cp1251::truncated(value, qsizetype(N - 1)));
    // The length byte is the encoded byte count; bytes past it keep their old contents.
    field[0] = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(field + 1, bytes.constData(), std::size_t(bytes.size()));
}

QString decoded(std::span<const std::uint8_t> bytes) {
    return cp1251::decode(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

} // namespace

std::span<const std::uint8_t> BlankRecord::fontNameBytes() const { return shortString(fontname); }
std::span<const std::uint8_t> BlankRecord::textBytes() const { return shortString(text); }

QString BlankRecord::fontName() const { return decoded(fontNameBytes()); }
QString BlankRecord::textString() const { return decoded(textBytes()); }

void BlankRecord::setFontName(const QString& name) { setShortString(fontname, name); }
void BlankRecord::setTextString(const QString& value) { setShortString(text, value); }

int screenfontsize(int size, int dpi) {
    // A dpi of 96 returns the size unchanged, and zero or negative dpi does too, which avoids
    // division by zero. Example: size 12 at 120 dpi gives 12 * 96 / 120 = 9.
    if (dpi == 96 || dpi <= 0)
        return size;
    return int(qint64(size) * 96 / dpi);
}

BlankRecord heldToSheet(const BlankRecord& stored) {
    BlankRecord r = stored;
    auto hold = [](qint64 from, qint64 length, int extent, std::int32_t& start,
                   std::int32_t& span) {
        // Working in qint64 keeps from + length free of overflow. Example: left -1000000 with
        // width 2000000 gives first -262144, last 262921 and span 525065, so the element still
        // spans the sheet. A negative width makes last less than first, and the span becomes 0.
        const qint64 first = std::clamp<qint64>(from, -kSheetReach, extent + kSheetReach);
        const qint64 last = std::clamp<qint64>(from + length, -kSheetReach, extent + kSheetReach);
        start = std::int32_t(first);
        span = std::int32_t(std::max<qint64>(0, last - first));
    };
    hold(stored.left, stored.width, kSheetWidth, r.left, r.width);
    hold(stored.top, stored.height, kSheetHeight, r.top, r.height);
    r.size = std::clamp(stored.size, 1, kLargestFontSize);
    return r;
}

} // namespace zvq
