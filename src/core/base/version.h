#pragma once

#include <QString>

namespace zvq {

// The program's version, as the package, `zolvek --version`, `zvq --version` and the splash
// show it; it comes from the project's version in the build (CMakeLists.txt).
QString programVersion();

} // namespace zvq
