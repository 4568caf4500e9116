#include "core/render/resample.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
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

// The taps of the last sizes met, kept per thread: a preview resamples the same sizes
// again and again, often a few rows at a time.
std::shared_ptr<const Weights> cachedTaps(int inSize, int outSize, Kernel k) {
    struct Entry {
        int in, out;
        Kernel kernel;
        std::shared_ptr<const Weights> taps;
    };
    thread_local std::vector<Entry> cache;
    for (const Entry& e : cache)
        if (e.in == inSize && e.out == outSize && e.kernel == k)
            return e.taps;
    if (cache.size() >= 8)
        cache.erase(cache.begin());
    cache.push_back(Entry{inSize, outSize, k, std::make_shared<const Weights>(makeTaps(inSize, outSize, k))});
    return cache.back().taps;
}

// One source row into 8.8 fixed point; N is the number of weights per output pixel when
// known at compile time, 0 otherwise.
template <int N>
void horizontalRow(const uchar* in, const Weights& hx, int dw, uint16_t* out) {
    const int n = N ? N : hx.width;
    constexpr int down = kShift - 8, half = 1 << (down - 1);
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

RowSpans resampleInto(const QImage& src, QImage& dst, Kernel kernel, const RowSpans& rows) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0)
        return {};
    const std::shared_ptr<const Weights> horizontal = cachedTaps(sw, dw, kernel);
    const std::shared_ptr<const Weights> vertical = cachedTaps(sh, dh, kernel);
    const Weights& hx = *horizontal;
    const Weights& vy = *vertical;

    // The output rows that read a source row of `rows`, and the source rows they read.
    RowSpans written;
    thread_local std::vector<char> needed;
    needed.assign(std::size_t(sh), 0);
    for (int y = 0; y < dh; ++y) {
        if (!rows.intersects(vy.first[y], vy.first[y] + vy.count[y]))
            continue;
        written.add(y, y + 1);
        std::fill_n(needed.begin() + vy.first[y], vy.count[y], 1);
    }

    // Horizontal pass into 8.8 fixed point, one row of dw * 3 values per source row.
    const int rowLen = dw * 3;
    // Kept per thread between calls: fresh pages of memory cost more than the filtering.
    thread_local std::vector<uint16_t> mid;
    mid.resize(std::size_t(sh) * rowLen);
    void (*pass)(const uchar*, const Weights&, int, uint16_t*) = nullptr;
    switch (hx.width) { // the common tap counts get a loop the compiler unrolls
    case 3: pass = horizontalRow<3>; break;
    case 5: pass = horizontalRow<5>; break;
    case 7: pass = horizontalRow<7>; break;
    case 9: pass = horizontalRow<9>; break;
    default: pass = horizontalRow<0>; break;
    }
    for (int y = 0; y < sh; ++y)
        if (needed[std::size_t(y)])
            pass(src.constScanLine(y), hx, dw, &mid[std::size_t(y) * rowLen]);

    // Vertical pass: whole rows at a time, which the compiler vectorises.
    thread_local std::vector<int32_t> acc;
    acc.resize(rowLen);
    for (const auto& [from, to] : written.spans()) {
        for (int y = from; y < to; ++y) {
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
    return written;
}

} // namespace

RowSpans resample(const QImage& src, QImage& dst, Kernel kernel, const RowSpans& rows) {
    const bool remade = dst.format() != QImage::Format_RGB888;
    if (remade) // a picture made anew is written whole
        dst = QImage(dst.size(), QImage::Format_RGB888);
    const QImage in = src.format() == QImage::Format_RGB888 ? src : src.convertToFormat(QImage::Format_RGB888);
    return resampleInto(in, dst, kernel, remade ? RowSpans::every() : rows);
}

std::pair<RowSpans, RowSpans> resamplePair(const QImage& src1, QImage& dst1, const RowSpans& rows1,
                                           const QImage& src2, QImage& dst2, const RowSpans& rows2,
                                           Kernel kernel) {
    RowSpans written2;
    // A pool thread, not a new one: it keeps its scratch memory from one rebuild to the next.
    QFuture<void> second = QtConcurrent::run([&] { written2 = resample(src2, dst2, kernel, rows2); });
    RowSpans written1 = resample(src1, dst1, kernel, rows1);
    second.waitForFinished();
    return {std::move(written1), std::move(written2)};
}

} // namespace zvq
