// zvq values | render: a permit file laid onto a blank, as values and as pictures.
#include "cli/permitinput.h"

#include "core/base/savefile.h"
#include "core/workspace/workspace.h"
#include "core/blanks/blankfile.h"
#include "print/paperpdf.h"
#include "core/output/permitsheets.h"
#include "core/output/worddocument.h"
#include "core/permit/permitfile.h"
#include "core/permit/permitsession.h"
#include "core/render/renderer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>

namespace zvq::cli {

// Each command that takes a permit file parses these two options, and adds its own with operator+,
// which builds a new list and leaves this static one unchanged.
const QStringList& permitInputOptions() {
    static const QStringList options = {QStringLiteral("--blank"), QStringLiteral("--settings")};
    return options;
}

// The positional count must lie between 1 and 1 + extra. With extra = 1, "НАРЯД" and "НАРЯД ВЫХОД"
// pass and three names fail. Steps run in order and stop at the first failure: permit file,
// settings file, then blank. On failure exitCode is set and the caller should return it as is.
std::optional<PermitInput> loadPermitInput(const Args& a, int& exitCode, qsizetype extra) {
    if (a.positional.isEmpty() || a.positional.size() > 1 + extra) {
        exitCode = fail(QStringLiteral("нужен один файл наряда"));
        return std::nullopt;
    }
    const QString path = a.positional[0];
    std::optional<Permit> permit = readPermitArgument(path);
    // No message is printed here; the exit code is only set to 1.
    if (!permit) {
        exitCode = 1;
        return std::nullopt;
    }
    const QString settingsFile = a.option(QStringLiteral("--settings"));
    // A named settings file must exist. When the option is absent, the check is skipped and
    // resolveWorkspace gets an empty name.
    if (!settingsFile.isEmpty() && !QFileInfo(settingsFile).isFile()) {
        exitCode = fail(QStringLiteral("файл настроек не найден: %1").arg(settingsFile));
        return std::nullopt;
    }
    const Workspace w = resolveWorkspace({settingsFile});
    // Fill options and folders come from the resolved workspace. The blank is an empty RenderTable
    // until readblank fills it below.
    PermitInput in{std::move(*permit), w.settings.fill, w.folders};
    in.docname = permitDocName(path);
    // Without --blank, the blank in use is looked up from the settings in the data folder. An
    // empty result fails before any read is tried.
    const QString blank = a.option(QStringLiteral("--blank"), blankFileInUse(w.folders.datapath, w.settings.blank));
    if (blank.isEmpty() || readblank(blank, *in.blank).error != BlankError::none) {
        exitCode = fail(QStringLiteral("не удалось прочитать бланк %1").arg(blank));
        return std::nullopt;
    }
    return in;
}

namespace {

// What the blank does not show whole goes to stderr; the output itself stays as it is.
void reportOverflows(const Renderer& renderer) {
    // Warnings only: the caller's exit code stays 0 however much did not fit.
    for (const Overflow& o : renderer.overflows())
        warn(QStringLiteral("не поместилось: %1, %2").arg(o.name, o.amount()));
}

// Each template value goes to stdout on its own line as NAME<TAB>value, passed through escape. A
// separate Renderer then lays out the same permit, and only its overflows are read.
int values(const QStringList& args) {
    const Args a = parseArgs(args, permitInputOptions());
    if (a.error)
        return fail(*a.error);
    int code = 0;
    const std::optional<PermitInput> l = loadPermitInput(a, code);
    if (!l)
        return code;
    Fitter fitter;
    const TemplateValues v = permitValues(*l->blank, l->permit, l->fill, false, fitter);
    for (const auto& [name, value] : v.all())
        print(name + u'\t' + escape(value));
    Renderer r;
    r.layout(*l->blank, l->permit, l->fill, false);
    reportOverflows(r);
    return 0;
}

int render(const QStringList& args) {
    const Args a =
        parseArgs(args, permitInputOptions() + QStringList{"--front", "--back", "--pdf"});
    if (a.error)
        return fail(*a.error);
    const QString front = a.option(QStringLiteral("--front"));
    const QString back = a.option(QStringLiteral("--back"));
    // Both picture paths are checked before any file is read, so a missing one fails at once.
    if (front.isEmpty() || back.isEmpty())
        return fail(QStringLiteral("нужны --front и --back"));
    int code = 0;
    const std::optional<PermitInput> l = loadPermitInput(a, code);
    if (!l)
        return code;
    Renderer r;
    r.renderPermit(*l->blank, l->permit, l->fill, false);
    reportOverflows(r);
    // Because of the || short-circuit, the back page is not saved when the front one fails. The
    // PDF is only attempted after both pictures are written.
    if (!r.frontPage().save(front, "PNG") || !r.backPage().save(back, "PNG"))
        return fail(QStringLiteral("не удалось записать картинки"));
    const QString pdf = a.option(QStringLiteral("--pdf"));
    // The source points at the blank owned by l, which lives until the function returns.
    const PermitSource source{l->blank.get(), l->permit, l->fill, false, l->docname};
    if (!pdf.isEmpty())
        if (const SaveResult saved = savePaperPdf(pdf, source, r); !saved)
            return fail(saved.reason());
    return 0;
}

// As the permit tab's Word button does, without opening the document: into OUT, or into
// the settings folder under the dated name, beside the earlier exports there.
int exportWord(const QStringList& args) {
    const Args a = parseArgs(args, permitInputOptions());
    if (a.error)
        return fail(*a.error);
    int code = 0;
    // extra = 1 lets an output path follow the permit file as a second positional argument.
    const std::optional<PermitInput> l = loadPermitInput(a, code, 1);
    if (!l)
        return code;
    Renderer r;
    r.renderPermit(*l->blank, l->permit, l->fill, false);
    // The document is built from the renderer's working copy after renderPermit. No result means
    // the command fails and nothing is written.
    const std::optional<QByteArray> document = permitWordDocument(r.workingCopy());
    if (!document)
        return fail(QStringLiteral("не удалось составить документ"));
    QString out;
    if (a.positional.size() == 2) {
        out = a.positional[1];
    } else {
        // The settings folder is created first, so the dated name can be placed in a folder that
        // did not exist yet.
        QDir().mkpath(l->folders.optspath);
        out = newExportPath(ExportKind::wordDocument, l->folders.optspath,
                            QDateTime::currentDateTime());
    }
    if (const SaveResult saved = saveFileAtomically(out, *document); !saved)
        return fail(saved.reason());
    // The written path is printed, so a caller learns the generated name when no output path was
    // given.
    print(out);
    return 0;
}

// "word" is the only subcommand. The arguments after it are handed on, and a bare "export" fails
// like any other word.
int exportCommand(const QStringList& args) {
    if (!args.isEmpty() && args.first() == QStringLiteral("word"))
        return exportWord(args.mid(1));
    return fail(QStringLiteral("нужна подкоманда: export word"));
}

// These static objects register the commands before main runs. In help, each usage line that
// starts with a blank is printed under the command line above it.
const Registrar valuesCommand({QStringLiteral("values"),
                               QStringLiteral("values НАРЯД [--blank ФАЙЛ] [--settings ФАЙЛ]\n"
                                              "    значения всех шаблонов: ИМЯ<TAB>ЗНАЧЕНИЕ;\n"
                                              "    в stderr — что не поместилось на бланке"),
                               values});
const Registrar renderCommand(
    {QStringLiteral("render"),
     QStringLiteral("render НАРЯД --front F.png --back B.png [--pdf P.pdf] [--blank ФАЙЛ] "
                    "[--settings ФАЙЛ]\n    наряд на бланке: две страницы; в stderr — что не поместилось"),
     render});

const Registrar exportCommandRegistrar(
    {QStringLiteral("export"),
     QStringLiteral("export word НАРЯД [ВЫХОД.docx] [--blank ФАЙЛ] [--settings ФАЙЛ]\n"
                    "    наряд документом Word (.docx): обе стороны картинками для печати; без "
                    "ВЫХОДА — в папку настроек, как кнопка Word; выводит путь"),
     exportCommand});

} // namespace
} // namespace zvq::cli
