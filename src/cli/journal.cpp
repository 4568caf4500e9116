#include "cli/cli.h"

#include "workspace/workspace.h"
#include "journal/journalpermit.h"
#include "journal/journalstore.h"
#include "journal/journalview.h"
#include "permit/permitfile.h"

#include <QDir>
#include <QFileInfo>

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

int list(const QStringList& args) {
    const Args a = parseArgs(args, {QStringLiteral("--dir"), QStringLiteral("--from"),
                                    QStringLiteral("--to"), QStringLiteral("--find")});
    if (a.error)
        return fail(*a.error);
    if (!a.positional.isEmpty())
        return fail(QStringLiteral("лишний аргумент %1").arg(a.positional.first()));
    JournalFilter filter;
    QString error;
    if (!readDate(a, QStringLiteral("--from"), &filter.from, &error) ||
        !readDate(a, QStringLiteral("--to"), &filter.to, &error))
        return fail(error);
    filter.text = a.option(QStringLiteral("--find"));

    int code = 0;
    const std::optional<QString> dir = journalFolder(a, &code);
    if (!dir)
        return code;

    // As the first visit of the journal tab does: convert a legacy journal, then read.
    Journal journal(*dir);
    if (journal.convertlog() == JournalResult::TimedOut ||
        journal.reload() == JournalResult::TimedOut)
        return fail(journalTimeoutText());

    const JournalTable& t = journal.table();
    for (qsizetype i : logview(t, filter, QDate::currentDate().year())) {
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

int journal(const QStringList& args) {
    const QString sub = args.isEmpty() ? QString() : args.first();
    if (sub == QStringLiteral("list"))
        return list(args.mid(1));
    if (sub == QStringLiteral("add"))
        return add(args.mid(1));
    return fail(QStringLiteral("нужна подкоманда: journal list или journal add"));
}

const Registrar registrar({
    QStringLiteral("journal"),
    QStringLiteral(
        "journal list [--dir ПАПКА] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] [--find ТЕКСТ]\n"
        "                                 строки журнала (старые первыми), семь столбцов через "
        "TAB\n"
        "journal add НАРЯД [--dir ПАПКА]  добавить наряд в журнал, вывести идентификатор записи"),
    journal,
});

} // namespace
} // namespace zvq::cli
