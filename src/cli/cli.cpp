/*
 * Holds the command registry that the Registrar objects fill, the UTF-8 output helpers, and the
 * parser that splits arguments into positionals and options with values.
 */
#include "cli/cli.h"

#include "core/permit/permitfile.h"
#include "core/base/textescape.h"

#include <cstdio>

namespace zvq::cli {

std::optional<Permit> readPermitArgument(const QString& path) {
    PermitRead r = readPermitFile(path);
    switch (r.error) {
    case PermitFileError::None:
        return std::move(r.permit);
    case PermitFileError::Unreadable:
        fail(QStringLiteral("не удалось прочитать наряд: %1").arg(path));
        break;
    case PermitFileError::NotAPermit:
        fail(QStringLiteral("это не файл наряда: %1").arg(path));
        break;
    }
    return std::nullopt;
}


namespace {
std::vector<Command>& registry() {
    // A function-local static is built on first use, so registrars in other files can add commands
    // during static initialization whatever order those files run in.
    static std::vector<Command> all;
    return all;
}
} // namespace

void registerCommand(Command command) { registry().push_back(std::move(command)); }

const std::vector<Command>& commands() { return registry(); }

void print(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    // fwrite is given the length, so the whole line goes out; warn's %s stops at a null character.
    std::fwrite(utf8.constData(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

void warn(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}

int fail(const QString& message) {
    warn(QStringLiteral("zvq: ") + message);
    return 1;
}

QString escape(const QString& text) { return escapeControls(text); }

QString unescape(const QString& text) { return unescapeControls(text); }

Args parseArgs(const QStringList& args, const QStringList& valueOptions) {
    Args out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A lone "--" is kept as a positional rather than ending the options.
        if (!a.startsWith(QStringLiteral("--")) || a == QStringLiteral("--")) {
            out.positional << a;
            continue;
        }
        if (!valueOptions.contains(a)) {
            out.error = QStringLiteral("неизвестный параметр %1").arg(a);
            return out;
        }
        // The word after an option is always taken as its value, even when it starts with "--"; a
        // repeated option keeps its last value.
        if (i + 1 == args.size()) {
            out.error = QStringLiteral("параметру %1 нужно значение").arg(a);
            return out;
        }
        out.options.insert(a, args[++i]);
    }
    return out;
}

} // namespace zvq::cli
