/*
 * Turns an export's outcome into one message box with an Ok button. An outcome with empty text
 * shows nothing, and any tone other than error or warning gets the information icon.
 */
#include "gui/output/exportmessage.h"

#include "gui/kit/msgbox.h"

namespace zvq {

void showExportOutcome(QWidget* owner, ExportKind kind, const ExportOutcome& outcome) {
    const ExportMessage m = exportMessage(kind, outcome);
    if (m.text.isEmpty())
        return;
    using Tone = ExportMessage::Tone;
    msgbox(owner, m.text, m.caption,
           m.tone == Tone::error     ? MsgIcon::Error
           : m.tone == Tone::warning ? MsgIcon::Warning
                                     : MsgIcon::Information);
}

} // namespace zvq
