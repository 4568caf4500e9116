// What every fuzz target needs before its first input, for libFuzzer and for the replay
// driver alike: a QGuiApplication (fonts, images, painting) on the offscreen platform.
#include "fuzzinit.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The same hashes in every run, so that an input takes the same path again.
    QHashSeed::setDeterministicGlobalSeed();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application gets arguments of its own: the fuzzer's flags are not Qt's. It lives
    // as long as the process, as every input runs in it.
    static int argc = 1;
    static char name[] = "zvq-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

QString fuzzScratch() {
    // TMPDIR when the caller names one (scripts/fuzz does, and removes it afterwards).
    const bool memory =
        qEnvironmentVariableIsEmpty("TMPDIR") && QDir(QStringLiteral("/dev/shm")).exists();
    static const QTemporaryDir dir((memory ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                                   QStringLiteral("/zvq-fuzz-XXXXXX"));
    return dir.path();
}
