#pragma once

#include <QString>
#include <QStringView>

namespace zvq {

// Backslash, CR, LF and TAB inside a field written as \\ \r \n \t, so that a record of
// TAB-separated fields stays on one line; unescapeControls() is its inverse, and takes any
// other escaped character for itself.
QString escapeControls(QStringView text);
QString unescapeControls(QStringView text);

} // namespace zvq
