#include "permit/permitfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvq::ProfileFile ini;
    ini.setBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)zvq::readpermit(ini);
    return 0;
}
