/*
 * Runs the save-as-PDF command: it asks for a path, then writes both sides with a renderer of its
 * own under a wait cursor, and reports a write that failed.
 */
#include "gui/output/pdfcommand.h"

#include "gui/kit/dialogs.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/waitcursor.h"
#include "core/output/permitsheets.h"
#include "core/render/renderer.h"
#include "print/paperpdf.h"

namespace zvq {

QString savePermitPdfAs(QWidget* owner, const PermitSource& source, const QString& startdir,
                        const QString& name) {
    const QString path =
        saveFileDialog(owner, QStringLiteral(" Сохранить в PDF"), startdir,
                       QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf"),
                       name + QStringLiteral(".pdf"));
    // An empty path ends the command with nothing written.
    if (path.isEmpty())
        return {};
    SaveResult saved;
    {
        // The wait cursor lives only in this inner scope, so the arrow is back before any error
        // box appears.
        WaitCursor wait;
        Renderer renderer;
        saved = savePaperPdf(path, source, renderer);
    }
    if (!saved) {
        // The reason from the save result follows the text on a new line.
        msgbox(
            owner,
            QStringLiteral("Не удалось сохранить PDF:\r\n") + saved.reason(),
            QStringLiteral("Ошибка"), MsgIcon::Error);
        return {};
    }
    return path;
}

} // namespace zvq
