/*
 * Returns the version string that the build defines as ZVQ_VERSION.
 */
#include "core/base/version.h"

namespace zvq {

QString programVersion() {
    return QStringLiteral(ZVQ_VERSION);
}

} // namespace zvq
