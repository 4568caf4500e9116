#pragma once

#include "core/output/permitsheets.h"
#include "print/permitprinter.h"
#include "core/render/renderer.h"

#include <QObject>

#include <optional>

class QWidget;

namespace zvq {

class PrintDialog;

// The permit tab's print command and what it keeps for the run: the printer list, read
// once (read again while none was found), the print dialog with the printer chosen in it,
// the printer with its settings, and a renderer of its own, so printing never disturbs
// the preview's pages.
class PrintController : public QObject {
    Q_OBJECT
public:
    explicit PrintController(QWidget* owner);
    ~PrintController() override;

    // The print button: without printers the message "Печать недоступна - не найден ни
    // один принтер   "; otherwise the dialog, modal and centred over the owner's window,
    // printing `source` (its blank must outlive the call).
    void openDialog(const PermitSource& source);

    // One print command of the dialog, for the printer chosen in it. A job the print
    // system did not take is reported over the dialog with the reason; a job it took is
    // announced through printed().
    PrintResult printPermit(PrintSide side);

    // Created with the controller; shown by openDialog.
    PrintDialog* dialog() const { return dialog_; }

signals:
    // A job went to the printer: "Отправлено на принтер <имя>: <стороны>".
    void printed(const QString& text);

private:
    // Reads the printers into the dialog unless they have been read in this run; false
    // when there is none.
    bool loadPrinterList();

    QWidget* owner_;
    PrintDialog* dialog_;
    PermitPrinter printer_;
    Renderer renderer_;
    std::optional<PermitSource> source_;
    bool loaded_ = false;
};

} // namespace zvq
