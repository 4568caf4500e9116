#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/render/pagedraw.h"

#include "support/blankelement.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace zvq;

namespace {

BlankRecord box(int left, int top, int width, int height, bool black = false,
                 const QString& text = {}, int kind = 0) {
    test::BlankElement e(left, top, width, height);
    if (black)
        e.black();
    return e.kind(kind).text(text);
}

struct Pages {
    QImage front = newpage();
    QImage back = newpage();

    explicit Pages(const std::vector<BlankRecord>& elements) {
        PageDrawer().drawPages(elements, front, back);
    }
};

bool isWhite(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }
bool isBlack(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); }

// Where the non-white pixels of an area lie.
struct Ink {
    QRect bounds;
    int pixels = 0;
    int blueish = 0; // pixels whose blue clearly exceeds red and green
    int greyish = 0; // pixels whose channels are about equal
};

Ink inkIn(const QImage& img, QRect area = {}) {
    if (area.isNull())
        area = img.rect();
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == qRgb(255, 255, 255))
                continue;
            ++ink.pixels;
            ink.bounds |= QRect(x, y, 1, 1);
            if (qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60)
                ++ink.blueish;
            if (std::abs(qRed(p) - qBlue(p)) < 20 && std::abs(qGreen(p) - qBlue(p)) < 20)
                ++ink.greyish;
        }
    return ink;
}

int lineHeight(int size = 10) {
    BlankRecord r = box(0, 0, 1, 1);
    r.size = size;
    return QFontMetrics(pagefont(r, false)).height();
}

} // namespace

TEST(PageDraw, PagesAreWhiteRgbAt96Dpi) {
    const QImage page = newpage();
    EXPECT_EQ(page.size(), QSize(777, 1095));
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    EXPECT_EQ(qRound(page.dotsPerMeterX() * 0.0254), 96);
    EXPECT_EQ(inkIn(page).pixels, 0);
}

TEST(PageDraw, ArialResolvesToItsMetricTwin) {
    EXPECT_EQ(QFontInfo(pagefont(QStringLiteral("Arial"), 10, false, false)).family(),
              QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(pagefont(QStringLiteral("Arial Narrow"), 10, true, true)).family(),
              QStringLiteral("Liberation Sans Narrow"));
    EXPECT_EQ(pagefont(QStringLiteral("Arial"), 10, false, false).pixelSize(), 13);
    EXPECT_EQ(pagefontpixels(8), 11);
    EXPECT_EQ(pagefontpixels(11), 15);
}

TEST(PageDraw, BoxesFillExactlyAndLaterOnesCover) {
    const Pages p({box(10, 10, 50, 40, true), box(20, 20, 10, 10),
                   box(100, 10, 30, 20, true, QStringLiteral("Номер"), 2)});
    EXPECT_TRUE(isBlack(p.front, 10, 10));
    EXPECT_TRUE(isBlack(p.front, 59, 49));
    EXPECT_TRUE(isWhite(p.front, 9, 10));
    EXPECT_TRUE(isWhite(p.front, 60, 49));
    EXPECT_TRUE(isWhite(p.front, 59, 50));
    // The empty white element erased its part of the black box.
    EXPECT_TRUE(isWhite(p.front, 20, 20));
    EXPECT_TRUE(isWhite(p.front, 29, 29));
    EXPECT_TRUE(isBlack(p.front, 30, 30));
    // A black element shows its box and nothing of its text.
    const Ink ink = inkIn(p.front, QRect(90, 0, 100, 60));
    EXPECT_EQ(ink.bounds, QRect(100, 10, 30, 20));
    EXPECT_EQ(ink.pixels, 30 * 20);
    EXPECT_EQ(inkIn(p.back).pixels, 0);
}

TEST(PageDraw, BackSideStartsBelowRow1110) {
    const Pages p({box(0, 1111, 10, 5, true), box(100, 1110, 10, 5, true),
                   box(200, 1090, 10, 30, true)});
    EXPECT_EQ(inkIn(p.back).bounds, QRect(0, 1, 10, 5));
    // Top 1110 belongs to the front, below its last row: it shows nowhere.
    EXPECT_EQ(inkIn(p.front).bounds, QRect(200, 1090, 10, 5));
}

