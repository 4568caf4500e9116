#pragma once

#include <QByteArray>
#include <QImage>

namespace zvq {

// A lossless PNG of a picture (stored as 8-bit RGB), with its resolution. Made for the
// large, mostly white pictures of the permit's sides: every row is filtered against the
// row above and compressed as runs of repeated bytes, four times faster than a general
// PNG writer at its default level for a file under twice the size. Empty for a null
// picture.
QByteArray encodePng(const QImage& picture);

} // namespace zvq
