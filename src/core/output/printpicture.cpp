#include "core/output/printpicture.h"

#include "core/render/pagedraw.h"

#include <QPainter>

#include <cmath>

namespace zvq {

QImage printpicture(std::span<const BlankRecord> elements, int side, int dpi) {
    const int width = int(std::lround(double(kPageWidth) * dpi / kPageDpi));
    const int height = int(std::lround(double(kPageHeight) * dpi / kPageDpi));
    QImage picture(width, height, QImage::Format_RGB888);
    // The resolution first: fonts take their point sizes on the picture's own dots.
    const int dpm = int(std::lround(dpi / 0.0254));
    picture.setDotsPerMeterX(dpm);
    picture.setDotsPerMeterY(dpm);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    PrintScale scale;
    scale.sx = double(width) / kPageWidth;
    scale.sy = double(height) / kPageHeight;
    drawprintpage(painter, elements, scale, side);
    return picture;
}

} // namespace zvq
