#pragma once

#include <QString>

namespace zvq {

// Writes the default reference books 1..8 into the working folder where they are missing
// (cp1251, CR LF). Existing books are never touched.
void extracttemplates(const QString& datapath);

// The built-in bytes of default book n (1..8), or empty for a book without a default.
QByteArray defaultBook(int n);

// Installs the standard blank from the built-in resource whenever the file is missing or
// its size differs, and marks it read-only. Nothing happens without the resource.
void extractblank(const QString& datapath);

} // namespace zvq
