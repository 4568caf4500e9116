#pragma once

#include "core/render/rowspans.h"

#include <QImage>

#include <utility>

namespace zvq {

// Separable two-pass resampling (horizontal, then vertical) of 24-bit RGB images.
// When shrinking, the kernel is widened by the reduction factor and each output pixel's
// weights sum to 1. Weights are precomputed per call in 14-bit fixed point.
enum class Kernel {
    BSpline,  // cubic B-spline, support 2
    Triangle, // linear, support 1 (bilinear when enlarging)
};

// Resamples `src` into `dst` (Format_RGB888), whose size says the target size: only the
// rows of `dst` that read a source row of `rows`, the others keeping what they show (a
// `dst` of another format is made anew and written whole). Gives the rows written.
RowSpans resample(const QImage& src, QImage& dst, Kernel kernel, const RowSpans& rows = RowSpans::every());

// Resamples two sources at once, on two threads: the preview's front and back pages.
std::pair<RowSpans, RowSpans> resamplePair(const QImage& src1, QImage& dst1, const RowSpans& rows1,
                                           const QImage& src2, QImage& dst2, const RowSpans& rows2,
                                           Kernel kernel);

} // namespace zvq
