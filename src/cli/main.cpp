#include "cli/cli.h"
#include "core/journal/serverlink.h"
#include "core/base/version.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

void printHelp() {
    using namespace zvq::cli;
    print(QStringLiteral("zvq — инструмент командной строки Зольвеко QZ"));
    print(QString());
    print(QStringLiteral("Использование:"));
    print(QStringLiteral("  zvq --help"));
    print(QStringLiteral("  zvq --version"));
    // A usage line that starts with a blank explains the command above it.
    for (const Command& c : commands())
        for (const QString& line : c.usage.split(u'\n'))
            print((line.startsWith(u' ') ? QStringLiteral("  ") : QStringLiteral("  zvq ")) + line);
}

// Qt's own notes about the environment (a missing runtime folder and the like) are not
// the tool's messages: stderr carries only ours and Qt's fatal errors.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietQt);
    // Rendering needs fonts and a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    if (args.isEmpty() || args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h") ||
        args[0] == QStringLiteral("help")) {
        printHelp();
        return args.isEmpty() ? 1 : 0;
    }
    if (args[0] == QStringLiteral("--version")) {
        zvq::cli::print(QStringLiteral("zvq ") + zvq::programVersion());
        return 0;
    }
    const QString name = args.takeFirst();
    for (const zvq::cli::Command& c : zvq::cli::commands())
        if (c.name == name) {
            const int code = c.run(args);
            // A batch tool has no window to keep answering: the server connections it gave
            // up are closed properly before it ends.
            zvq::ServerLink::waitForEndedLinks(std::chrono::seconds(60));
            return code;
        }
    return zvq::cli::fail(QStringLiteral("неизвестная команда %1 (см. zvq --help)").arg(name));
}