TEST(PageDraw, TextStartsOnePixelInAndRunsLineByLine) {
    const int h = lineHeight();
    const Pages p({box(100, 100, 300, 60, false, QStringLiteral("IIII\r\nIIII\r\n"))});
    const Ink first = inkIn(p.front, QRect(0, 100, 777, h));
    const Ink second = inkIn(p.front, QRect(0, 100 + h, 777, h));
    ASSERT_GT(first.pixels, 0);
    ASSERT_GT(second.pixels, 0);
    EXPECT_GE(first.bounds.left(), 101);
    EXPECT_LE(first.bounds.left(), 104);
    EXPECT_EQ(first.bounds.left(), second.bounds.left());
    EXPECT_EQ(second.bounds.top() - first.bounds.top(), h);
    EXPECT_EQ(first.greyish, first.pixels); // fixed text is black
    // The trailing CR LF only adds an empty line.
    EXPECT_EQ(inkIn(p.front, QRect(0, 100 + 2 * h, 777, 995 - 2 * h)).pixels, 0);
}

// A value (a template's text, the title's too) is cut at its element's left and right
// edges, on the page and on a printer page; fixed text runs over its box as laid out.
TEST(PageDraw, TemplatesAreBlueAndValuesAreCutAtTheirElementsEdges) {
    BlankRecord title = box(20, 300, 60, 17, false, QStringLiteral("Заголовок длинный"), 3);
    title.bold = 1;
    const std::vector elements{box(20, 100, 40, 12, false, QStringLiteral("ОтвРукПроизвНабл"), 2),
                               box(20, 200, 300, 10, false, QStringLiteral("a\r\nb\r\nc")), title,
                               box(20, 400, 30, 17, false, QStringLiteral("Длинная надпись"))};
    const Pages p(elements);
    const Ink tmpl = inkIn(p.front, QRect(0, 80, 777, 60));
    EXPECT_GT(tmpl.bounds.right(), 50);
    EXPECT_LE(tmpl.bounds.right(), 59) << "cut at the element's right edge";
    EXPECT_GT(tmpl.blueish, tmpl.pixels / 2);
    const Ink lines = inkIn(p.front, QRect(0, 190, 777, 100));
    EXPECT_GT(lines.bounds.bottom(), 200 + lineHeight()); // below the element's bottom
    const Ink kind3 = inkIn(p.front, QRect(0, 290, 777, 40));
    EXPECT_GT(kind3.pixels, 0);
    EXPECT_LE(kind3.bounds.right(), 79);
    EXPECT_EQ(kind3.greyish, kind3.pixels);
    EXPECT_GT(inkIn(p.front, QRect(0, 390, 777, 40)).bounds.right(), 60) << "fixed text runs on";

    QImage sheet(1600, 1000, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        drawprintpage(painter, elements, PrintScale{2, 2, 0, 0}, 1);
    }
    const Ink printed = inkIn(sheet, QRect(0, 160, 1600, 120));
    EXPECT_GT(printed.bounds.right(), 100);
    EXPECT_LE(printed.bounds.right(), 119);
    EXPECT_GT(inkIn(sheet, QRect(0, 780, 1600, 80)).bounds.right(), 120);
}

TEST(PageDraw, AnyGeometryReadFromABlankDrawsWithoutHarm) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    BlankRecord huge = box(kMax, kMax, kMax, kMax, false, QStringLiteral("x"));
    huge.size = kMax;
    BlankRecord negative = box(kMin, kMin, kMax, kMax, true);
    BlankRecord inverted = box(100, 100, -50, -50, true);
    BlankRecord wide = box(-1000, 500, kMax, 20, true);
    std::vector<BlankRecord> elements = {huge, negative, inverted, wide};
    for (BlankRecord& e : elements)
        e = heldToSheet(e); // as the render table holds them
    const Pages p(elements);
    EXPECT_EQ(inkIn(p.front).bounds, QRect(0, 500, 777, 20));
    EXPECT_EQ(inkIn(p.back).pixels, 0);

    QImage sheet(100, 100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    drawprintpage(painter, elements, PrintScale{1e9, -1e9, kMax, kMin}, 2);
}

TEST(PageDraw, PrinterPageIsScaledAndRoundedHalfToEven) {
    QImage sheet(400, 400, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    const std::vector<BlankRecord> elements = {box(10, 20, 10, 10, true),
                                                box(10, 1140, 10, 10, true)};
    {
        QPainter painter(&sheet);
        drawprintpage(painter, elements, PrintScale{2, 3, 5, 10}, 1);
    }
    // x = R(2 * (10 - 5)) = 10, y = R(3 * (20 - 10)) = 30, 20 x 30; the back element lands
    // far below the sheet.
    EXPECT_EQ(inkIn(sheet).bounds, QRect(10, 30, 20, 30));

    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        drawprintpage(painter, elements, PrintScale{2, 3, 5, 10}, 2);
    }
    // y = R(3 * (1140 - 10 - 1110)) = 60; the front element is above the sheet.
    EXPECT_EQ(inkIn(sheet).bounds, QRect(10, 60, 20, 30));

    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        drawprintpage(painter, std::vector{box(5, 0, 4, 4, true), box(7, 100, 4, 4, true)},
                      PrintScale{0.5, 1, 0, 0}, 1);
    }
    EXPECT_EQ(inkIn(sheet, QRect(0, 0, 50, 10)).bounds.left(), 2);   // 2.5 -> 2
    EXPECT_EQ(inkIn(sheet, QRect(0, 90, 50, 20)).bounds.left(), 4);  // 3.5 -> 4
}

