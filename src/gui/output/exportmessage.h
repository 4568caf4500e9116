#pragma once

#include "core/output/exportfile.h"

class QWidget;

namespace zvq {

// Tells the user what an export came to, when there is anything to tell.
void showExportOutcome(QWidget* owner, ExportKind kind, const ExportOutcome& outcome);

} // namespace zvq
