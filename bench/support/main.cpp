// The one main() of every benchmark program: an application on the offscreen platform
// (widgets included), quiet about what that platform cannot do, then the benchmarks.
// The offscreen desktop has a plain screen and, to its right, one with a device pixel
// ratio of 2, so the same run measures a window on either. The platform orders the
// screens by name, and the first is the primary one.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QString config;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        config = QDir::tempPath() + QStringLiteral("/zvq-bench-screens-%1.json").arg(QCoreApplication::applicationPid());
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96},
                {"name": "screen2", "x": 1920, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96}]})");
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        // The offscreen platform has no ratio of its own; Qt's scaling gives the second
        // screen one.
        qputenv("QT_SCREEN_SCALE_FACTORS", "screen2=2");
    }
    QApplication app(argc, argv);
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!config.isEmpty())
        QFile::remove(config);
    return 0;
}
