#include "core/workspace/desktop.h"
#include "common/fuzzinit.h"

#include <QDir>
#include <QFile>

#include <cstdint>

using namespace zvq;

// Any bytes as the user's desktop entry for permit files: isassociated reads it, and says
// yes only for the program whose Exec line it holds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString entry = [] {
        qputenv("XDG_DATA_HOME", fuzzScratch().toUtf8());
        QDir().mkpath(fuzzScratch() + QStringLiteral("/applications"));
        return fuzzScratch() + QStringLiteral("/applications/") + kDesktopEntryName;
    }();
    {
        QFile f(entry);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString program = QStringLiteral("/opt/zolvek/zolvek");
    if (isassociated(program) && !bytes.contains(desktopExec(program).toUtf8()))
        __builtin_trap();
    (void)isassociated(QString::fromUtf8(bytes.left(64)));
    return 0;
}
