/*
 * Writes a picture as an 8-bit RGB PNG in memory. appendChunk frames each chunk with its length
 * and CRC, and encodePng emits the signature, IHDR, an optional pHYs, a single IDAT and IEND in
 * that order. Every row uses the Up filter and is fed to a zlib stream with run-length strategy
 * into an output buffer sized once by deflateBound.
 */
#include "core/output/pngencoder.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace zvq {
namespace {

// PNG stores every integer field big-endian, whatever the host order.
void appendBig32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void appendChunk(QByteArray& out, const char (&type)[5], const QByteArray& data) {
    // The length counts only the data bytes, not the four type bytes or the CRC.
    appendBig32(out, quint32(data.size()));
    // Marks where the type starts, because the CRC covers type and data but not the length before
    // them.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start));
    appendBig32(out, quint32(crc));
}

// Filter type byte placed before each row's data: every byte is stored as its difference from the
// byte directly above.
constexpr Bytef kFilterUp = 2;

} // namespace

QByteArray encodePng(const QImage& source) {
    if (source.isNull())
        return {};
    const QImage picture = source.format() == QImage::Format_RGB888
                               ? source
                               : source.convertToFormat(QImage::Format_RGB888);
    const int width = picture.width();
    const int height = picture.height();
    const size_t rowBytes = size_t(width) * 3;

    // The eight-byte signature every PNG file opens with, ahead of the first chunk.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBig32(header, quint32(width));
    appendBig32(header, quint32(height));
    // 8 bits a sample, RGB, deflate, adaptive filtering, no interlace.
    header.append("\x08\x02\x00\x00\x00", 5);
    appendChunk(out, "IHDR", header);
    // The resolution chunk is written only when both densities are positive; otherwise the file
    // carries no physical size.
    if (picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0) {
        QByteArray phys;
        appendBig32(phys, quint32(picture.dotsPerMeterX()));
        appendBig32(phys, quint32(picture.dotsPerMeterY()));
        phys.append('\x01'); // the unit is the metre
        appendChunk(out, "pHYs", phys);
    }

    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS, 9, Z_RLE) != Z_OK)
        return {};
    // Each row adds one filter byte to its pixels: at 2428 pixels wide a row is 7284 + 1 = 7285
    // bytes.
    const uLong rawBytes = uLong((rowBytes + 1) * size_t(height));
    // deflateBound covers all the input, so one buffer takes the whole stream and deflate never
    // runs out of output space.
    QByteArray data(qsizetype(deflateBound(&z, rawBytes)), Qt::Uninitialized);
    z.next_out = reinterpret_cast<Bytef*>(data.data());
    z.avail_out = uInt(data.size());
    std::vector<Bytef> row(rowBytes + 1);
    const std::vector<uchar> zeros(rowBytes, 0); // the row above the first row
    row[0] = kFilterUp;
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const uchar* line = picture.constScanLine(y);
        const uchar* above = y > 0 ? picture.constScanLine(y - 1) : zeros.data();
        for (size_t i = 0; i < rowBytes; ++i)
            row[i + 1] = Bytef(line[i] - above[i]);
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        // Only the last row finishes the stream; a single-row picture finishes on its first pass.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // Any other return code, or input left unconsumed, marks the encoding failed and stops the
        // loop.
        ok = deflate(&z, flush) == (flush == Z_FINISH ? Z_STREAM_END : Z_OK) && z.avail_in == 0;
    }
    // Keeps only the compressed bytes actually written, dropping the unused tail of the
    // bound-sized buffer.
    data.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    if (!ok)
        return {};
    appendChunk(out, "IDAT", data);
    appendChunk(out, "IEND", {});
    return out;
}

} // namespace zvq
