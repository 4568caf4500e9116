#include "core/blanks/blanktext.h"
#include "core/blanks/blankfile.h"

#include <cstdint>
#include <cstring>
#include <memory>

using namespace zvq;

// Any bytes as the text form of a blank (zvq blank build): what it reads is written as a
// blank file and read back unchanged, and its text reads back as the same records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const BlankText parsed =
        parseBlankText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (parsed.records.size() > std::size_t(kBlankSlots))
        __builtin_trap();
    static const auto table = std::make_unique<BlankTable>();
    const BlankRead read = loadblankstream(deflateblank(parsed.records), *table);
    if (read.error != BlankError::none || read.count != int(parsed.records.size()))
        __builtin_trap();
    QString text;
    for (std::size_t i = 0; i < parsed.records.size(); ++i) {
        if (std::memcmp(&table->records[i], &parsed.records[i], sizeof(BlankRecord)) != 0)
            __builtin_trap();
        text += blankTextLine(parsed.records[i]) + u'\n';
    }
    const BlankText again = parseBlankText(text);
    if (again.errorLine != 0 || again.records.size() != parsed.records.size())
        __builtin_trap();
    for (std::size_t i = 0; i < again.records.size(); ++i) {
        const BlankRecord& a = again.records[i];
        const BlankRecord& b = parsed.records[i];
        if (a.left != b.left || a.top != b.top || a.width != b.width || a.height != b.height ||
            a.black != b.black || a.kind != b.kind || a.size != b.size || a.bold != b.bold ||
            a.fontName() != b.fontName() || a.textString() != b.textString())
            __builtin_trap();
    }
    return 0;
}
