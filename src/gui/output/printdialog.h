#pragma once

#include "print/printerlist.h"
#include "core/output/printjob.h"

#include <QDialog>

class QListWidget;
class QSizeGrip;
class QToolButton;

namespace zvq {

// The print dialog (" Печать наряда"): the printer list `cbPrinters`, the side buttons
// `b1` "Лицевую", `b2` "Обратную", `b3` "Целиком", `Button1` "Закрыть" on the panel
// `ppan`, which stays centred, and the size grip `grip` in the bottom-right corner.
// Created once; the chosen printer stays chosen for the run. Enter presses the focused
// button, else «Целиком», the dialog's default.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintDialog(QWidget* parent = nullptr);

    // Fills the list in the given order and selects the default printer (else the first).
    void setPrinters(const PrinterList& printers);
    QString selectedPrinter() const;

    // The glyph of a side button, 51 x 32: two page outlines, the pages it prints grey.
    static QPixmap sideGlyph(PrintSide side, const QColor& buttonFace);

signals:
    // A side button was pressed.
    void printRequested(PrintSide side);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* sideButton(const char* name, const QString& caption, PrintSide side, int width);

    QWidget* panel_ = nullptr;
    QListWidget* printerList_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    QToolButton* defaultButton_ = nullptr;
};

} // namespace zvq
