/*
 * Asks the user for a PDF path and writes the permit there with a fresh renderer under a wait
 * cursor. It shows an error box when the write fails. It returns the path on success and an empty
 * string both on cancel and on failure, so a caller cannot tell the two apart.
 */
#include "output/ui/pdfcommand.h"

#include "app/ui/dialogs.h"
#include "app/ui/msgbox.h"
#include "output/permitpdf.h"
#include "output/permitsheets.h"
#include "render/renderer.h"

#include <QApplication>
#include <QDir>

namespace zvq {

QString savePermitPdfAs(QWidget* owner, const PermitSource& source) {
    const QString path =
        saveFileDialog(owner, QStringLiteral(" Сохранить в PDF"), source.settings.startdir,
                       QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf"),
                       source.docname + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Renderer renderer;
    const bool saved = savePermitPdf(path, source, renderer);
    // The cursor is restored before the message box, so the box does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!saved) {
        msgbox(
            owner,
            QStringLiteral("Не удалось записать файл\r\n%1   ").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("Ошибка"), MsgIcon::Error);
        return {};
    }
    return path;
}

} // namespace zvq
