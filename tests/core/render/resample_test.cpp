/*
 * Compares the resample function with stb_image_resize as a reference on page-like pictures. It
 * also checks that flat colours stay exact, that the paired call equals two single calls, that
 * tiny and null outputs work, and that the incremental form, which rewrites only output rows
 * reading changed source rows, equals a full resample. RowSpans is tested last: it is the
 * half-open row set that those calls take and return.
 */
#include "core/render/resample.h"

#include <QPainter>
#include <gtest/gtest.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <random>

using namespace zvq;

namespace {

// A page-like picture: white, black ruling, grey text-like noise.
QImage pageLike(int w, int h) {
    // Rules a line every 37 rows from row 10 and every 120 columns from column 25, then sets 4000
    // pixels to random red and green with full blue; the fixed seed 7 makes the picture the same
    // on every run.
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 10; y < h; y += 37)
        p.fillRect(0, y, w, 1, Qt::black);
    for (int x = 25; x < w; x += 120)
        p.fillRect(x, 0, 1, h, Qt::black);
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; ++i)
        img.setPixelColor(int(rng() % w), int(rng() % h), QColor(rng() % 256, rng() % 256, 255));
    return img;
}

// Strides come from bytesPerLine because QImage pads each row to a multiple of four bytes: 777 × 3
// = 2331 bytes of pixels take 2332 per row. The call asks for three channels, no alpha, clamped
// edges and a linear colour space.
QImage stbReference(const QImage& src, QSize size, stbir_filter filter) {
    QImage out(size, QImage::Format_RGB888);
    stbir_resize_uint8_generic(src.constBits(), src.width(), src.height(), int(src.bytesPerLine()),
                               out.bits(), size.width(), size.height(), int(out.bytesPerLine()), 3,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, filter,
                               STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

// Returns the largest difference between matching bytes; it reads only width × 3 bytes per row, so
// padding is skipped, and it expects both images to be RGB888 of the same size.
int maxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x)
            worst = std::max(worst, std::abs(pa[x] - pb[x]));
    }
    return worst;
}

} // namespace

TEST(Resample, MatchesTheReferenceResampler) {
    const QImage page = pageLike(777, 1095);
    struct Case {
        QSize size;
        Kernel kernel;
        stbir_filter filter;
    } cases[] = {
        {QSize(636, 896), Kernel::BSpline, STBIR_FILTER_CUBICBSPLINE},  // two sides, 1320 px
        {QSize(300, 423), Kernel::BSpline, STBIR_FILTER_CUBICBSPLINE},  // whole, small window
        {QSize(1200, 1691), Kernel::Triangle, STBIR_FILTER_TRIANGLE},   // by width, enlarged
        {QSize(636, 896), Kernel::Triangle, STBIR_FILTER_TRIANGLE},
    };
    for (const Case& c : cases) {
        QImage ours(c.size, QImage::Format_RGB888);
        resample(page, ours, c.kernel);
        // Up to 2 levels of difference per channel are allowed against the reference.
        EXPECT_LE(maxDifference(ours, stbReference(page, c.size, c.filter)), 2)
            << c.size.width() << "x" << c.size.height();
    }
}

TEST(Resample, FlatColoursStayExactAndThePairMatchesSingleCalls) {
    QImage white(777, 1095, QImage::Format_RGB888);
    white.fill(Qt::white);
    QImage out(333, 470, QImage::Format_RGB888);
    resample(white, out, Kernel::BSpline);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(332, 469), QColor(Qt::white));

    // With its default arguments mirrored() flips vertically, so b is a different picture of the
    // same size.
    const QImage a = pageLike(777, 1095), b = pageLike(777, 1095).mirrored();
    QImage pa(400, 564, QImage::Format_RGB888), pb(400, 564, QImage::Format_RGB888);
    // Every row of both pictures is requested, so the results must equal two separate resample
    // calls exactly.
    resamplePair(a, pa, RowSpans::every(), b, pb, RowSpans::every(), Kernel::BSpline);
    QImage sa(400, 564, QImage::Format_RGB888), sb(400, 564, QImage::Format_RGB888);
    resample(a, sa, Kernel::BSpline);
    resample(b, sb, Kernel::BSpline);
    EXPECT_EQ(pa, sa);
    EXPECT_EQ(pb, sb);
}

