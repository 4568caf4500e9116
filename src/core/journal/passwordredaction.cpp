#include "core/journal/passwordredaction.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace zvq {
namespace {

const QString kHidden = QStringLiteral("***");

// What could be a password in a connection string, also when it is malformed: the string is
// never trusted to parse.
QList<QString> passwordsIn(const QString& conninfo) {
    QList<QString> out;
    // postgresql://user:PASSWORD@host..., the user info ending at the last '@' before the
    // path, as libpq reads it.
    static const QRegularExpression uri(QStringLiteral("^\\s*postgres(?:ql)?://([^/?]*)@"));
    if (const QRegularExpressionMatch m = uri.match(conninfo); m.hasMatch()) {
        const QString userinfo = m.captured(1);
        // libpq ends the user info at the first '@'; a password holding one shows whole only
        // up to the last.
        for (const QString& info : {userinfo, userinfo.section(u'@', 0, 0)})
            if (const qsizetype colon = info.indexOf(u':'); colon >= 0)
                out << info.mid(colon + 1);
    }
    // password=VALUE, password = 'quoted value', ?password=VALUE&...
    static const QRegularExpression keyword(
        QStringLiteral("password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'?|[^\\s&]*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = keyword.globalMatch(conninfo); it.hasNext();) {
        QString value = it.next().captured(1);
        if (value.startsWith(u'\''))
            value = value.mid(1).chopped(value.size() > 1 && value.endsWith(u'\'') ? 1 : 0);
        out << value;
    }
    QList<QString> decoded;
    for (const QString& p : out)
        decoded << QUrl::fromPercentEncoding(p.toUtf8());
    out += decoded;
    out.removeAll(QString());
    // Longest first, so that a password that contains another is hidden whole.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return out;
}

} // namespace

QString withoutPasswords(const QString& text, const QByteArray& conninfo, const QByteArray& typedPassword) {
    QString out = text;
    QList<QString> secrets = passwordsIn(QString::fromUtf8(conninfo));
    if (!typedPassword.isEmpty())
        secrets.prepend(QString::fromUtf8(typedPassword));
    for (const QString& s : secrets)
        out.replace(s, kHidden);
    return out;
}

} // namespace zvq
