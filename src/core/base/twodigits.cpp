/*
 * Pads a number with '0' to two characters; 123 stays "123".
 */
#include "core/base/twodigits.h"

namespace zvq {

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace zvq
