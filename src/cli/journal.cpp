#include "cli/cli.h"

#include "base/savefile.h"
#include "workspace/workspace.h"
#include "journal/journalpermit.h"
#include "journal/journalstore.h"
#include "journal/journalview.h"
#include "journal/journalworkbook.h"
#include "permit/permitfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace zvq::cli {
namespace {

// The folder of the journal: --dir, or the working folder as the program would use it.
std::optional<QString> journalFolder(const Args& a, int* exitCode) {
    const QString dir =
        a.options.contains(QStringLiteral("--dir"))
            ? withTrailingSlash(QDir::fromNativeSeparators(a.option(QStringLiteral("--dir"))))
            : resolveWorkspace({}).folders.datapath;
    if (!QFileInfo(dir).isDir()) {
        *exitCode = fail(QStringLiteral("нет папки %1").arg(dir));
        return std::nullopt;
    }
    return dir;
}

bool readDate(const Args& a, const QString& option, QDate* date, QString* error) {
    const QString text = a.option(option);
    if (text.isEmpty())
        return true;
    *date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date->isValid())
        *error = QStringLiteral("неверная дата %1 (нужно ДД.ММ.ГГГГ)").arg(text);
    return date->isValid();
}

const QStringList kViewOptions = {QStringLiteral("--dir"), QStringLiteral("--from"),
                                  QStringLiteral("--to"), QStringLiteral("--find")};

// The journal read as the first visit of the journal tab reads it (a legacy journal
// converted first), and the view that --from, --to and --find choose.
struct Viewed {
    std::unique_ptr<Journal> journal;
    JournalView view;
};
std::optional<Viewed> readView(const Args& a, int* exitCode) {
    JournalFilter filter;
    QString error;
    if (!readDate(a, QStringLiteral("--from"), &filter.from, &error) ||
        !readDate(a, QStringLiteral("--to"), &filter.to, &error)) {
        *exitCode = fail(error);
        return std::nullopt;
    }
    filter.text = a.option(QStringLiteral("--find"));
    const std::optional<QString> dir = journalFolder(a, exitCode);
    if (!dir)
        return std::nullopt;
    Viewed v{std::make_unique<Journal>(*dir), {}};
    if (v.journal->convertlog() == JournalResult::TimedOut ||
        v.journal->reload() == JournalResult::TimedOut) {
        *exitCode = fail(journalTimeoutText());
        return std::nullopt;
    }
    v.view = logview(v.journal->table(), filter, QDate::currentDate().year());
    return v;
}

int list(const QStringList& args) {
    const Args a = parseArgs(args, kViewOptions);
    if (a.error)
        return fail(*a.error);
    if (!a.positional.isEmpty())
        return fail(QStringLiteral("лишний аргумент %1").arg(a.positional.first()));
    int code = 0;
    const std::optional<Viewed> v = readView(a, &code);
    if (!v)
        return code;
    const JournalTable& t = v->journal->table();
    for (qsizetype i : v->view) {
        QStringList cells;
        for (int c = 0; c < kJournalColumns; ++c)
            cells << escape(logcell(t, c, i));
        print(cells.join(u'\t'));
    }
    return 0;
}

// As "Добавить наряд в журнал" does, without the question: the permit becomes a new last
// record, written under the same protocol as the program's.
int add(const QStringList& args) {
    const Args a = parseArgs(args, {QStringLiteral("--dir")});
    if (a.error)
        return fail(*a.error);
    if (a.positional.size() != 1)
        return fail(QStringLiteral("нужен один файл наряда"));
    const QString path = a.positional.first();
    const std::optional<Permit> permit = readPermitArgument(path);
    if (!permit)
        return 1;
    int code = 0;
    const std::optional<QString> dir = journalFolder(a, &code);
    if (!dir)
        return code;

    const TJournalRecord record = logrecord(*permit);
    Journal journal(*dir);
    switch (journal.update([&](JournalTable& t) {
        t.append(record);
        return true;
    })) {
    case JournalResult::Done:
        print(record.field(jf::id));
        return 0;
    case JournalResult::TimedOut:
        return fail(journalTimeoutText());
    default:
        return fail(QStringLiteral("журнал %1 пропал во время записи").arg(journal.filePath()));
    }
}

// As the journal tab's Excel button does, without opening the workbook: into OUT, or into
// the settings folder under the dated name, replacing the earlier export there. The title
// row is as high as the journal header of the window at its design size.
int exportWorkbook(const QStringList& args) {
    const Args a = parseArgs(args, kViewOptions);
    if (a.error)
        return fail(*a.error);
    if (a.positional.size() > 1)
        return fail(QStringLiteral("лишний аргумент %1").arg(a.positional[1]));
    int code = 0;
    const std::optional<Viewed> v = readView(a, &code);
    if (!v)
        return code;
    if (v->view.empty())
        return fail(QStringLiteral("в выборке нет записей"));
    const std::optional<QByteArray> workbook =
        journalWorkbook(v->journal->table(), v->view, defaultJournalHeaderHeight());
    if (!workbook)
        return fail(QStringLiteral("не удалось составить книгу"));
    QString out;
    if (!a.positional.isEmpty()) {
        out = a.positional.first();
    } else {
        const QString folder = Folders::fromEnvironment().optspath;
        QDir().mkpath(folder);
        out = newExportPath(ExportKind::journalWorkbook, folder, QDateTime::currentDateTime());
    }
    if (!saveFileAtomically(out, *workbook))
        return fail(QStringLiteral("не удалось записать %1").arg(out));
    print(out);
    return 0;
}

int journal(const QStringList& args) {
    const QString sub = args.isEmpty() ? QString() : args.first();
    if (sub == QStringLiteral("list"))
        return list(args.mid(1));
    if (sub == QStringLiteral("add"))
        return add(args.mid(1));
    if (sub == QStringLiteral("export"))
        return exportWorkbook(args.mid(1));
    return fail(QStringLiteral("нужна подкоманда: journal list, journal add или journal export"));
}

const Registrar registrar({
    QStringLiteral("journal"),
    QStringLiteral(
        "journal list [--dir ПАПКА] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] [--find ТЕКСТ]\n"
        "                                 строки журнала (старые первыми), семь столбцов через "
        "TAB\n"
        "journal add НАРЯД [--dir ПАПКА]  добавить наряд в журнал, вывести идентификатор записи\n"
        "journal export [--dir ПАПКА] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] [--find ТЕКСТ] "
        "[ВЫХОД.xlsx]\n"
        "                                 выборка журнала книгой Excel (.xlsx); без ВЫХОДА — в "
        "папку настроек, как кнопка Excel; выводит путь"),
    journal,
});

} // namespace
} // namespace zvq::cli
