#include "core/refbooks/bookfile.h"
#include "core/refbooks/completion.h"

#include <cstdint>

// Any bytes as a book file: the tree reader, the plain lines of the completion, and the
// writer over what was read (which must read back as the same tree).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const zvq::BookLoad load = zvq::parseBook(bytes);
    const zvq::BookLoad again = zvq::parseBook(zvq::serializeBook(load.tree));
    if (!again.error.isEmpty() || again.tree.size() != load.tree.size())
        __builtin_trap();
    (void)zvq::findnode(load.tree, QStringLiteral("а"));
    const zvq::BookLines lines(zvq::bookLines(bytes));
    (void)lines.complete(QStringLiteral("д"));
    return 0;
}
