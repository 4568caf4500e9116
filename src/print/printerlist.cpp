/*
 * Reads the print system's printer names and looks up its default among them, giving -1 when
 * absent.
 */
#include "print/printerlist.h"

#include <QPrinterInfo>

namespace zvq {

PrinterList systemPrinters() {
    PrinterList list;
    list.names = QPrinterInfo::availablePrinterNames();
    list.defaultIndex = int(list.names.indexOf(QPrinterInfo::defaultPrinterName()));
    return list;
}

} // namespace zvq
