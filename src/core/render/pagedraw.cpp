#include "core/render/pagedraw.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zvq {
namespace {

// The blank's fonts come from Windows; their Liberation counterparts have the same
// advance widths, so lines fit exactly as the blank was laid out.
void substituteFonts() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial Narrow"),
                                  QStringLiteral("Liberation Sans Narrow"));
        return true;
    }();
    (void)done;
}

// The family a blank's font name is drawn in: the name itself when it is installed, else
// what the font configuration makes of it (an alias such as "Times New Roman", or its
// default face). Drawing in the resolved family gives the same faces, and lets all names
// that resolve alike share one font engine and its glyphs, however many names a blank
// holds.
QString drawnFamily(const QString& name) {
    static QMutex lock;
    static QHash<QString, QString> resolved;
    const QMutexLocker locker(&lock);
    const auto it = resolved.constFind(name);
    if (it != resolved.constEnd())
        return *it;
    if (resolved.size() >= 2 * kBlankSlots) // the names of many blanks: start afresh
        resolved.clear();
    substituteFonts();
    return *resolved.insert(name, QFontInfo(QFont(name)).family());
}

QFont makeFont(const QString& family, bool bold, bool italic) {
    QFont f(drawnFamily(family));
    f.setBold(bold);
    f.setItalic(italic);
    // Text on the original surfaces is not kerned; kerning would change where lines break.
    f.setKerning(false);
    // Whole-unit advances at the blank's own pixel size, whatever the desktop's font
    // settings: the layout the standard blank's labels were cut to, and the one the line
    // fitting measures. Outputs of other resolutions magnify this layout rather than lay
    // the text out anew, so a label ends at the same place on every one.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

constexpr QRgb kTemplateColour = qRgb(0, 0, 255);

// The largest magnification of blank units that text is drawn at: a device of 9600 dpi.
constexpr double kLargestTextScale = 100;

// Calls draw(line, index) for every line of an element's text: the text gets a CR LF
// appended and is cut at each CR, the CR and the character after it being dropped, until
// no CR is left. An empty text is one empty line; a text ending in CR LF ends in one.
template <typename Draw>
void forEachLine(const QString& text, Draw draw) {
    qsizetype from = 0;
    int index = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', from);
        if (cr < 0) {
            draw(QStringView(text).mid(from), index);
            return;
        }
        draw(QStringView(text).mid(from, cr - from), index++);
        from = cr + 2;
        if (from > text.size()) // a CR as the text's last character eats the appended CR
            return;
    }
}

// Draws an element's lines from `origin`, the point one unit inside its top-left corner:
// the first baseline the font's ascent below it, each further one the height of "I"
// lower. Every output draws in blank units, so the lines sit on the same rows whatever
// the resolution.
void drawLines(QPainter& painter, const QString& text, QPointF origin, const LineSpacing& spacing) {
    forEachLine(text, [&](QStringView line, int index) {
        if (!line.isEmpty())
            painter.drawText(
                QPointF(origin.x(), origin.y() + index * spacing.lineHeight + spacing.ascent),
                line.toString());
    });
}

// The columns a value may ink within rows `rows`: its element's own, so that a value too
// wide for its element is cut at the edge instead of running over the form beside it (the
// render names what was lost). Fixed texts are the blank's own design and run as laid out.
QRect valueColumn(qint64 left, qint64 width, const QRect& rows) {
    return QRect(int(left), rows.top(), int(std::max<qint64>(0, width)), rows.height());
}

// Round to nearest, halves to even (the default floating-point rounding mode); far-off
// values are held where they cannot overflow.
qint64 roundHalfEven(double v) { return qint64(std::nearbyint(std::clamp(v, -1e12, 1e12))); }

// The elements are held to the sheet (heldToSheet), but a printer's scale is whatever the
// device reports: coordinates this far off every device stay out of sight when clamped,
// and arithmetic on them cannot overflow.
constexpr qint64 kFar = qint64(1) << 24;

qint64 clampFar(qint64 v) { return std::clamp(v, -kFar, kFar); }

bool isNear(qint64 x, qint64 y) { return std::abs(x) < kFar && std::abs(y) < kFar; }

// The box to fill; an empty or inverted box fills nothing.
QRect fillBox(qint64 x, qint64 y, qint64 w, qint64 h) {
    if (w <= 0 || h <= 0)
        return {};
    const qint64 l = clampFar(x);
    const qint64 t = clampFar(y);
    return QRect(int(l), int(t), int(clampFar(x + w) - l), int(clampFar(y + h) - t));
}

