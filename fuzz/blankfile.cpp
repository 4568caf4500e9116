#include "core/blanks/blankfile.h"
#include "core/render/pagedraw.h"

#include <zlib.h>

#include <cstdint>
#include <memory>

// Any bytes as a blank file, read into the render table and drawn. Inputs whose first byte
// is odd are taken as a payload and wrapped in a valid stream first, so that the records
// themselves see arbitrary bytes too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size > 0 && (data[0] & 1)) {
        uLongf len = compressBound(uLong(size - 1));
        stream.resize(qsizetype(len));
        compress2(reinterpret_cast<Bytef*>(stream.data()), &len, data + 1, uLong(size - 1), 1);
        stream.truncate(qsizetype(len));
    }
    static const auto render = std::make_unique<zvq::RenderTable>();
    const zvq::BlankRead read = zvq::readblankstream(stream, *render);
    if (read.error != zvq::BlankError::none)
        return 0;
    if (read.count < 0 || read.count > zvq::kBlankSlots)
        __builtin_trap();
    // What the render table holds is what a page can show, whatever the file held.
    for (const zvq::BlankRecord& r : render->records())
        if (r.width < 0 || r.height < 0 || r.size < 1 || r.size > zvq::kLargestFontSize ||
            r.left < -zvq::kSheetReach || r.left > zvq::kSheetWidth + zvq::kSheetReach ||
            r.top < -zvq::kSheetReach || r.top > zvq::kSheetHeight + zvq::kSheetReach)
            __builtin_trap();
    static QImage front = zvq::newpage();
    static QImage back = zvq::newpage();
    static zvq::PageDrawer drawer;
    drawer.drawPages(render->records(), front, back);
    return 0;
}
