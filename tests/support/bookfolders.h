#pragma once

#include "core/base/cp1251.h"
#include "core/refbooks/bookfile.h"
#include "core/workspace/folders.h"

#include "support/sandbox.h"

#include <QDir>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zvq::test {

// A working folder and a settings folder in a sandbox, with books written as another
// program (or the first run) would write them.
struct BookFolders {
    Sandbox box;
    Folders folders;

    BookFolders() {
        folders.base = box.path();
        folders.datapath = box.path() + QStringLiteral("/ZVQData/");
        folders.optspath = box.path() + QStringLiteral("/ZVQOpts/");
        QDir().mkpath(folders.datapath);
        QDir().mkpath(folders.optspath);
    }

    QString path(int n) const { return bookPath(folders.datapath, n); }

    // The text in UTF-8 with "\n" line ends becomes a cp1251 file with CR LF.
    void writeBook(int n, const char* utf8) const {
        QString text = QString::fromUtf8(utf8);
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        box.write(QStringLiteral("ZVQData/Sprav_") + QString::number(n), cp1251::encode(text));
    }
    void writeBytes(int n, const QByteArray& bytes) const {
        box.write(QStringLiteral("ZVQData/Sprav_") + QString::number(n), bytes);
    }
};

} // namespace zvq::test
