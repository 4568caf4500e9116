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

PrintResult PrintController::printPermit(PrintSide side) {
    if (!source_)
        return {};
    const QString printer = dialog_->selectedPrinter();
    PrintResult result;
    {
        WaitCursor wait;
        result = printer_.printPermit(printer, side, *source_, renderer_);
        QApplication::processEvents(); // what waited for the job runs before the arrow is back
    }
    // The dialog stays open either way: for the other side, or for another printer.
    if (result.outcome == PrintOutcome::Printed)
        emit printed(printSentText(printer, side));
    else if (result.outcome == PrintOutcome::Failed)
        msgbox(dialog_, printRefusedText(printer, result.reason),
               QStringLiteral("Ошибка печати"), MsgIcon::Error);
    return result;
}

} // namespace zvq
