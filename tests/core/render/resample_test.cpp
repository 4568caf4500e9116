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

QImage stbReference(const QImage& src, QSize size, stbir_filter filter) {
    QImage out(size, QImage::Format_RGB888);
    stbir_resize_uint8_generic(src.constBits(), src.width(), src.height(), int(src.bytesPerLine()),
                               out.bits(), size.width(), size.height(), int(out.bytesPerLine()), 3,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, filter,
                               STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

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

    const QImage a = pageLike(777, 1095), b = pageLike(777, 1095).mirrored();
    QImage pa(400, 564, QImage::Format_RGB888), pb(400, 564, QImage::Format_RGB888);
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
    resample(page, empty, Kernel::BSpline); // nothing to do, no crash
}
