#include "gui/output/printcontroller.h"

#include "gui/kit/msgbox.h"
#include "gui/output/printdialog.h"
#include "gui/kit/waitcursor.h"

#include <QApplication>

namespace zvq {
PrintController::PrintController(QWidget* owner)
    : QObject(owner), owner_(owner), dialog_(new PrintDialog(owner)) {
    connect(dialog_, &PrintDialog::printRequested, this,
            [this](PrintSide side) { printPermit(side); });
}

PrintController::~PrintController() = default;

bool PrintController::loadPrinterList() {
    if (loaded_)
        return true;
    WaitCursor wait;
    QApplication::processEvents();
    const PrinterList printers = systemPrinters();
    // The print system tells an unreachable scheduler from an empty one no better than by
    // an empty list, so an empty list is read again at the next print command.
    if (printers.names.isEmpty())
        return false;
    dialog_->setPrinters(printers);
    loaded_ = true;
    return true;
}

void PrintController::openDialog(const PermitSource& source) {
    if (!loadPrinterList()) {
        msgbox(owner_, QStringLiteral("Печать недоступна - не найден ни один принтер   "),
               QStringLiteral("Извините"), MsgIcon::Warning);
        return;
    }
    source_ = source;
    const QWidget* over = owner_ ? owner_->window() : nullptr;
    if (over)
        dialog_->move(centredOver(over, dialog_->frameGeometry().size()));
    dialog_->exec();
    source_.reset();
}

PrintOutcome PrintController::printPermit(PrintSide side) {
    if (!source_)
        return PrintOutcome::Failed;
    WaitCursor wait;
    const PrintOutcome outcome = printer_.printPermit(dialog_->selectedPrinter(), side, *source_, renderer_);
    QApplication::processEvents(); // what waited for the job runs before the arrow is back
    return outcome;
}

} // namespace zvq
