#pragma once

#include <QString>

namespace zvq {

// Permit files open with this program in the user's desktop: a MIME type for *.zvqp and
// *.zvqo and a desktop entry under the user's data folder (XDG), made the default.
inline const QString kPermitMimeType = QStringLiteral("application/x-zvqp");
inline const QString kDesktopEntryName = QStringLiteral("zolvek-zvqp.desktop");

// The Exec line that opens a file with `program`, quoted as desktop entries require.
QString desktopExec(const QString& program);

// True when the user's desktop entry opens permit files with `program`.
bool isassociated(const QString& program);

// Writes the MIME package and the desktop entry, then refreshes the desktop's databases
// where their tools exist. Failures are not reported: registration repeats at next start.
void registerfiletypes(const QString& program);

} // namespace zvq
