#pragma once

#include <QString>
#include <QStringList>

namespace zvq {

// The print system's printers: their names in its own order and which of them is its
// default printer.
struct PrinterList {
    QStringList names;
    int defaultIndex = -1; // -1 when the system names no default

    QString defaultPrinter() const { return names.value(defaultIndex); }
};

// Asks the print system now. A print system that cannot be reached has no printers.
PrinterList systemPrinters();

} // namespace zvq
