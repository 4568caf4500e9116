#pragma once

#include <QString>

namespace zvq {

// The blank built into the program; its file in the working folder is read-only.
inline const QString kStandardBlankName = QStringLiteral("Стандартный бланк");
inline const QString kBlankExtension = QStringLiteral(".zvqb");
// The built-in copy, compiled from the blank's source at build time.
inline const QString kStandardBlankResource = QStringLiteral(":/blanks/standard.zvqb");

} // namespace zvq
