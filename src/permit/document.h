#pragma once

#include <QString>

namespace zvq {

inline const QString kProductTitle = QStringLiteral(" Зольвеко QZ");
inline const QString kNewPermitName = QStringLiteral("Новый наряд");
inline const QString kJournalPermitName = QStringLiteral("Наряд из журнала");

// Which permit is on screen and whether it has unsaved changes.
struct PermitDocument {
    QString docpath;                 // empty while the permit has no file
    QString docname = kNewPermitName;
    bool modified = false;           // changed since new, load or save
    bool pristine = true;            // a new permit nobody has touched yet

    // " name  [path] -  Зольвеко QZ", or " name -  Зольвеко QZ" without a file.
    QString title() const;
};

// The document name of a permit file: its file name without the last extension.
QString permitDocName(const QString& path);

} // namespace zvq
