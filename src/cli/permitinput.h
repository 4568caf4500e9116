#pragma once

#include "core/blanks/blankrecord.h"
#include "cli/cli.h"
#include "core/permit/permit.h"
#include "core/workspace/folders.h"
#include "core/workspace/settings.h"

#include <memory>
#include <optional>

namespace zvq::cli {

// The permit a command works on, with the options and the blank it is laid onto.
struct PermitInput {
    Permit permit;
    FillOptions fill;
    Folders folders;
    std::unique_ptr<RenderTable> blank = std::make_unique<RenderTable>();
    QString docname; // as the program names the permit after opening its file
};

// The options that choose the blank and the settings file: "--blank", "--settings".
const QStringList& permitInputOptions();

// The permit file named by the first positional argument, the settings (the program's own
// without --settings) and the blank (the one in use without --blank). Prints why and sets
// exitCode when it cannot. `extra`: how many more positional arguments may follow.
std::optional<PermitInput> loadPermitInput(const Args& a, int& exitCode, qsizetype extra = 0);

} // namespace zvq::cli
