/*
 * Prints declineDative's result for each value given, trimmed, one line per value, with --off
 * passed on as its flag.
 */
#include "cli/cli.h"
#include "core/render/declension.h"

// `zvq decline`: what the dative templates would show for each person value.
namespace {

int run(const QStringList& args) {
    bool off = false;
    QStringList values;
    bool optionsEnd = false;
    for (const QString& a : args) {
        // After "--" every word is a value, so a value that starts with dashes can still be given.
        if (!optionsEnd && a == QStringLiteral("--"))
            optionsEnd = true;
        else if (!optionsEnd && a == QStringLiteral("--off"))
            off = true;
        else if (!optionsEnd && a.startsWith(QStringLiteral("--")))
            return zvq::cli::fail(QStringLiteral("неизвестный параметр %1").arg(a));
        else
            values << a;
    }
    if (values.isEmpty())
        return zvq::cli::fail(QStringLiteral("нужно хотя бы одно значение (см. zvq --help)"));
    for (const QString& v : values)
        zvq::cli::print(zvq::declineDative(v.trimmed(), off));
    return 0;
}

const zvq::cli::Registrar registrar({
    QStringLiteral("decline"),
    QStringLiteral("decline [--off] ЗНАЧЕНИЕ…\n"
                   "    лицо в дательном падеже, как в шаблоне \"Допускающему\" (фамилия, полное "
                   "имя,\n    должность перед фамилией), по строке на значение;\n"
                   "    --off — как при \"Не склонять фамилии\""),
    run,
});

} // namespace
