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

// Round to nearest, halves to even (the default floating-point rounding mode); far-off
// values are held where they cannot overflow.
qint64 R(double v) { return qint64(std::nearbyint(std::clamp(v, -1e12, 1e12))); }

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

// Copies a drawn 32-bit surface onto a page of the same size, into the page's own pixels
// (no page-sized allocation per render).
void copyPage(const QImage& surface, QImage& page) {
    if (page.size() != surface.size()) {
        page = surface.convertToFormat(page.format());
        return;
    }
    QPainter p(&page);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, surface);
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

void PageDrawer::drawpages(std::span<const BlankRecord> elements, QImage& frontPage,
                           QImage& backPage) {
    // Text blends several times faster onto 32-bit pixels than onto the pages' 24-bit ones,
    // which matters for a blank full of large letters: the drawing goes to 32-bit surfaces
    // that are copied onto the pages at the end.
    for (auto [page, surface] : {std::pair{&frontPage, &front_}, std::pair{&backPage, &back_}}) {
        if (surface->size() != page->size())
            *surface = QImage(page->size(), QImage::Format_RGB32);
        surface->setDotsPerMeterX(page->dotsPerMeterX());
        surface->setDotsPerMeterY(page->dotsPerMeterY());
        surface->fill(Qt::white);
    }
    // The fonts are built before painting starts: the cache may grow and move its entries.
    // A blank uses a handful of fonts; a cache that has seen many blanks starts afresh.
    if (fonts_.size() > 64)
        fonts_.clear();
    for (const BlankRecord& e : elements)
        if (!e.isBlack() && e.text[0] != 0)
            font(e, e.isTemplate());
    struct Side {
        QPainter painter;
        const Font* font = nullptr;
    };
    Side front;
    Side back;
    front.painter.begin(&front_);
    back.painter.begin(&back_);
    for (const BlankRecord& e : elements) {
        const bool onBack = e.top > kBackTop;
        Side& side = onBack ? back : front;
        QPainter& p = side.painter;
        const int x = e.left;
        const int y = onBack ? e.top - kBackTop : e.top;
        const QRect box(x, y, e.width, e.height);
        if (e.isBlack()) {
            p.fillRect(box, Qt::black);
            continue;
        }
        p.fillRect(box, Qt::white);
        if (e.text[0] == 0)
            continue; // one empty line: nothing to draw
        const bool italic = e.isTemplate();
        const Font& f = font(e, italic);
        if (side.font != &f) {
            p.setFont(f.font);
            p.setPen(italic ? QColor(kTemplateColour) : QColor(Qt::black));
            side.font = &f;
        }
        drawLines(p, e.textString(), QPointF(x + 1, y), f.spacing);
    }
    front.painter.end();
    back.painter.end();
    copyPage(front_, frontPage);
    copyPage(back_, backPage);
}

void drawprintpage(QPainter& painter, std::span<const BlankRecord> elements,
                   const PrintScale& scale, int printSide) {
    const int indent = int(clampFar(R(scale.sx * 1)));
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
        const qint64 x = R(scale.sx * left);
        const qint64 y = R(scale.sy * top);
        const qint64 w = R(scale.sx * (left + e.width)) - x;
        const qint64 h = R(scale.sy * (top + e.height)) - y;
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
        painter.setFont(font->font);
        painter.setPen(italic ? QColor(kTemplateColour) : QColor(Qt::black));
        // The text is laid out in blank units, as on the page surfaces, and the device only
        // magnifies it: where a line ends does not depend on the device's resolution.
        painter.setWorldTransform(
            QTransform(scale.sx, 0, 0, scale.sy, double(x + indent), double(y)) * deviceTransform);
        drawLines(painter, e.textString(), QPointF(0, 0), font->spacing);
        painter.setWorldTransform(deviceTransform);
    }
}

} // namespace zvq
