#include "core/permit/permitfile.h"

#include "common/fuzzinit.h"

#include <QFile>

#include <cstdint>

using namespace zvq;

// Any bytes as a permit file: what readpermit makes of them is saved over the same file
// (keeping its other keys) and reads back as the same permit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QDate today(2026, 12, 12);
    ProfileFile ini;
    ini.setBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Permit permit = readpermit(ini, today);

    const QString path = fuzzScratch() + QStringLiteral("/permit.zvqp");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (!savepermit(path, permit))
        __builtin_trap();
    if (!(readPermitFile(path, today).permit == permit))
        __builtin_trap();
    return 0;
}
