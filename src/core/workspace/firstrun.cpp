#include "core/workspace/firstrun.h"

#include "core/base/cp1251.h"
#include "core/base/savefile.h"
#include "core/blanks/standardblank.h"

#include <QFile>
#include <QFileInfo>

namespace zvq {
namespace {

// Refuse to treat anything large as a resource: these are small built-in files.
constexpr qint64 kMaxResource = 4 * 1024 * 1024;

QByteArray resourceBytes(const QString& name) {
    return readFileBounded(name, kMaxResource).data;
}

} // namespace

QByteArray defaultBook(int n) {
    // The books are kept readable in the repository (UTF-8, LF) and become the
    // program's file format (cp1251, CR LF) here.
    const QByteArray utf8 = resourceBytes(QStringLiteral(":/books/Sprav_%1").arg(n));
    if (utf8.isEmpty())
        return {};
    QString text = QString::fromUtf8(utf8);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return cp1251::encode(text);
}

void extracttemplates(const QString& datapath) {
    for (int n = 1; n <= 8; ++n) {
        const QString path = datapath + QStringLiteral("Sprav_%1").arg(n);
        if (QFileInfo::exists(path))
            continue;
        const QByteArray bytes = defaultBook(n);
        if (!bytes.isEmpty())
            saveFileAtomically(path, bytes);
    }
}

void extractblank(const QString& datapath) {
    if (!QFileInfo::exists(kStandardBlankResource))
        return;
    const QByteArray bytes = resourceBytes(kStandardBlankResource);
    const QString path = datapath + kStandardBlankName + kBlankExtension;
    const QFileInfo file(path);
    const qint64 size = file.exists() ? file.size() : -1;
    if (size == bytes.size())
        return;
    if (file.exists())
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    if (saveFileAtomically(path, bytes))
        QFile::setPermissions(path, QFile::permissions(path) &
                                        ~(QFile::WriteOwner | QFile::WriteUser |
                                          QFile::WriteGroup | QFile::WriteOther));
}

} // namespace zvq
