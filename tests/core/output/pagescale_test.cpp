#include "core/output/pagescale.h"
#include "core/output/permitsheets.h"

#include "support/blankelement.h"
#include "support/pdftools.h"
#include "support/sandbox.h"

#include <QPdfWriter>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

QPageLayout layout(QPageSize::PageSizeId size, double marginPoints) {
    const QMarginsF m(marginPoints, marginPoints, marginPoints, marginPoints);
    return QPageLayout(QPageSize(size), QPageLayout::Portrait, m, QPageLayout::Point);
}

} // namespace

TEST(PageScale, TheWholeSheetInXAndYWithOffsetsInBlankUnits) {
    struct Case {
        const char* what;
        PrintScale scale;
        double sx, sy;
        int ox, oy;
    };
    const Case cases[] = {
        // A4 of 595 x 842 points at 600 dpi is 4958 x 7017 pixels.
        {"A4, no border", pageScale(layout(QPageSize::A4, 0), 600), 4958.0 / 777, 7017.0 / 1095, 0,
         0},
        // A quarter inch is 150 pixels: 23.51 and 23.41 units.
        {"A4, 1/4 inch border", pageScale(layout(QPageSize::A4, 18), 600), 4958.0 / 777,
         7017.0 / 1095, 24, 23},
        // Letter is wider and shorter: each direction is stretched on its own.
        {"Letter, 1/4 inch border", pageScale(layout(QPageSize::Letter, 18), 600), 5100.0 / 777,
         6600.0 / 1095, 23, 25},
        // Halves go to the even neighbour.
        {"2.5 units", pageScale(QSize(1554, 2190), QPoint(5, 7)), 2, 2, 2, 4},
        {"an empty sheet", pageScale(QSize(0, 0), QPoint(10, 10)), 0, 0, 0, 0},
        // Into the printable area: 300 pixels less each way, from the area's corner.
        {"A4 into the printable area",
         pageScale(layout(QPageSize::A4, 18), 600, PrintArea::Printable), 4658.0 / 777,
         6717.0 / 1095, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.scale.sx, c.sx) << c.what;
        EXPECT_DOUBLE_EQ(c.scale.sy, c.sy) << c.what;
        EXPECT_EQ(c.scale.ox, c.ox) << c.what;
        EXPECT_EQ(c.scale.oy, c.oy) << c.what;
    }
}

// On a device whose printable area starts a quarter inch into the sheet, blank coordinates
// still refer to the sheet; a sheet of other proportions is covered all the same.
TEST(PageScale, BlankCoordinatesReferToTheSheet) {
    test::Sandbox box;
    const std::vector<BlankRecord> elements = {test::BlankElement(100, 200, 300, 400).black(),
                                                test::BlankElement(0, 1111, 777, 1095).black()};
    for (const QPageSize::PageSizeId size : {QPageSize::A4, QPageSize::Letter}) {
        const QString path = box.path() + QStringLiteral("/sheet.pdf");
        {
            QPdfWriter pdf(path);
            pdf.setResolution(600);
            pdf.setPageLayout(layout(size, 18));
            ASSERT_TRUE(drawElementSheets(pdf, {1, 2}, elements));
        }
        const QSizeF points = QPageSize(size).size(QPageSize::Point);
        const QImage front = test::pdfPage(path, 1, 72);
        ASSERT_FALSE(front.isNull());
        const QRect ink = test::darkInk(front);
        const double kx = points.width() / 777, ky = points.height() / 1095;
        EXPECT_NEAR(ink.left(), 100 * kx, 1.5) << size;
        EXPECT_NEAR(ink.top(), 200 * ky, 1.5) << size;
        EXPECT_NEAR(ink.right() + 1, 400 * kx, 1.5) << size;
        EXPECT_NEAR(ink.bottom() + 1, 600 * ky, 1.5) << size;

        // The back's box covers the whole page: every part inside the printable area is
        // black, up to its edges.
        const QImage back = test::pdfPage(path, 2, 72);
        const QRect printable = QRect(QPoint(0, 0), back.size()).adjusted(19, 19, -19, -19);
        int white = 0;
        for (int y = printable.top(); y <= printable.bottom(); ++y)
            for (int x = printable.left(); x <= printable.right(); ++x)
                white += qGray(back.pixel(x, y)) >= 128;
        EXPECT_EQ(white, 0) << size;
    }
}

// Fitted into the printable area, the page's edges land on the area's: the blank's top
// line and bottom border are no longer cut by a printer with a wide unprintable margin.
TEST(PageScale, FittedIntoThePrintableArea) {
    test::Sandbox box;
    const std::vector<BlankRecord> elements = {test::BlankElement(0, 0, 777, 1095).black()};
    const QString path = box.path() + QStringLiteral("/fitted.pdf");
    {
        QPdfWriter pdf(path);
        pdf.setResolution(600);
        pdf.setPageLayout(layout(QPageSize::A4, 18));
        ASSERT_TRUE(drawElementSheets(pdf, {1}, elements, PrintArea::Printable));
    }
    const QRect ink = test::darkInk(test::pdfPage(path, 1, 72));
    EXPECT_NEAR(ink.left(), 18, 1);
    EXPECT_NEAR(ink.top(), 18, 1);
    EXPECT_NEAR(ink.right() + 1, 595 - 18, 1);
    EXPECT_NEAR(ink.bottom() + 1, 842 - 18, 1);
}

// Fitting is asked for only where it is needed: when, at its true scale, some side's ink
// would lie where the device cannot print. Ink is what counts, not boxes: a white box
// without text reaching the edge leaves none.
TEST(PageScale, FittingOnlyWhereInkWouldBeCut) {
    using test::BlankElement;
    struct Case {
        const char* what;
        std::vector<BlankRecord> elements;
        double margin; // points on each side
        std::vector<int> sides;
        PrintArea area;
    } cases[] = {
        {"ink inside the border", {BlankElement(100, 200, 300, 400).black()}, 18, {1}, PrintArea::Sheet},
        {"ink over the whole sheet", {BlankElement(0, 0, 777, 1095).black()}, 18, {1}, PrintArea::Printable},
        {"the same on a device without a border", {BlankElement(0, 0, 777, 1095).black()}, 0, {1},
         PrintArea::Sheet},
        {"a white box to the edge", {BlankElement(0, 0, 777, 1095)}, 18, {1}, PrintArea::Sheet},
        {"a rule five units from the bottom", {BlankElement(100, 1089, 300, 1).black()}, 18, {1},
         PrintArea::Printable},
        {"only the back side reaches the edge",
         {BlankElement(100, 200, 300, 400).black(), BlankElement(0, 1111, 10, 10).black()}, 18, {1, 2},
         PrintArea::Printable},
        {"the back side is not printed",
         {BlankElement(100, 200, 300, 400).black(), BlankElement(0, 1111, 10, 10).black()}, 18, {1},
         PrintArea::Sheet},
        {"nothing at all", {}, 18, {1, 2}, PrintArea::Sheet},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedPrintArea(layout(QPageSize::A4, c.margin), 600, c.elements, c.sides), c.area)
            << c.what;
}
