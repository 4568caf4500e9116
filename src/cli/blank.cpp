// zvq blank dump | build | draw: blank files as text (blanks/blanktext.h), and as pictures.
#include "cli/cli.h"

#include "core/base/savefile.h"
#include "core/blanks/blankfile.h"
#include "core/blanks/blanktext.h"
#include "core/output/permitpdf.h"
#include "core/render/pagedraw.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <memory>
#include <vector>

namespace zvq::cli {
namespace {

// Backs the blank subcommands. dump reads a blank's records with loadblank and prints each one as
// a text line. build parses such text, packs the records with deflateblank and writes them
// atomically. draw reads the blank into a render table, paints both sides once, and saves
// whichever sides and PDF the options name. Read failures and a cut blank go through readOk, and
// blank() dispatches on the first argument.
QString readError(const QString& path, BlankError error) {
    switch (error) {
    case BlankError::missing: return QStringLiteral("файл не найден: %1").arg(path);
    case BlankError::unreadable: return QStringLiteral("не удалось прочитать файл %1").arg(path);
    case BlankError::corrupt:
        return QStringLiteral("%1 не является бланком: поток не распаковывается").arg(path);
    case BlankError::none: break;
    }
    return {};
}

// Whether a subcommand can go on with the blank it read; prints why when it cannot.
bool readOk(const QString& path, const BlankRead& read, int& exitCode) {
    if (read.error != BlankError::none) {
        exitCode = fail(readError(path, read.error));
        return false;
    }
    // A cut blank is only reported: fail's exit code is dropped, and the command goes on with the
    // records that were read.
    if (read.cut)
        fail(QStringLiteral("в бланке больше %1 элементов, прочитаны первые %1").arg(kBlankSlots));
    return true;
}

int dump(const QStringList& args) {
    if (args.size() != 1)
        return fail(QStringLiteral("использование: zvq blank dump ФАЙЛ.zvqb"));
    // The records as stored, so that a dump built again gives the same blank.
    auto table = std::make_unique<BlankTable>();
    const BlankRead read = loadblank(args[0], *table);
    int code = 0;
    if (!readOk(args[0], read, code))
        return code;
    for (int i = 0; i < read.count; ++i)
        print(blankTextLine(table->records[std::size_t(i)]));
    return 0;
}

int build(const QStringList& args) {
    if (args.size() != 2)
        return fail(QStringLiteral("использование: zvq blank build ИСХОДНИК ФАЙЛ.zvqb"));
    // 16 << 20 is 16 MiB; a bigger source is refused whole rather than parsed in part.
    const FileBytes source = readFileBounded(args[0], 16 << 20);
    if (!source.ok)
        return fail(QStringLiteral("не удалось прочитать файл %1").arg(args[0]));
    if (source.truncated)
        return fail(QStringLiteral("файл %1 слишком велик").arg(args[0]));
    const BlankText parsed = parseBlankText(QString::fromUtf8(source.data));
    // A positive errorLine names the first bad line, shown as FILE, line N: message.
    if (parsed.errorLine > 0)
        return fail(QStringLiteral("%1, строка %2: %3")
                        .arg(args[0])
                        .arg(parsed.errorLine)
                        .arg(parsed.error));
    if (parsed.tooMany)
        return fail(QStringLiteral("%1: больше %2 элементов").arg(args[0]).arg(kBlankSlots));
    const std::vector<BlankRecord>& records = parsed.records;
    // Nothing is written unless every line parsed and the record count fits.
    if (const SaveResult saved = saveFileAtomically(args[1], deflateblank(records)); !saved)
        return fail(saved.reason());
    return 0;
}

bool savePng(const QImage& image, const QString& path) {
    QBuffer buffer;
    // The image is encoded in memory first, so a failed encoding leaves any existing file alone.
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") && saveFileAtomically(path, buffer.data());
}

int draw(const QStringList& rawArgs) {
    const QString front = QStringLiteral("--front");
    const QString back = QStringLiteral("--back");
    const QString pdf = QStringLiteral("--pdf");
    const Args args = parseArgs(rawArgs, {front, back, pdf});
    if (args.error)
        return fail(*args.error);
    // One blank and at least one output option are needed; without an output nothing would be
    // made.
    if (args.positional.size() != 1 || args.options.isEmpty())
        return fail(QStringLiteral(
            "использование: zvq blank draw ФАЙЛ.zvqb [--front F.png] [--back B.png] [--pdf P.pdf]"));
    auto render = std::make_unique<RenderTable>();
    int code = 0;
    if (!readOk(args.positional[0], readblank(args.positional[0], *render), code))
        return code;
    QImage frontPage = newpage();
    QImage backPage = newpage();
    // Both sides are painted once, whichever outputs were asked for.
    PageDrawer().drawPages(render->records(), frontPage, backPage);
    // Each PNG is written only when its option is given, and the first failed write stops the
    // command before the PDF.
    for (const auto& [option, image] : {std::pair{front, &frontPage}, std::pair{back, &backPage}}) {
        const QString path = args.option(option);
        if (!path.isEmpty() && !savePng(*image, path))
            return fail(QStringLiteral("не удалось записать файл %1").arg(path));
    }
    const QString pdfPath = args.option(pdf);
    // completeBaseName drops only the last suffix, so a.b.zvqb gives the title a.b.
    const QString title = QFileInfo(args.positional[0]).completeBaseName();
    if (!pdfPath.isEmpty())
        if (const SaveResult saved = saveElementsPdf(pdfPath, render->records(), title); !saved)
            return fail(saved.reason());
    return 0;
}

int blank(const QStringList& args) {
    // value(0) is empty when no arguments are given, and the message then names no subcommand.
    const QString sub = args.value(0);
    if (sub == QStringLiteral("dump"))
        return dump(args.mid(1));
    if (sub == QStringLiteral("build"))
        return build(args.mid(1));
    if (sub == QStringLiteral("draw"))
        return draw(args.mid(1));
    return fail(QStringLiteral("неизвестная команда blank %1 (см. zvq --help)").arg(sub));
}

// Built during static initialization, so the command is in the list before main() dispatches.
const Registrar registrar({
    QStringLiteral("blank"),
    QStringLiteral("blank dump ФАЙЛ.zvqb\n"
                   "    элементы бланка по строке: left top width height black kind fontname size "
                   "bold text через TAB\n"
                   "blank build ИСХОДНИК ФАЙЛ.zvqb\n"
                   "    бланк из таких строк (пустые строки и строки с # пропускаются)\n"
                   "blank draw ФАЙЛ.zvqb [--front F.png] [--back B.png] [--pdf P.pdf]\n"
                   "    обе стороны бланка, шаблоны - синим курсивом"),
    blank,
});

} // namespace
} // namespace zvq::cli
