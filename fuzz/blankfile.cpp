#include "blanks/blankfile.h"
#include "render/pagedraw.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>

// A blank file is read whole: inflate, then records copied into the table and drawn. Any bytes must give a blank or a refusal, never a crash or a hang.
// Inputs whose first byte is odd are taken as a payload and wrapped in a valid stream
// first, so that record decoding sees arbitrary bytes too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size > 0 && (data[0] & 1)) {
        uLongf len = compressBound(uLong(size - 1));
        stream.resize(qsizetype(len));
        compress2(reinterpret_cast<Bytef*>(stream.data()), &len, data + 1, uLong(size - 1), 1);
        stream.truncate(qsizetype(len));
    }
    const auto payload = zvq::inflateblank(stream);
    if (!payload)
        return 0;
    static auto table = std::make_unique<zvq::TBlankTable>();
    const qsizetype bytes = payload->bytes.size();
    if (bytes % zvq::kBlankRecordSize != 0 || bytes > qsizetype(sizeof(zvq::TBlankTable)))
        __builtin_trap();
    std::memcpy(table->records.data(), payload->bytes.constData(), size_t(bytes));
    // Whatever geometry and sizes the records hold, drawing them must stay harmless.
    static QImage front = zvq::newpage();
    static QImage back = zvq::newpage();
    static zvq::PageDrawer drawer;
    drawer.drawpages(std::span<const zvq::TBlankRecord>(table->records.data(),
                                                        size_t(bytes / zvq::kBlankRecordSize)),
                     front, back);
    return 0;
}
