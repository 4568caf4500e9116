#pragma once

#include <QByteArray>
#include <QString>

namespace zvq {

// libpq's messages about a connection string quote parts of it (a whole malformed URI, or
// just the token it could not decode), so a password written into the string, or typed by
// the user, could reach a message box or a log. Every such text passes through here: each
// password found in the string (URI user info, a password= value, ?password=) and the one
// typed are replaced by "***".
QString withoutPasswords(const QString& text, const QByteArray& conninfo,
                         const QByteArray& typedPassword = {});

} // namespace zvq
