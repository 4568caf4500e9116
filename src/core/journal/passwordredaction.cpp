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
    // password=VALUE, sslpassword=VALUE, password = 'quoted value', ?password=VALUE&...; an
    // unquoted value with spaces in it (a mistake libpq reports by quoting the words after
    // the first) runs up to the next keyword=, and each of its words counts as well.
    static const QRegularExpression keyword(
        QStringLiteral("password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'?|[^\\s&]*(?:\\s+(?![\\w.]+\\s*=)[^\\s&=]+)*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = keyword.globalMatch(conninfo); it.hasNext();) {
        QString value = it.next().captured(1);
        if (value.startsWith(u'\'')) {
            value = value.mid(1).chopped(value.size() > 1 && value.endsWith(u'\'') ? 1 : 0);
        } else {
            const QStringList words = value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (words.size() > 1)
                out += words;
        }
        out << value;
    }
    QList<QString> decoded;
    for (const QString& p : out)
        decoded << QUrl::fromPercentEncoding(p.toUtf8());
    out += decoded;
    return out;
}

} // namespace

QString withoutSecrets(const QString& text, QList<QString> secrets) {
    secrets.removeAll(QString());
    // Longest first, so that a secret that contains another is hidden whole.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString& s : secrets) {
        // Only where it stands on its own: a short password is not looked for inside the
        // words of the message.
        const QRegularExpression alone(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(s) +
                                       QStringLiteral("(?![\\p{L}\\p{N}])"));
        out.replace(alone, kHidden);
    }
    return out;
}

QString withoutPasswords(const QString& text, const QByteArray& conninfo, const QByteArray& typedPassword) {
    QList<QString> secrets = passwordsIn(QString::fromUtf8(conninfo));
    secrets << QString::fromUtf8(typedPassword);
    return withoutSecrets(text, secrets);
}

bool isPasswordKeyword(const char* keyword) {
    return qstrcmp(keyword, "password") == 0 || qstrcmp(keyword, "sslpassword") == 0;
}

} // namespace zvq
