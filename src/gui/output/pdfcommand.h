#pragma once

#include <QString>

class QWidget;

namespace zvq {

struct PermitSource;

// "Сохранить в PDF…": a save dialog offering `name` with ".pdf" in `startdir`, then both
// sides as a PDF; a file that could not be written is reported. Returns the file written,
// or an empty string.
QString savePermitPdfAs(QWidget* owner, const PermitSource& source, const QString& startdir,
                        const QString& name);

} // namespace zvq
