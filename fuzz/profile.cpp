#include "base/profile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvq::ProfileFile p;
    p.setBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)p.readInteger(u"main", u"x", 0);
    (void)p.keys(u"main");
    p.writeString(u"main", u"k", QStringLiteral("v"));
    (void)p.bytes();
    return 0;
}