// The band of a surface that rows [from, to) cover.
QRect band(const QImage& surface, int from, int to) {
    return QRect(0, from, surface.width(), std::max(0, std::min(to, surface.height()) - from))
        .intersected(surface.rect());
}

// Copies rows of a drawn 32-bit surface onto a page of the same size, into the page's own
// pixels (no page-sized allocation per render).
void copyRows(const QImage& surface, QImage& page, const RowSpans& rows) {
    if (rows.isEmpty())
        return;
    if (page.size() != surface.size()) {
        page = surface.convertToFormat(page.format());
        return;
    }
    QPainter p(&page);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const auto& [from, to] : rows.spans()) {
        const QRect box = band(surface, from, to);
        if (!box.isEmpty())
            p.drawImage(box.topLeft(), surface, box);
    }
}

// Whether two elements are drawn alike: the same box, colour, font and text.
bool drawnAlike(const BlankRecord& a, const BlankRecord& b) {
    const auto same = [](std::span<const std::uint8_t> x, std::span<const std::uint8_t> y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
    };
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.isBlack() == b.isBlack() && a.isTemplate() == b.isTemplate() && a.size == b.size &&
           a.isBold() == b.isBold() && same(a.fontNameBytes(), b.fontNameBytes()) &&
           same(a.textBytes(), b.textBytes());
}

} // namespace

QImage newpage() {
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB888);
    const int dpm = int(std::lround(kPageDpi / 0.0254));
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    page.fill(Qt::white);
    return page;
}

LineSpacing linespacing(const QFont& font) {
    const QFontMetrics m(font);
    // The extent of "I" is the font's cell height, whatever the letter's own ink.
    return LineSpacing{m.ascent(), m.height()};
}

int pagefontpixels(int size) {
    return int(std::lround(screenfontsize(size, kPageDpi) * double(kPageDpi) / 72.0));
}

QFont pagefont(const QString& family, int size, bool bold, bool italic) {
    QFont f = makeFont(family, bold, italic);
    f.setPixelSize(pagefontpixels(size));
    return f;
}

QFont pagefont(const BlankRecord& element, bool italic) {
    return pagefont(element.fontName(), element.size, element.isBold(), italic);
}

const PageDrawer::Font& PageDrawer::font(const BlankRecord& element, bool italic) {
    const std::span<const std::uint8_t> name = element.fontNameBytes();
    const bool bold = element.isBold();
    for (const Font& f : fonts_) {
        if (f.size == element.size && f.bold == bold && f.italic == italic &&
            f.name.size() == qsizetype(name.size()) &&
            std::memcmp(f.name.constData(), name.data(), name.size()) == 0)
            return f;
    }
    Font f;
    f.name = QByteArray(reinterpret_cast<const char*>(name.data()), qsizetype(name.size()));
    f.size = element.size;
    f.bold = bold;
    f.italic = italic;
    f.font = pagefont(element, italic);
    f.spacing = linespacing(f.font);
    fonts_.push_back(std::move(f));
    return fonts_.back();
}

void PageDrawer::buildFonts(std::span<const BlankRecord> elements) {
    // A blank uses a handful of fonts; a cache that has seen many blanks starts afresh.
    if (fonts_.size() > 64)
        fonts_.clear();
    for (const BlankRecord& e : elements)
        if (!e.isBlack() && e.text[0] != 0)
            font(e, e.isTemplate());
}

ElementRows PageDrawer::rowsOf(const BlankRecord& e) {
    const int y = e.top > kBackTop ? e.top - kBackTop : e.top;
    ElementRows rows{y, y + e.height};
    if (e.isBlack() || e.text[0] == 0)
        return rows;
    const int lineHeight = font(e, e.isTemplate()).spacing.lineHeight;
    int lines = 0;
    forEachLine(e.textString(), [&](QStringView, int) { ++lines; });
    rows.first = std::min(rows.first, y - lineHeight);
    rows.second = std::max(rows.second, y + (lines + 1) * lineHeight);
    return rows;
}

bool PageDrawer::fitSurfaces(const QImage& frontPage, const QImage& backPage) {
    // Text blends several times faster onto 32-bit pixels than onto the pages' 24-bit ones,
    // which matters for a blank full of large letters: the drawing goes to 32-bit surfaces
    // that are copied onto the pages.
    bool made = false;
    for (auto [page, surface] : {std::pair{&frontPage, &front_}, std::pair{&backPage, &back_}}) {
        if (surface->size() != page->size()) {
            *surface = QImage(page->size(), QImage::Format_RGB32);
            made = true;
        }
        surface->setDotsPerMeterX(page->dotsPerMeterX());
        surface->setDotsPerMeterY(page->dotsPerMeterY());
    }
    return made;
}

