#pragma once

#include <QString>

namespace zvq {

// Why the server could not be reached, in the program's words where libpq's text names a
// cause the user can act on (refused, name not found, no answer in time, password not
// taken, no such database or user); libpq's own text stays as the detail, one line.
struct ServerReason {
    QString said;   // «сервер не принимает соединения: …», or libpq's text when no cause is known
    QString detail; // libpq's text, tabs and line breaks folded into blanks; empty when `said` is it

    static ServerReason of(const QString& libpqText);
    // `said`, then the detail on a line of its own.
    QString text() const;
};

} // namespace zvq
