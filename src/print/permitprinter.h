#pragma once

#include "core/output/printjob.h"

#include <QPrinter>

namespace zvq {

class Renderer;
struct PermitSource;

enum class PrintOutcome {
    Printed, // the print system took the job
    JobOpen, // a job of this printer was still open: nothing was done
    Failed,  // the printer is unknown or would not take the job
};

// A print command's outcome and, when it failed, why, in words for the user.
struct PrintResult {
    PrintOutcome outcome = PrintOutcome::Failed;
    QString reason;
};

// The printer the print commands go to, kept for the run as the print system's current
// printer is: what a command changes for its job (orientation, duplex) stays its own.
class PermitPrinter {
public:
    PermitPrinter();

    // Makes `printerName` the current printer and prints `side` of the permit as one job,
    // portrait, titled after the permit: the front, the back, or both as two pages with
    // long-edge duplex asked for and the printer's duplex setting put back afterwards.
    // A queue that would not print (see queueRefusal) gets no job.
    PrintResult printPermit(const QString& printerName, PrintSide side, const PermitSource& source,
                             Renderer& renderer);

    const QPrinter& printer() const { return printer_; }

private:
    QPrinter printer_;
};

} // namespace zvq
