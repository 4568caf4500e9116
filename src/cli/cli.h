#pragma once

#include "core/permit/permit.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The command-line tool's frame: each cli/*.cpp registers its subcommands with a static
// Registrar, and main() dispatches on the first argument.
namespace zvq::cli {

struct Command {
    QString name;    // "blank", "journal", ...
    QString usage;   // lines shown by --help, without the program name
    std::function<int(const QStringList& args)> run; // args after the name
};

void registerCommand(Command command);
const std::vector<Command>& commands();

struct Registrar {
    explicit Registrar(Command command) { registerCommand(std::move(command)); }
};

// UTF-8 output. warn() prints a line to stderr; fail() prints a one-line message there and
// returns the exit code 1.
void print(const QString& line);
void warn(const QString& line);
int fail(const QString& message);

// Backslash, CR, LF and TAB inside a field written as \\ \r \n \t, so one record stays
// on one line; unescape() is its inverse.
QString escape(const QString& text);
QString unescape(const QString& text);

// The permit file named on the command line; nullopt after printing why it cannot be read.
std::optional<Permit> readPermitArgument(const QString& path);

// Options of the form "--name value"; everything else is positional.
struct Args {
    QStringList positional;
    QHash<QString, QString> options;
    std::optional<QString> error;

    QString option(const QString& name, const QString& def = {}) const {
        return options.value(name, def);
    }
};
Args parseArgs(const QStringList& args, const QStringList& valueOptions);

} // namespace zvq::cli
