#include "gui/output/pdfcommand.h"

#include "gui/kit/dialogs.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/waitcursor.h"
#include "core/output/permitsheets.h"
#include "core/render/renderer.h"
#include "print/paperpdf.h"

#include <QDir>

namespace zvq {

QString savePermitPdfAs(QWidget* owner, const PermitSource& source, const QString& startdir,
                        const QString& name) {
    const QString path =
        saveFileDialog(owner, QStringLiteral(" Сохранить в PDF"), startdir,
                       QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf"),
                       name + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return {};
    bool saved;
    {
        WaitCursor wait;
        Renderer renderer;
        saved = savePaperPdf(path, source, renderer);
    }
    if (!saved) {
        msgbox(
            owner,
            QStringLiteral("Не удалось записать файл\r\n%1").arg(QDir::toNativeSeparators(path)),
            QStringLiteral("Ошибка"), MsgIcon::Error);
        return {};
    }
    return path;
}

} // namespace zvq
