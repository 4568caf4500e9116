#include "core/base/profile.h"

#include <cstdint>

using namespace zvq;

// Any bytes as a profile (INI) file: reads, keys, writes over and beside what is there,
// and the written file reads back with the written values and every other line kept.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ProfileFile p;
    p.setBytes(bytes);
    (void)p.readInteger(u"main", u"x", 0);
    const QStringList keys = p.keys(u"main");
    QStringList values;
    for (const QString& k : keys)
        values << p.readString(u"main", k);

    p.writeString(u"main", u"k", QStringLiteral("v"));
    p.writeString(u"Main", u"x", QStringLiteral(" \"quoted\" "));
    p.writeInteger(u"new", u"n", -7);
    if (p.readString(u"main", u"K") != QStringLiteral("v") || p.readInteger(u"NEW", u"n", 0) != -7)
        __builtin_trap();

    ProfileFile again;
    again.setBytes(p.bytes());
    if (again.readString(u"main", u"k") != QStringLiteral("v") ||
        again.readString(u"main", u"x") != QStringLiteral("quoted") ||
        again.readInteger(u"new", u"n", 0) != -7)
        __builtin_trap();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& k = keys[i];
        if (k.compare(u"k", Qt::CaseInsensitive) != 0 &&
            k.compare(u"x", Qt::CaseInsensitive) != 0 && again.readString(u"main", k) != values[i])
            __builtin_trap();
    }
    return 0;
}