void PageDrawer::paintSide(QImage& surface, bool back, std::span<const BlankRecord> elements,
                           const RowSpans& rows, const std::vector<ElementRows>* reach) {
    if (rows.isEmpty())
        return;
    QPainter p(&surface);
    for (const auto& [from, to] : rows.spans()) {
        const QRect box = band(surface, from, to);
        if (box.isEmpty())
            continue;
        // Clipped to the band, every pixel in it comes out as a drawing of the whole page
        // would leave it: white, then each element that reaches it, in record order.
        if (box != surface.rect())
            p.setClipRect(box);
        p.fillRect(box, Qt::white);
        const Font* current = nullptr;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const BlankRecord& e = elements[i];
            if ((e.top > kBackTop) != back)
                continue;
            if (reach && ((*reach)[i].second <= from || (*reach)[i].first >= to))
                continue;
            const int y = back ? e.top - kBackTop : e.top;
            const QRect element(e.left, y, e.width, e.height);
            if (e.isBlack()) {
                p.fillRect(element, Qt::black);
                continue;
            }
            p.fillRect(element, Qt::white);
            if (e.text[0] == 0)
                continue; // one empty line: nothing to draw
            const bool italic = e.isTemplate();
            const Font& f = font(e, italic);
            if (current != &f) {
                p.setFont(f.font);
                p.setPen(italic ? QColor(kTemplateColour) : QColor(Qt::black));
                current = &f;
            }
            if (e.kind == BlankRecord::kKindText) {
                drawLines(p, e.textString(), QPointF(e.left + 1, y), f.spacing);
                continue;
            }
            p.save();
            p.setClipRect(valueColumn(e.left, e.width, box), Qt::IntersectClip);
            drawLines(p, e.textString(), QPointF(e.left + 1, y), f.spacing);
            p.restore();
        }
    }
}

void PageDrawer::drawPages(std::span<const BlankRecord> elements, QImage& frontPage,
                           QImage& backPage) {
    fitSurfaces(frontPage, backPage);
    buildFonts(elements);
    const RowSpans all = RowSpans::every();
    paintSide(front_, false, elements, all, nullptr);
    paintSide(back_, true, elements, all, nullptr);
    copyRows(front_, frontPage, all);
    copyRows(back_, backPage, all);
    drawn_.clear(); // what redrawpages would compare with is not known here
    reach_.clear();
}

PageRows PageDrawer::redrawpages(std::span<const BlankRecord> elements, QImage& frontPage,
                                 QImage& backPage) {
    const bool made = fitSurfaces(frontPage, backPage);
    buildFonts(elements);
    std::vector<ElementRows> reach;
    reach.reserve(elements.size());
    for (const BlankRecord& e : elements)
        reach.push_back(rowsOf(e));
    PageRows changed;
    if (made || drawn_.size() != elements.size()) {
        changed = PageRows::every();
    } else {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (drawnAlike(drawn_[i], elements[i]))
                continue;
            // Where it painted before and where it paints now, each on its own side.
            const auto add = [&](const BlankRecord& e, ElementRows rows) {
                (e.top > kBackTop ? changed.back : changed.front).add(rows.first, rows.second);
            };
            add(drawn_[i], reach_[i]);
            add(elements[i], reach[i]);
        }
    }
    paintSide(front_, false, elements, changed.front, &reach);
    paintSide(back_, true, elements, changed.back, &reach);
    copyRows(front_, frontPage, changed.front);
    copyRows(back_, backPage, changed.back);
    drawn_.assign(elements.begin(), elements.end());
    reach_ = std::move(reach);
    return changed;
}

