/*
 * Feeds any bytes to the zip reader: every listed part is read, then a fixed worksheet path is
 * read and replaced, each call passing 1 << 20.
 */
#include "core/base/ziparchive.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto names = zvq::zipPartNames(bytes))
        for (const QString& name : *names)
            (void)zvq::zipPart(bytes, name, 1 << 20);
    (void)zvq::zipPart(bytes, QStringLiteral("xl/worksheets/sheet1.xml"), 1 << 20);
    (void)zvq::replaceZipPart(bytes, QStringLiteral("xl/worksheets/sheet1.xml"), "<x/>");
    return 0;
}
