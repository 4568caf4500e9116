/*
 * Builds the window title for the permit on screen and derives a permit's name from its file path.
 */
#include "permit/document.h"

#include <QFileInfo>

namespace zvq {

QString PermitDocument::title() const {
    if (docpath.isEmpty())
        return u' ' + docname + QStringLiteral(" - ") + kProductTitle;
    return u' ' + docname + QStringLiteral("  [") + docpath + QStringLiteral("] - ") + kProductTitle;
}

QString permitDocName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // A dot at position 0 keeps the whole name, e.g. ".zvqp" stays as it is.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace zvq