void drawprintpage(QPainter& painter, std::span<const BlankRecord> elements,
                   const PrintScale& scale, int printSide) {
    const int indent = int(clampFar(roundHalfEven(scale.sx * 1)));
    // A device whose scale is out of all reason would turn a letter into a glyph larger
    // than any sheet; its boxes are still drawn, held to where they cannot overflow.
    const bool drawsText =
        std::abs(scale.sx) <= kLargestTextScale && std::abs(scale.sy) <= kLargestTextScale;
    const QTransform deviceTransform = painter.worldTransform();
    // The fonts met on this page, kept for it: a font built anew for every element would be
    // resolved anew each time, since the font cache lets go of what nothing holds.
    struct PrintFont {
        QFont font;
        LineSpacing spacing;
    };
    QHash<QByteArray, PrintFont> fonts;
    for (const BlankRecord& e : elements) {
        // The other side's elements would land off the sheet, where a printer cuts them
        // away; in a document (a PDF, a spooled job) they would still be there, invisible,
        // and found by a text search on the wrong page.
        if ((e.top > kBackTop) != (printSide == 2))
            continue;
        double top = double(e.top) - scale.oy;
        if (printSide == 2)
            top -= kBackTop;
        // Edges rather than extents are rounded: boxes that meet in blank units meet on the
        // device too, with no sliver of what lies beneath showing between them.
        const double left = double(e.left) - scale.ox;
        const qint64 x = roundHalfEven(scale.sx * left);
        const qint64 y = roundHalfEven(scale.sy * top);
        const qint64 w = roundHalfEven(scale.sx * (left + e.width)) - x;
        const qint64 h = roundHalfEven(scale.sy * (top + e.height)) - y;
        if (e.isBlack()) {
            painter.fillRect(fillBox(x, y, w, h), Qt::black);
            continue;
        }
        painter.fillRect(fillBox(x, y, w, h), Qt::white);
        if (e.text[0] == 0 || !isNear(x, y) || !drawsText)
            continue;
        const bool italic = e.isTemplate();
        const std::span<const std::uint8_t> name = e.fontNameBytes();
        QByteArray key(reinterpret_cast<const char*>(name.data()), qsizetype(name.size()));
        key += QByteArray::number(e.size) + (e.isBold() ? "b" : "r") + (italic ? "i" : "u");
        auto font = fonts.find(key);
        if (font == fonts.end()) {
            const QFont f = pagefont(e, italic);
            // Made for the device, so that the painter takes it as it is, engine and all.
            font = fonts.insert(key, PrintFont{QFont(f, painter.device()), linespacing(f)});
        }
        const bool clipped = e.kind != BlankRecord::kKindText;
        if (clipped) {
            painter.save();
            painter.setClipRect(valueColumn(clampFar(x), clampFar(x + w) - clampFar(x),
                                            QRect(0, int(-kFar), 1, int(2 * kFar))),
                                Qt::IntersectClip);
        }
        painter.setFont(font->font);
        painter.setPen(italic ? QColor(kTemplateColour) : QColor(Qt::black));
        // The text is laid out in blank units, as on the page surfaces, and the device only
        // magnifies it: where a line ends does not depend on the device's resolution.
        painter.setWorldTransform(
            QTransform(scale.sx, 0, 0, scale.sy, double(x + indent), double(y)) * deviceTransform);
        drawLines(painter, e.textString(), QPointF(0, 0), font->spacing);
        painter.setWorldTransform(deviceTransform);
        if (clipped)
            painter.restore();
    }
}

void redrawprintrows(QPainter& painter, std::span<const BlankRecord> elements,
                     std::span<const ElementRows> reach, const PrintScale& scale, int printSide,
                     const RowSpans& rows) {
    // The device rows that blank rows [from, to) of the side's page can touch: their edges
    // rounded outwards, and a pixel more for the smoothing of a magnified edge.
    const auto deviceRows = [&](int from, int to) {
        const double a = scale.sy * (double(from) - scale.oy);
        const double b = scale.sy * (double(to) - scale.oy);
        return std::pair{clampFar(qint64(std::floor(std::min(a, b))) - 1),
                         clampFar(qint64(std::ceil(std::max(a, b))) + 1)};
    };
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const QTransform deviceTransform = painter.worldTransform();
    std::vector<BlankRecord> within;
    for (const auto& [from, to] : rows.spans()) {
        const auto [top, bottom] = deviceRows(from, to);
        const QRect box = QRect(0, int(top), device.width(), int(bottom - top)).intersected(device);
        if (box.isEmpty())
            continue;
        within.clear();
        for (std::size_t i = 0; i < elements.size() && i < reach.size(); ++i) {
            const auto [first, last] = deviceRows(reach[i].first, reach[i].second);
            if (last > box.top() && first <= box.bottom())
                within.push_back(elements[i]);
        }
        painter.setWorldTransform(QTransform());
        if (box != device)
            painter.setClipRect(box);
        painter.fillRect(box, Qt::white);
        painter.setWorldTransform(deviceTransform);
        drawprintpage(painter, within, scale, printSide);
    }
    painter.setClipping(false);
}

} // namespace zvq
