#pragma once

#include <QImage>

namespace zvq {

// Separable two-pass resampling (horizontal, then vertical) of 24-bit RGB images.
// When shrinking, the kernel is widened by the reduction factor and each output pixel's
// weights sum to 1. Weights are precomputed per call in 14-bit fixed point.
enum class Kernel {
    BSpline,  // cubic B-spline, support 2
    Triangle, // linear, support 1 (bilinear when enlarging)
};

// Resamples `src` into `dst` (Format_RGB888), whose size says the target size.
void resample(const QImage& src, QImage& dst, Kernel kernel);

// Resamples two sources at once, on two threads: the preview's front and back pages.
void resamplePair(const QImage& src1, QImage& dst1, const QImage& src2, QImage& dst2, Kernel kernel);

} // namespace zvq
