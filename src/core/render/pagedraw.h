#pragma once

#include "core/blanks/blankrecord.h"
#include "core/render/rowspans.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <span>
#include <utility>
#include <vector>

class QPainter;

namespace zvq {

// One page of the sheet: 777 x 1095 pixels at 96 dpi. The back side starts at sheet row
// 1110; an element belongs to it when its top is greater than that.
inline constexpr int kPageWidth = 777;
inline constexpr int kPageHeight = 1095;
inline constexpr int kBackTop = 1110;
inline constexpr int kPageDpi = 96;

// A white page surface (24-bit RGB, 96 dpi).
QImage newpage();

// The pixel size of a blank font of `size` points on the page surfaces: the screen font
// size at the surfaces' 96 dpi, in pixels.
int pagefontpixels(int size);

// The font an element is drawn with on every output, and measured with by the text
// fitting: the element's font name ("Arial" and "Arial Narrow" resolve to their
// metric-compatible Liberation faces), pagefontpixels(size) in blank units, bold when
// bold = 1, unkerned, with whole-unit advances. A printer, a PDF or a picture draws it
// magnified by the page's scale, so every glyph lands where the page surfaces put it.
QFont pagefont(const BlankRecord& element, bool italic);
// The same for a font described by its parts (size in points, 1 to kLargestFontSize).
QFont pagefont(const QString& family, int size, bool bold, bool italic);

// Where the lines of an element's text lie, in blank units: the first baseline `ascent`
// below the element's top, each further line `lineHeight` (the height of "I") lower.
struct LineSpacing {
    int ascent = 0;
    int lineHeight = 0;
};
LineSpacing linespacing(const QFont& pageFont);

// The rows of each page that a drawing changed, in blank units (the back page's rows
// counted from its own top).
struct PageRows {
    RowSpans front;
    RowSpans back;

    static PageRows every() { return {RowSpans::every(), RowSpans::every()}; }
    void add(const PageRows& other) {
        front.add(other.front);
        back.add(other.back);
    }
    void clear() {
        front.clear();
        back.clear();
    }
    bool operator==(const PageRows&) const = default;
};

// The rows of its page, [first, second), that an element can paint on.
using ElementRows = std::pair<int, int>;

// Draws a blank's elements onto the two page surfaces. The elements are held to the sheet
// (heldToSheet), as the render table holds them. Keeps the fonts it has built, so one
// drawer serves render after render.
class PageDrawer {
public:
    // Paints both surfaces white, then every element in record order, a later one covering
    // an earlier one: black elements as black boxes; any other as a white box with its
    // text from (left + 1, top), line by line at the height of "I", not centred. A value
    // (a template's or the title's text) is cut at its element's left and right edges;
    // fixed text is not. Templates (kind 2) are blue italics, everything else black and
    // upright.
    void drawPages(std::span<const BlankRecord> elements, QImage& frontPage, QImage& backPage);

    // The same picture as drawPages, brought about from the pages this drawer drew last
    // (which must still show that drawing): where the elements are those drawn last in the
    // same number, only the rows an element that changed painted or paints now are painted
    // again, white and then every element that reaches into them; otherwise both pages are
    // drawn whole. Gives the rows it painted.
    PageRows redrawpages(std::span<const BlankRecord> elements, QImage& frontPage, QImage& backPage);
    // The rows each element of the last drawing can paint on: its box, and each line of its
    // text with a line's height of room above and below, for glyphs that reach beyond the
    // font's ascent or descent and for the smoothing of their edges.
    const std::vector<ElementRows>& elementRows() const { return reach_; }

private:
    struct Font {
        QByteArray name;
        int size = 0;
        bool bold = false;
        bool italic = false;
        QFont font;
        LineSpacing spacing;
    };
    const Font& font(const BlankRecord& element, bool italic);
    // Builds the fonts of the elements before painting starts: the cache may grow and move
    // its entries.
    void buildFonts(std::span<const BlankRecord> elements);
    ElementRows rowsOf(const BlankRecord& element);
    // Makes the surfaces the size of the pages; true when they were made anew.
    bool fitSurfaces(const QImage& frontPage, const QImage& backPage);
    // Paints, within `rows` of one side's surface, white and then every element of that
    // side that reaches into them (every element when `reach` is null).
    void paintSide(QImage& surface, bool back, std::span<const BlankRecord> elements,
                   const RowSpans& rows, const std::vector<ElementRows>* reach);

    std::vector<Font> fonts_;
    QImage front_; // where the pages are drawn before they are copied
    QImage back_;
    std::vector<BlankRecord> drawn_; // the elements the surfaces show, when redrawpages drew them
    std::vector<ElementRows> reach_;
};

// How the 777 x 1095 units of a page map onto a printer sheet: scale factors and the
// offsets of the printable area in blank units.
struct PrintScale {
    double sx = 1;
    double sy = 1;
    int ox = 0;
    int oy = 0;
};

// Draws the elements of side 1 (front) or 2 (back) onto a printer page; the other side's
// elements are left out, as the sheet would cut them off. Boxes are rounded to the
// device's pixels; text is the page surfaces' text, laid out in blank units and magnified
// by the scale, so it breaks and ends as on screen whatever the device's resolution. A
// value is cut at its element's edges, as on the page surfaces.
void drawprintpage(QPainter& painter, std::span<const BlankRecord> elements,
                   const PrintScale& scale, int printSide);

// Draws again the rows `rows` (blank units of the side's page) of a page that drawprintpage
// drew: within them white, then every element that reaches into them (`reach` as
// PageDrawer gives it for the elements); the rest of the page keeps what it shows.
void redrawprintrows(QPainter& painter, std::span<const BlankRecord> elements,
                     std::span<const ElementRows> reach, const PrintScale& scale, int printSide,
                     const RowSpans& rows);

} // namespace zvq
