#include "cli/cli.h"

#include "app/folders.h"
#include "app/settings.h"
#include "journal/journalstore.h"
#include "journal/journalview.h"

#include <QDir>
#include <QFileInfo>

namespace zvq::cli {
namespace {

// The working folder as the program would use it: the settings' "datapath" when it is a
// reachable folder, else the default one.
QString workingFolder() {
    const Folders f = Folders::fromEnvironment();
    Settings s;
    loadini(f.settingsFile(), s, Settings::kDesignSize);
    if (!s.datapath.isEmpty() && checkfolder(s.datapath))
        return withTrailingSlash(QDir::fromNativeSeparators(s.datapath));
    return f.defaultDatapath();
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

    const QString dir =
        a.options.contains(QStringLiteral("--dir"))
            ? withTrailingSlash(QDir::fromNativeSeparators(a.option(QStringLiteral("--dir"))))
            : workingFolder();
    if (!QFileInfo(dir).isDir())
        return fail(QStringLiteral("нет папки %1").arg(dir));

    // As the first visit of the journal tab does: convert a legacy journal, then read.
    Journal journal(dir);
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

int journal(const QStringList& args) {
    if (args.isEmpty() || args.first() != QStringLiteral("list"))
        return fail(QStringLiteral("нужна подкоманда: journal list"));
    return list(args.mid(1));
}

const Registrar registrar({
    QStringLiteral("journal"),
    QStringLiteral(
        "journal list [--dir ПАПКА] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] [--find ТЕКСТ]\n"
        "                                 строки журнала (старые первыми), семь столбцов через "
        "TAB"),
    journal,
});

} // namespace
} // namespace zvq::cli
