#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zvq {

// One element of a blank exactly as a blank file stores it: 360 bytes, little-endian
// 32-bit integers, length-prefixed cp1251 strings. The struct's memory is the record, so
// whole tables are copied in and out of files without touching single fields.
struct BlankRecord {
    std::int32_t inuse = 0;  // slot marker of the writer; readers ignore it
    std::int32_t left = 0;   // sheet pixels; the back side starts at top 1110
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t black = 0;  // 1 = black element, anything else = white
    std::int32_t kind = 0;   // 0 = fixed text, 2 = template (3 only in a render's copy)
    std::uint8_t fontname[65] = {}; // length byte, then at most 64 characters
    std::uint8_t padding[3] = {};
    std::int32_t size = 0;   // points at 96 dpi as chosen in the editor
    std::int32_t bold = 0;   // 1 = bold, anything else = regular
    std::uint8_t text[256] = {}; // length byte, then at most 255 characters; lines end in CR LF

    static constexpr int kFontNameMax = 64;
    static constexpr int kTextMax = 255;
    static constexpr int kKindText = 0;
    static constexpr int kKindTemplate = 2;

    bool isBlack() const { return black == 1; }
    bool isBold() const { return bold == 1; }
    bool isTemplate() const { return kind == kKindTemplate; }

    // A length byte above 64 is read as 64: the field has no room for more.
    QString fontName() const;
    // Cut to the field's capacity; the bytes behind the new length are left as they were.
    void setFontName(const QString& name);
    QString textString() const;
    void setTextString(const QString& value);

    // The raw bytes of the strings, without decoding (length-limited as above).
    std::span<const std::uint8_t> fontNameBytes() const;
    std::span<const std::uint8_t> textBytes() const;
};

static_assert(sizeof(BlankRecord) == 360);
static_assert(offsetof(BlankRecord, inuse) == 0);
static_assert(offsetof(BlankRecord, left) == 4);
static_assert(offsetof(BlankRecord, top) == 8);
static_assert(offsetof(BlankRecord, width) == 12);
static_assert(offsetof(BlankRecord, height) == 16);
static_assert(offsetof(BlankRecord, black) == 20);
static_assert(offsetof(BlankRecord, kind) == 24);
static_assert(offsetof(BlankRecord, fontname) == 28);
static_assert(offsetof(BlankRecord, size) == 96);
static_assert(offsetof(BlankRecord, bold) == 100);
static_assert(offsetof(BlankRecord, text) == 104);

inline constexpr int kBlankRecordSize = int(sizeof(BlankRecord));
inline constexpr int kBlankSlots = 513;

// The fixed table every blank passes through: a blank holds at most 513 elements.
struct BlankTable {
    std::array<BlankRecord, kBlankSlots> records{};
};
static_assert(sizeof(BlankTable) == 184680);

// The sheet both sides of a blank lie on: 777 pixels wide; the front side from row 0, the
// back side from row 1110 to row 2204.
inline constexpr int kSheetWidth = 777;
inline constexpr int kSheetHeight = 2205;
// How far beyond the sheet an element can still show anything: more than the longest text
// (255 characters) runs at the largest font, so an edge held here draws what it did before.
inline constexpr int kSheetReach = 1 << 18;
// The largest font size an element is drawn with: about twice the editor's largest (25),
// 64 pixels on a page. Larger letters are drawn as outlines, each hundreds of times slower
// than from the glyph cache, so a blank of 513 large texts would hold the renderer for
// seconds.
inline constexpr int kLargestFontSize = 48;

// A record as the text fitting and the renderer use it. A blank is a file anyone can copy
// into the working folder, so its numbers may be anything; here they become numbers a
// page can show and arithmetic on them cannot overflow: each edge is held within
// kSheetReach of the sheet (an element spanning the sheet still spans it), a negative width
// or height is zero, the size is 1 to kLargestFontSize. Within those limits nothing
// changes, and strings, kind, colour and weight are never touched.
BlankRecord heldToSheet(const BlankRecord& stored);

// The blank in use, read by the text fitting and the renderer: records 0 to count - 1,
// each held to the sheet (readblank does it); the blank's file is never changed by that.
// Its owner (the main window, the CLI) keeps it for the program's life and passes it on;
// at 185 KB it belongs on the heap.
struct RenderTable {
    BlankTable table;
    int count = 0;

    std::span<const BlankRecord> records() const {
        return {table.records.data(), static_cast<std::size_t>(count)};
    }
};

// The point size that gives a font on a screen of `dpi` logical dots per inch the pixel
// height that `size` points have at 96 dpi: the integer part of size * 96 / dpi.
int screenfontsize(int size, int dpi);

} // namespace zvq
