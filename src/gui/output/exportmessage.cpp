#include "gui/output/exportmessage.h"

#include "gui/kit/msgbox.h"

namespace zvq {

void showExportOutcome(QWidget* owner, ExportKind kind, const ExportOutcome& outcome) {
    const ExportMessage m = exportMessage(kind, outcome);
    if (!m.text.isEmpty())
        msgbox(owner, m.text, m.caption, m.error ? MsgIcon::Error : MsgIcon::Warning);
}

} // namespace zvq
