/*
 * Appends the keys in parentheses to the hint, named in the platform's native text form.
 */
#include "gui/kit/keyhint.h"

namespace zvq {

QString hintWithKeys(const QString& hint, const QKeySequence& keys) {
    return hint + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')';
}

} // namespace zvq
