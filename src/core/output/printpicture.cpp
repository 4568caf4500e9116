/*
 * Sizes a page picture for a resolution and draws one permit side into it through drawprintpage,
 * using the scale derived from that size.
 */
#include "core/output/printpicture.h"

#include <QPainter>

#include <cmath>

namespace zvq {

QSize pictureSize(int dpi) {
    // Each dimension is rounded to whole pixels separately.
    return QSize(int(std::lround(double(kPageWidth) * dpi / kPageDpi)),
                 int(std::lround(double(kPageHeight) * dpi / kPageDpi)));
}

PrintScale pictureScale(int dpi) {
    const QSize size = pictureSize(dpi);
    PrintScale scale;
    // The scale comes from the rounded size, so the drawing fills the picture's pixels exactly.
    scale.sx = double(size.width()) / kPageWidth;
    scale.sy = double(size.height()) / kPageHeight;
    return scale;
}

QImage printpicture(std::span<const BlankRecord> elements, int side, int dpi) {
    QImage picture(pictureSize(dpi), QImage::Format_RGB888);
    // Converts inches to metres: 300 dpi gives 11811 dots per metre.
    const int dpm = int(std::lround(dpi / 0.0254));
    picture.setDotsPerMeterX(dpm);
    picture.setDotsPerMeterY(dpm);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    drawprintpage(painter, elements, pictureScale(dpi), side);
    return picture;
}

} // namespace zvq
