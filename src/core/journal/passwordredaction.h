#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zvq {

// libpq's messages about a connection string quote parts of it (a whole malformed URI, or
// just the token it could not decode), so a password written into the string, or typed by
// the user, could reach a message box or a log. Every such text passes through here: each
// password found in the string (URI user info, a password= or sslpassword= value, quoted or
// not, ?password=) and the one typed are replaced by "***" wherever they stand on their own.
QString withoutPasswords(const QString& text, const QByteArray& conninfo,
                         const QByteArray& typedPassword = {});
// The same for secrets known otherwise (those libpq took from a service file or the
// environment).
QString withoutSecrets(const QString& text, QList<QString> secrets);

// Whether a libpq connection keyword names a secret.
bool isPasswordKeyword(const char* keyword);

} // namespace zvq
