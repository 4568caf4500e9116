#include "core/render/resample.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zvq {
namespace {

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

double kernelValue(Kernel k, double x) {
    x = std::fabs(x);
    if (k == Kernel::Triangle)
        return x < 1 ? 1 - x : 0;
    if (x < 1)
        return (3 * x * x * x - 6 * x * x + 4) / 6;
    if (x < 2)
        return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0;
}

// For every output position: the first input position and the fixed-point weights of the
// contiguous input positions it reads (edges clamped into the image).
struct Weights {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int16_t> weights; // out * width
    int width = 0;
};

Weights makeTaps(int inSize, int outSize, Kernel k) {
    const double scale = double(outSize) / inSize;
    const double support = (k == Kernel::Triangle ? 1.0 : 2.0) / std::min(scale, 1.0);
    const double stretch = std::min(scale, 1.0); // input distance -> kernel distance
    Weights t;
    t.width = std::min(int(std::ceil(support)) * 2 + 1, inSize);
    t.first.resize(outSize);
    t.count.resize(outSize);
    t.weights.assign(std::size_t(outSize) * t.width, 0);
    std::vector<double> w(t.width);
    for (int o = 0; o < outSize; ++o) {
        const double centre = (o + 0.5) / scale - 0.5;
        const int lo = int(std::floor(centre - support)) + 1;
        const int hi = int(std::ceil(centre + support)) - 1;
        // Taps beyond the edges read the edge pixel, as if the image went on in its colour.
        const int first = std::clamp(lo, 0, inSize - t.width);
        std::fill(w.begin(), w.end(), 0.0);
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const double v = kernelValue(k, (i - centre) * stretch);
            w[std::clamp(i, first, first + t.width - 1) - first] += v;
            sum += v;
        }
        if (sum <= 0) {
            w[std::clamp(int(std::lround(centre)), first, first + t.width - 1) - first] = 1;
            sum = 1;
        }
        t.first[o] = first;
        t.count[o] = t.width;
        // Quantise so that the weights sum exactly to one.
        int total = 0, largest = 0;
        int16_t* q = &t.weights[std::size_t(o) * t.width];
        for (int i = 0; i < t.width; ++i) {
            q[i] = int16_t(std::lround(w[i] / sum * kOne));
            total += q[i];
            if (q[i] > q[largest])
                largest = i;
        }
        q[largest] = int16_t(q[largest] + (kOne - total));
    }
    return t;
}

// N is the number of weights per output pixel when known at compile time, 0 otherwise.
template <int N>
void horizontalPass(const QImage& src, const Weights& hx, int dw, uint16_t* mid) {
    const int n = N ? N : hx.width;
    const int rowLen = dw * 3;
    constexpr int down = kShift - 8, half = 1 << (down - 1);
    for (int y = 0; y < src.height(); ++y) {
        const uchar* in = src.constScanLine(y);
        uint16_t* out = mid + std::size_t(y) * rowLen;
        for (int x = 0; x < dw; ++x) {
            const int16_t* w = &hx.weights[std::size_t(x) * hx.width];
            const uchar* p = in + hx.first[x] * 3;
            int32_t r = 0, g = 0, b = 0;
            for (int i = 0; i < n; ++i, p += 3) {
                r += w[i] * p[0];
                g += w[i] * p[1];
                b += w[i] * p[2];
            }
            out[x * 3] = uint16_t((r + half) >> down);
            out[x * 3 + 1] = uint16_t((g + half) >> down);
            out[x * 3 + 2] = uint16_t((b + half) >> down);
        }
    }
}

void resampleInto(const QImage& src, QImage& dst, Kernel kernel) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0)
        return;
    const Weights hx = makeTaps(sw, dw, kernel);
    const Weights vy = makeTaps(sh, dh, kernel);

    // Horizontal pass into 8.8 fixed point, one row of dw * 3 values per source row.
    const int rowLen = dw * 3;
    // Kept per thread between calls: fresh pages of memory cost more than the filtering.
    thread_local std::vector<uint16_t> mid;
    mid.resize(std::size_t(sh) * rowLen);
    switch (hx.width) { // the common tap counts get a loop the compiler unrolls
    case 3: horizontalPass<3>(src, hx, dw, mid.data()); break;
    case 5: horizontalPass<5>(src, hx, dw, mid.data()); break;
    case 7: horizontalPass<7>(src, hx, dw, mid.data()); break;
    case 9: horizontalPass<9>(src, hx, dw, mid.data()); break;
    default: horizontalPass<0>(src, hx, dw, mid.data()); break;
    }

    // Vertical pass: whole rows at a time, which the compiler vectorises.
    thread_local std::vector<int32_t> acc;
    acc.resize(rowLen);
    for (int y = 0; y < dh; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int16_t* w = &vy.weights[std::size_t(y) * vy.width];
        for (int i = 0, n = vy.count[y]; i < n; ++i) {
            const uint16_t* row = &mid[std::size_t(vy.first[y] + i) * rowLen];
            const int32_t wi = w[i];
            for (int x = 0; x < rowLen; ++x)
                acc[x] += wi * row[x];
        }
        uchar* out = dst.scanLine(y);
        constexpr int down = kShift + 8;
        constexpr int32_t half = 1 << (down - 1);
        for (int x = 0; x < rowLen; ++x)
            out[x] = uchar(std::clamp((acc[x] + half) >> down, 0, 255));
    }
}

} // namespace

void resample(const QImage& src, QImage& dst, Kernel kernel) {
    if (dst.format() != QImage::Format_RGB888)
        dst = QImage(dst.size(), QImage::Format_RGB888);
    if (src.format() != QImage::Format_RGB888)
        resampleInto(src.convertToFormat(QImage::Format_RGB888), dst, kernel);
    else
        resampleInto(src, dst, kernel);
}

void resamplePair(const QImage& src1, QImage& dst1, const QImage& src2, QImage& dst2, Kernel kernel) {
    // A pool thread, not a new one: it keeps its scratch memory from one rebuild to the next.
    QFuture<void> second = QtConcurrent::run([&] { resample(src2, dst2, kernel); });
    resample(src1, dst1, kernel);
    second.waitForFinished();
}

} // namespace zvq
