#pragma once

#include <QString>

namespace zvq {

// Permit files open with this program in the user's desktop: a MIME type for *.zvqp and
// *.zvqo and a desktop entry under the user's data folder (XDG), made the default.
inline const QString kPermitMimeType = QStringLiteral("application/x-zvqp");
inline const QString kDesktopEntryName = QStringLiteral("zolvek-zvqp.desktop");
// The MIME package, built into the program from resources/linux (the package installs the
// same file for the whole system).
inline const QString kMimePackageResource = QStringLiteral(":/desktop/zolvek-zvqp.xml");

// The Exec line that opens a file with `program`, quoted as desktop entries require.
QString desktopExec(const QString& program);

// True when the user's desktop entry, or the system's entry of the installed package,
// opens permit files with `program`.
bool isassociated(const QString& program);

// Writes the MIME package and the desktop entry, then refreshes the desktop's databases
// where their tools exist. Failures are not reported: registration repeats at next start.
void registerfiletypes(const QString& program);

} // namespace zvq
