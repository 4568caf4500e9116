// zvq print | printers: a permit file on a printer, as the print dialog prints it.
#include "cli/permitinput.h"

#include "core/output/permitsheets.h"
#include "print/permitprinter.h"
#include "print/printerlist.h"
#include "print/printqueue.h"
#include "core/render/renderer.h"

namespace zvq::cli {
namespace {

// No printer listed: none installed, or a scheduler that does not answer.
int noPrinter() {
    // A non-empty refusal from the print system replaces the generic "no printer found" text.
    const QString down = printSystemRefusal();
    return fail(QStringLiteral("печать недоступна - ") +
                (down.isEmpty() ? QStringLiteral("не найден ни один принтер") : down));
}

// Prints each printer on its own line. The default one gets "* " and the others two spaces, so the
// names line up. A negative defaultIndex matches no line.
int printers(const QStringList& args) {
    if (!args.isEmpty())
        return fail(QStringLiteral("printers не принимает параметров"));
    const PrinterList list = systemPrinters();
    if (list.names.isEmpty())
        return noPrinter();
    for (qsizetype i = 0; i < list.names.size(); ++i)
        print((i == list.defaultIndex ? QStringLiteral("* ") : QStringLiteral("  ")) +
              list.names[i]);
    return 0;
}

int printCommand(const QStringList& args) {
    const QString printerOption = QStringLiteral("--printer");
    const QString sideOption = QStringLiteral("--side");
    const Args a = parseArgs(args, permitInputOptions() + QStringList{printerOption, sideOption});
    if (a.error)
        return fail(*a.error);
    // The default is the name of PrintSide::Both, so an absent option and an explicit one take the
    // same parsing path. An unknown name fails before the permit file is read.
    const std::optional<PrintSide> side =
        printSideNamed(a.option(sideOption, printSideName(PrintSide::Both)));
    if (!side)
        return fail(QStringLiteral("--side: front, back или both"));
    int code = 0;
    const std::optional<PermitInput> in = loadPermitInput(a, code);
    if (!in)
        return code;

    // Printers are queried only after the permit, settings and blank have loaded, so errors in
    // those files are reported first.
    const PrinterList list = systemPrinters();
    if (list.names.isEmpty())
        return noPrinter();
    // An explicit name must match a listed printer exactly. Without one, the default printer is
    // used, or the first listed when there is no default.
    QString printer = a.option(printerOption);
    if (printer.isEmpty())
        printer = list.defaultIndex >= 0 ? list.defaultPrinter() : list.names.constFirst();
    else if (!list.names.contains(printer))
        return fail(QStringLiteral("принтер не найден: %1").arg(printer));

    const PermitSource source{in->blank.get(), in->permit, in->fill, false, in->docname};
    Renderer renderer;
    PermitPrinter permitPrinter;
    // Only PrintOutcome::Printed gives exit code 0. Any other outcome is reported with the printer
    // name and the reason.
    const PrintResult result = permitPrinter.printPermit(printer, *side, source, renderer);
    if (result.outcome != PrintOutcome::Printed)
        return fail(printRefusedText(printer, result.reason));
    return 0;
}

const Registrar printersCommand({QStringLiteral("printers"),
                                 QStringLiteral("printers\n"
                                                "    принтеры системы; принтер по умолчанию "
                                                "отмечен «* »"),
                                 printers});
// In help, the indented second line of the usage explains the print command above it.
const Registrar printCommandRegistrar(
    {QStringLiteral("print"),
     QStringLiteral("print НАРЯД [--printer ИМЯ] [--side front|back|both] [--blank ФАЙЛ] "
                    "[--settings ФАЙЛ]\n"
                    "    наряд на принтер, как из окна печати (по умолчанию — принтер по "
                    "умолчанию, обе стороны)"),
     printCommand});

} // namespace
} // namespace zvq::cli
