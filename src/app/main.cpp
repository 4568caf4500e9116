#include "app/mainwindow.h"
#include "app/splash.h"
#include "core/base/version.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    // Answered before any window system is asked for, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zolvek %s\n", zvq::programVersion().toUtf8().constData());
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zolvek"));
    QApplication::setApplicationVersion(zvq::programVersion());
    // Outside a full desktop session Qt finds no icon theme; scripts/deps installs Adwaita.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // The forms were designed around Arial; its metric twin keeps labels and fields apart.
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    // Calendars and dates speak Russian whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Qt's own dialogs, menus and buttons speak Russian too.
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    auto splash = std::make_unique<zvq::Splash>();
    auto* main = new zvq::MainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);

    zvq::StartOptions options;
    options.programPath = QApplication::applicationFilePath();
    options.arguments = QApplication::arguments().mid(1);
    options.splash = splash.get();
    main->start(options);

    QApplication::restoreOverrideCursor();
    main->show();
    splash.reset();
    return app.exec();
}