// Boxes that meet in blank units meet on paper at any scale: a black box covered by four
// white quarters shows no sliver of black between them.
TEST(PageDraw, PrinterBoxesThatMeetLeaveNoGap) {
    const std::vector elements{box(20, 20, 300, 31, true), box(20, 20, 137, 15),
                               box(157, 20, 163, 15), box(20, 35, 137, 16),
                               box(157, 35, 163, 16)};
    for (const double scale : {1.0, 1.5625, 3.1248, 3.1251, 6.2497}) {
        QImage sheet(int(400 * scale), int(100 * scale), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        {
            QPainter painter(&sheet);
            drawprintpage(painter, elements, PrintScale{scale, scale, 0, 0}, 1);
        }
        EXPECT_EQ(inkIn(sheet).pixels, 0) << scale;
    }
}

// Printer text is the page surfaces' text magnified by the sheet's scale: the device's own
// resolution changes nothing.
TEST(PageDraw, PrinterTextIsThePageTextMagnified) {
    const std::vector elements{box(10, 10, 300, 20, false, QStringLiteral("ДатаНач"), 2)};
    auto printed = [&](int dpi) {
        QImage sheet(1600, 400, QImage::Format_RGB32);
        sheet.setDotsPerMeterX(qRound(dpi / 0.0254));
        sheet.setDotsPerMeterY(qRound(dpi / 0.0254));
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        drawprintpage(painter, elements, PrintScale{2, 2, 0, 0}, 1);
        return sheet;
    };
    const QImage sheet = printed(192);
    EXPECT_EQ(printed(600), sheet);
    const Ink ink = inkIn(sheet);
    EXPECT_GT(ink.blueish, ink.pixels / 2);
    EXPECT_GE(ink.bounds.left(), 18); // from x 20 + 2, less an italic overhang
    EXPECT_LE(ink.bounds.left(), 26);
    EXPECT_GE(ink.bounds.top(), 20);
    // Twice the page's text, to a pixel of smoothing at either end.
    const Ink page = inkIn(Pages(elements).front);
    EXPECT_NEAR(ink.bounds.width(), 2 * page.bounds.width(), 2);
    EXPECT_NEAR(ink.bounds.height(), 2 * page.bounds.height(), 2);
}

// At a scale of one a printer page is the page surface, pixel for pixel.
TEST(PageDraw, PrinterPageAtScaleOneIsThePageSurface) {
    auto render = std::make_unique<RenderTable>();
    ASSERT_EQ(readblank(kStandardBlankResource, *render).error, BlankError::none);
    const Pages pages(std::vector(render->records().begin(), render->records().end()));
    for (const int side : {1, 2}) {
        QImage sheet = newpage();
        {
            QPainter painter(&sheet);
            drawprintpage(painter, render->records(), PrintScale{}, side);
        }
        EXPECT_EQ(sheet, side == 1 ? pages.front : pages.back) << "side " << side;
    }
}

TEST(PageDraw, StandardBlankShowsItsRulingAndTemplates) {
    QFile resource(kStandardBlankResource);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    test::Sandbox sandbox;
    auto render = std::make_unique<RenderTable>();
    ASSERT_EQ(readblank(sandbox.write("s.zvqb", resource.readAll()), *render).error,
              BlankError::none);
    QImage front = newpage();
    QImage back = newpage();
    PageDrawer().drawPages(render->records(), front, back);

    for (const QImage* page : {&front, &back}) {
        // Nothing in the margins (an italic letter at the edge may lean a pixel over it).
        EXPECT_EQ(inkIn(*page, QRect(0, 0, 23, 1095)).pixels, 0);
        EXPECT_EQ(inkIn(*page, QRect(752, 0, 25, 1095)).pixels, 0);
        const Ink ink = inkIn(*page);
        EXPECT_GT(ink.blueish, 1000);
    }
    // The measures table: its left and right borders run unbroken over all 15 rows.
    for (int y = 368; y < 647; ++y) {
        ASSERT_TRUE(isBlack(front, 25, y)) << y;
        ASSERT_TRUE(isBlack(front, 750, y)) << y;
    }
}
