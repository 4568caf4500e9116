#include "cli/cli.h"

#include "permit/permitfile.h"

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
    static std::vector<Command> all;
    return all;
}
} // namespace

void registerCommand(Command command) { registry().push_back(std::move(command)); }

const std::vector<Command>& commands() { return registry(); }

void print(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

int fail(const QString& message) {
    const QByteArray utf8 = (QStringLiteral("zvq: ") + message).toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
    return 1;
}

QString escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar n = text[++i];
        switch (n.unicode()) {
        case 'r': out += u'\r'; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        default: out += n; // "\\" and any other escaped character stand for themselves
        }
    }
    return out;
}

Args parseArgs(const QStringList& args, const QStringList& valueOptions) {
    Args out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QStringLiteral("--")) || a == QStringLiteral("--")) {
            out.positional << a;
            continue;
        }
        if (!valueOptions.contains(a)) {
            out.error = QStringLiteral("неизвестный параметр %1").arg(a);
            return out;
        }
        if (i + 1 == args.size()) {
            out.error = QStringLiteral("параметру %1 нужно значение").arg(a);
            return out;
        }
        out.options.insert(a, args[++i]);
    }
    return out;
}

} // namespace zvq::cli
