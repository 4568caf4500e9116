#include "core/journal/serverlink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program runs with a QApplication on the offscreen platform, so widget tests
// drive real widgets and rendering tests have fonts, and nothing needs a display. The
// offscreen screen is made a common desktop size at 96 dpi, as the program's users have;
// a second one to its right has a device pixel ratio of 2, for windows moved onto it. The
// platform orders the screens by name, and the first is the primary one.
int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    if (platform.isEmpty() || platform == "offscreen") {
        config = QDir::tempPath() + QStringLiteral("/zvq-offscreen-%1.json").arg(QCoreApplication::applicationPid());
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
                "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
                {"name": "screen2", "x": 1920, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96}]})");
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        // The offscreen platform has no ratio of its own; Qt's scaling gives the second
        // screen one. Read once at start-up, and not handed on to the programs tests run.
        qputenv("QT_SCREEN_SCALE_FACTORS", "screen2=2");
    }
    // What the program keeps in the user's cache folder (copies of server journals) stays
    // with the test program.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    const int result = RUN_ALL_TESTS();
    // The server links the tests gave up end by themselves; what is still ending when the
    // program ends would count as lost memory.
    zvq::ServerLink::waitForEndedLinks(std::chrono::seconds(60));
    if (!config.isEmpty())
        QFile::remove(config);
    return result;
}