TEST(Resample, TinyAndDegenerateSizes) {
    const QImage page = pageLike(777, 1095);
    for (QSize s : {QSize(1, 1), QSize(2, 3), QSize(777, 1), QSize(1, 1095)}) {
        QImage out(s, QImage::Format_RGB888);
        resample(page, out, Kernel::BSpline);
        EXPECT_EQ(out.size(), s);
    }
    QImage empty;
    // A null output image is accepted and nothing is written.
    resample(page, empty, Kernel::BSpline); // nothing to do, no crash
}

// A picture resampled once, then again for the rows of its source that changed, is the
// changed source resampled whole, shrunk or enlarged, with either kernel; the rows
// written are those that read a changed row, a few, not the picture.
TEST(Resample, RowsThatChangedGiveTheWholeResample) {
    const QImage before = pageLike(777, 1095);
    QImage after = before.copy();
    {
        QPainter p(&after);
        p.fillRect(100, 400, 300, 14, Qt::blue);
        p.fillRect(0, 1090, 777, 5, Qt::black); // the last rows, where the taps meet the edge
    }
    // The spans match the painted rows: fillRect at 400 with height 14 covers rows 400 to 413, so
    // the half-open span is 400 to 414, and the black band is 1090 to 1095.
    RowSpans changed;
    changed.add(400, 414);
    changed.add(1090, 1095);
    for (const auto& [size, kernel] : {std::pair{QSize(636, 896), Kernel::BSpline},
                                       std::pair{QSize(1200, 1691), Kernel::Triangle},
                                       std::pair{QSize(300, 423), Kernel::BSpline}}) {
        SCOPED_TRACE(size.width());
        QImage incremental(size, QImage::Format_RGB888);
        resample(before, incremental, kernel);
        // The incremental call overwrites the earlier resample of the old picture and returns the
        // output rows it wrote.
        const RowSpans written = resample(after, incremental, kernel, changed);
        QImage whole(size, QImage::Format_RGB888);
        resample(after, whole, kernel);
        EXPECT_EQ(incremental, whole);
        int rows = 0;
        for (const auto& [from, to] : written.spans())
            rows += to - from;
        EXPECT_LT(rows, size.height() / 10);
        // Source rows changed at the bottom must reach the last output row.
        EXPECT_TRUE(written.intersects(size.height() - 1, size.height()));
    }
}

TEST(RowSpans, SpansThatOverlapOrMeetBecomeOne) {
    RowSpans rows;
    rows.add(10, 20);
    rows.add(30, 40);
    // An empty span adds nothing.
    rows.add(5, 5); // nothing
    EXPECT_EQ(rows.spans(), (std::vector<std::pair<int, int>>{{10, 20}, {30, 40}}));
    rows.add(20, 25); // meets the first
    rows.add(38, 50); // overlaps the second
    EXPECT_EQ(rows.spans(), (std::vector<std::pair<int, int>>{{10, 25}, {30, 50}}));
    rows.add(0, 100); // covers both
    EXPECT_EQ(rows.spans(), (std::vector<std::pair<int, int>>{{0, 100}}));
    // Spans are half-open: 0 to 100 covers row 99 but not row 100, and an empty set intersects
    // nothing.
    EXPECT_TRUE(rows.intersects(99, 200));
    EXPECT_FALSE(rows.intersects(100, 200));
    EXPECT_FALSE(rows.intersects(-10, 0));
    EXPECT_FALSE(RowSpans().intersects(0, 10));
}
