/*
 * Points HOME and the XDG folders at a temporary folder for a test's lifetime and writes files
 * into it. The constructor saves each variable in kVars before changing any, and the destructor
 * puts each back as it was.
 */
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zvq::test {

namespace {
const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_DOCUMENTS_DIR", "XDG_DATA_DIRS"};
}

// XDG_DATA_DIRS is saved and restored but left unchanged; XDG_DOCUMENTS_DIR is removed for the
// test's lifetime.
Sandbox::Sandbox() {
    for (const char* v : kVars)
        saved_.emplace_back(v, qgetenv(v));
    const QString root = dir_.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QDir().mkpath(root + "/.config");
}

// A null saved value means the variable was unset, so it is removed rather than set empty.
Sandbox::~Sandbox() {
    for (const auto& [name, value] : saved_) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

// Makes the parent folders first; returns the full path even when the file could not be opened.
QString Sandbox::write(const QString& relative, const QByteArray& bytes) const {
    const QString full = dir_.path() + u'/' + relative;
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return full;
}

// Empty when the file cannot be opened, the same as for an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zvq::test
