#include "render/pagedraw.h"

#include <QFontMetrics>
#include <QPainter>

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

QFont makeFont(const QString& family, bool bold, bool italic) {
    substituteFonts();
    QFont f(family);
    f.setBold(bold);
    f.setItalic(italic);
    // Text on the original surfaces is not kerned; kerning would change where lines break.
    f.setKerning(false);
    return f;
}

constexpr QRgb kTemplateColour = qRgb(0, 0, 255);

// The editor offers 8 to 25 points; any other stored size is held to what a page can show,
// so that a damaged blank cannot ask for glyphs of gigantic size.
int fontPoints(int size) { return std::clamp(size, 1, 300); }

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

// Round to nearest, halves to even (the default floating-point rounding mode); far-off
// values are held where they cannot overflow.
qint64 R(double v) { return qint64(std::nearbyint(std::clamp(v, -1e12, 1e12))); }

// A blank may hold any geometry. Coordinates this far off every device stay out of sight
// when clamped, and arithmetic on them cannot overflow.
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

} // namespace

QImage newpage() {
    QImage page(kPageWidth, kPageHeight, QImage::Format_RGB888);
    const int dpm = int(std::lround(kPageDpi / 0.0254));
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    page.fill(Qt::white);
    return page;
}

int pagefontpixels(int size) {
    return int(std::lround(screenfontsize(size, kPageDpi) * double(kPageDpi) / 72.0));
}

QFont pagefont(const QString& family, int size, bool bold, bool italic) {
    QFont f = makeFont(family, bold, italic);
    f.setPixelSize(pagefontpixels(fontPoints(size)));
    return f;
}

QFont pagefont(const TBlankRecord& element, bool italic) {
    return pagefont(element.fontName(), element.size, element.isBold(), italic);
}

const PageDrawer::Font& PageDrawer::font(const TBlankRecord& element, bool italic) {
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
    const QFontMetrics m(f.font);
    f.ascent = m.ascent();
    // The extent of "I" is the font's cell height, whatever the letter's own ink.
    f.lineHeight = m.height();
    fonts_.push_back(std::move(f));
    return fonts_.back();
}

void PageDrawer::drawpages(std::span<const TBlankRecord> elements, QImage& frontPage,
                           QImage& backPage) {
    frontPage.fill(Qt::white);
    backPage.fill(Qt::white);
    // The fonts are built before painting starts: the cache may grow and move its entries.
    // A blank uses a handful of fonts; a cache that has seen many blanks starts afresh.
    if (fonts_.size() > 64)
        fonts_.clear();
    for (const TBlankRecord& e : elements)
        if (!e.isBlack() && e.text[0] != 0)
            font(e, e.isTemplate());
    struct Side {
        QPainter painter;
        const Font* font = nullptr;
    };
    Side front;
    Side back;
    front.painter.begin(&frontPage);
    back.painter.begin(&backPage);
    for (const TBlankRecord& e : elements) {
        const bool onBack = e.top > kBackTop;
        Side& side = onBack ? back : front;
        QPainter& p = side.painter;
        const qint64 x = e.left;
        const qint64 y = onBack ? qint64(e.top) - kBackTop : e.top;
        if (e.isBlack()) {
            p.fillRect(fillBox(x, y, e.width, e.height), Qt::black);
            continue;
        }
        p.fillRect(fillBox(x, y, e.width, e.height), Qt::white);
        if (e.text[0] == 0 || !isNear(x, y))
            continue; // one empty line, or text far off the page: nothing to draw
        const bool italic = e.isTemplate();
        const Font& f = font(e, italic);
        if (side.font != &f) {
            p.setFont(f.font);
            p.setPen(italic ? QColor(kTemplateColour) : QColor(Qt::black));
            side.font = &f;
        }
        forEachLine(e.textString(), [&](QStringView line, int index) {
            if (!line.isEmpty())
                p.drawText(QPoint(int(x) + 1, int(y) + index * f.lineHeight + f.ascent),
                           line.toString());
        });
    }
}

void drawprintpage(QPainter& painter, std::span<const TBlankRecord> elements,
                   const PrintScale& scale, int printSide) {
    const int indent = int(clampFar(R(scale.sx * 1)));
    for (const TBlankRecord& e : elements) {
        // The other side's elements would land off the sheet, where a printer cuts them
        // away; in a document (a PDF, a spooled job) they would still be there, invisible,
        // and found by a text search on the wrong page.
        if ((e.top > kBackTop) != (printSide == 2))
            continue;
        double top = double(e.top) - scale.oy;
        if (printSide == 2)
            top -= kBackTop;
        const qint64 x = R(scale.sx * (double(e.left) - scale.ox));
        const qint64 y = R(scale.sy * top);
        const qint64 w = R(scale.sx * e.width);
        const qint64 h = R(scale.sy * e.height);
        if (e.isBlack()) {
            painter.fillRect(fillBox(x, y, w, h), Qt::black);
            continue;
        }
        painter.fillRect(fillBox(x, y, w, h), Qt::white);
        if (e.text[0] == 0 || !isNear(x, y))
            continue;
        const bool italic = e.isTemplate();
        QFont f = makeFont(e.fontName(), e.isBold(), italic);
        f.setPointSize(fontPoints(e.size));
        painter.setFont(f);
        painter.setPen(italic ? QColor(kTemplateColour) : QColor(Qt::black));
        const QFontMetrics m(f, painter.device());
        const int ascent = m.ascent();
        const int lineHeight = m.height(); // the extent of "I", as on the page surfaces
        forEachLine(e.textString(), [&](QStringView line, int index) {
            if (!line.isEmpty())
                painter.drawText(QPoint(int(x) + indent, int(y) + index * lineHeight + ascent),
                                 line.toString());
        });
    }
}

} // namespace zvq
