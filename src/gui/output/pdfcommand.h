#pragma once

#include <QString>

class QWidget;

namespace zvq {

struct PermitSource;

// The preview's "Сохранить в PDF…": a save dialog offering the permit's document name with
// ".pdf" in `startdir` (the permit folder), then both sides as a PDF; a file that could not
// be written is reported. Returns the file written, or an empty string.
QString savePermitPdfAs(QWidget* owner, const PermitSource& source, const QString& startdir);

} // namespace zvq
