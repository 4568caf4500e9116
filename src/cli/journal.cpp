/*
 * Runs the journal subcommands and the top-level check. Each resolves a Place, a folder or a
 * PostgreSQL connection string, from --dir, --db or the working folder. readJournal then opens it
 * as a JournalBackend: a ServerJournal, or a FileJournal over a file Journal that is converted and
 * reloaded first. list, export and journal check narrow it to the rows that --from, --to and
 * --find choose. Helpers that can fail print through fail() and hand the exit code back through an
 * out-parameter along with nullopt, so a command returns that code at once.
 */
#include "cli/cli.h"

#include "core/base/savefile.h"
#include "core/workspace/workspace.h"
#include "core/journal/filejournal.h"
#include "core/journal/journalpermit.h"
#include "core/journal/journalstore.h"
#include "core/journal/journalview.h"
#include "core/journal/journalworkbook.h"
#include "core/journal/serverjournal.h"
#include "core/permit/permitfile.h"
#include "core/safety/journalreview.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace zvq::cli {
namespace {

// The working folder: --dir, or the journal's folder of the program, which is the
// configured one even while it is away.
QString workingFolder(const Args& a) {
    // A given --dir is used with forward slashes and a trailing slash.
    return a.options.contains(QStringLiteral("--dir"))
               ? withTrailingSlash(QDir::fromNativeSeparators(a.option(QStringLiteral("--dir"))))
               : resolveWorkspace({}).journalFolder();
}

// The folder of the journal: the working folder, which must exist.
std::optional<QString> journalFolder(const Args& a, int* exitCode) {
    const QString dir = workingFolder(a);
    if (!QFileInfo(dir).isDir()) {
        *exitCode = fail(QStringLiteral("нет папки %1").arg(dir));
        return std::nullopt;
    }
    return dir;
}

// A server's message as one line.
QString oneLine(const QString& text) {
    // simplified() turns line breaks and runs of whitespace into single spaces and trims the ends,
    // so a multi-line server error fits on one stderr line.
    return text.simplified();
}

// Where a journal lives: a folder (its "Journal.dat") or a PostgreSQL server.
struct Place {
    QString folder;   // ends with '/'
    QString conninfo; // when on a server
};

bool isConninfo(const QString& text) {
    // Any text containing '=' counts as a connection string, so a folder whose path contains '='
    // is taken for a server.
    return text.startsWith(QStringLiteral("postgresql://")) ||
           text.startsWith(QStringLiteral("postgres://")) || text.contains(u'=');
}

std::optional<Place> placeOf(const QString& text, int* exitCode) {
    if (isConninfo(text)) {
        // A connection string that conninfoProblem objects to is refused before any ServerJournal
        // is made.
        const QString problem = ServerJournal::conninfoProblem(text);
        if (!problem.isEmpty()) {
            *exitCode = fail(problem);
            return std::nullopt;
        }
        return Place{{}, text};
    }
    const QString dir = withTrailingSlash(QDir::fromNativeSeparators(text));
    if (!QFileInfo(dir).isDir()) {
        *exitCode = fail(QStringLiteral("нет папки %1").arg(dir));
        return std::nullopt;
    }
    return Place{dir, {}};
}

// --db, or the folder of --dir or the working folder.
std::optional<Place> journalPlace(const Args& a, int* exitCode) {
    if (a.options.contains(QStringLiteral("--db"))) {
        // Giving both options is refused rather than letting one of them win.
        if (a.options.contains(QStringLiteral("--dir"))) {
            *exitCode = fail(QStringLiteral("нужно одно из двух: --dir или --db"));
            return std::nullopt;
        }
        const QString conninfo = a.option(QStringLiteral("--db"));
        // The isConninfo test keeps --db from naming a folder, which placeOf would otherwise
        // accept.
        if (!isConninfo(conninfo)) {
            *exitCode = fail(QStringLiteral("--db: нужна строка соединения или адрес postgresql://"));
            return std::nullopt;
        }
        return placeOf(conninfo, exitCode);
    }
    const std::optional<QString> dir = journalFolder(a, exitCode);
    if (!dir)
        return std::nullopt;
    return Place{*dir, {}};
}

bool readDate(const Args& a, const QString& option, QDate* date, QString* error) {
    const QString text = a.option(option);
    // An absent option leaves the date as it was and succeeds; error is written only for text that
    // is not a real dd.MM.yyyy date.
    if (text.isEmpty())
        return true;
    *date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date->isValid())
        *error = QStringLiteral("неверная дата %1 (нужно ДД.ММ.ГГГГ)").arg(text);
    return date->isValid();
}

// The options that list and export accept; journal check takes all of these but --find.
const QStringList kViewOptions = {QStringLiteral("--dir"), QStringLiteral("--db"),
                                  QStringLiteral("--from"), QStringLiteral("--to"),
                                  QStringLiteral("--find")};

// The journal read as the first visit of the journal tab reads it (a legacy journal
// converted first), and the view that --from, --to and --find choose.
struct Viewed {
    Place place;
    // Declared before journal, so it is destroyed after the FileJournal made from it; it stays
    // null for a server.
    std::unique_ptr<Journal> file;
    std::unique_ptr<JournalBackend> journal;
    JournalView view;
};

// The journal of a place, read; nullopt after saying why not.
std::optional<Viewed> readJournal(const Place& place, int* exitCode) {
    Viewed v;
    if (!place.conninfo.isEmpty()) {
        v.journal = std::make_unique<ServerJournal>(place.conninfo);
        // A server journal is read by open(), and a refusal's reason becomes the failure message.
        if (const JournalAnswer a = v.journal->open(); !a.done()) {
            *exitCode = fail(oneLine(a.reason));
            return std::nullopt;
        }
        return v;
    }
    v.file = std::make_unique<Journal>(place.folder);
    v.journal = std::make_unique<FileJournal>(*v.file);
    // Only TimedOut and Failed stop the command; any other result of the conversion and the reload
    // goes on with the table as read.
    const auto failed = [](JournalResult r) { return r == JournalResult::TimedOut || r == JournalResult::Failed; };
    // A failed conversion is said with its own reason, without a second wait for the reload.
    if (failed(v.file->convertlog()) || failed(v.file->reload())) {
        *exitCode = fail(oneLine(v.file->reason()));
        return std::nullopt;
    }
    return v;
}

// The view a command's arguments ask for; `positionals` arguments besides the options are
// the command's own, one more is refused.
std::optional<Viewed> readView(const Args& a, qsizetype positionals, int* exitCode) {
    // Argument errors, extra positionals and bad dates are refused before any journal is opened.
    if (a.error) {
        *exitCode = fail(*a.error);
        return std::nullopt;
    }
    if (a.positional.size() > positionals) {
        *exitCode = fail(QStringLiteral("лишний аргумент %1").arg(a.positional[positionals]));
        return std::nullopt;
    }
    JournalFilter filter;
    QString error;
    if (!readDate(a, QStringLiteral("--from"), &filter.from, &error) ||
        !readDate(a, QStringLiteral("--to"), &filter.to, &error)) {
        *exitCode = fail(error);
        return std::nullopt;
    }
    filter.text = a.option(QStringLiteral("--find"));
    const std::optional<Place> place = journalPlace(a, exitCode);
    if (!place)
        return std::nullopt;
    std::optional<Viewed> v = readJournal(*place, exitCode);
    if (v) {
        v->place = *place;
        // The place is kept for folderCheck, and the view holds the row indexes that pass the
        // filter, with the current year passed along.
        v->view = filteredView(v->journal->table(), filter, QDate::currentDate().year());
    }
    return v;
}

int list(const QStringList& args) {
    const Args a = parseArgs(args, kViewOptions);
    int code = 0;
    const std::optional<Viewed> v = readView(a, 0, &code);
    if (!v)
        return code;
    const JournalTable& t = v->journal->table();
    for (qsizetype i : v->view) {
        QStringList cells;
        // Each cell is escaped, so tabs and line breaks inside it cannot split the row.
        for (int c = 0; c < kJournalColumns; ++c)
            cells << escape(journalCellText(t, c, i));
        print(cells.join(u'\t'));
    }
    return 0;
}

// As "Добавить наряд в журнал" does, without the question: the permit becomes a new last
// record, written under the same protocol as the program's.
int add(const QStringList& args) {
    // Only the place options are known here; --from or --find is an unknown-option error.
    const Args a = parseArgs(args, {QStringLiteral("--dir"), QStringLiteral("--db")});
    if (a.error)
        return fail(*a.error);
    if (a.positional.size() != 1)
        return fail(QStringLiteral("нужен один файл наряда"));
    const QString path = a.positional.first();
    const std::optional<Permit> permit = readPermitArgument(path);
    // readPermitArgument has already printed why.
    if (!permit)
        return 1;
    int code = 0;
    const std::optional<Place> place = journalPlace(a, &code);
    if (!place)
        return code;

    // The same record goes to a server or to a file, and success prints its id field.
    JournalRecord record = recordFromPermit(*permit);
    if (!place->conninfo.isEmpty()) {
        ServerJournal server(place->conninfo);
        if (const JournalAnswer a = server.add(record); !a.done())
            return fail(oneLine(a.reason));
        print(record.field(jf::id));
        return 0;
    }
    Journal journal(place->folder);
    const JournalResult r = journal.append(record);
    // A notice is printed as a warning whatever the result, before success or failure is decided.
    if (!journal.notice().isEmpty())
        warn(journal.notice());
    switch (r) {
    case JournalResult::Done:
        print(record.field(jf::id));
        return 0;
    case JournalResult::TimedOut:
    case JournalResult::Failed:
    case JournalResult::Unknown:
        return fail(oneLine(journal.reason()));
    // Any other result means the journal file went away while it was being written.
    default:
        return fail(QStringLiteral("журнал %1 пропал во время записи").arg(journal.filePath()));
    }
}

// As the journal tab's Excel button does, without opening the workbook: into OUT, or into
// the settings folder under the dated name, beside the earlier exports there. The title
// row is as high as the journal header of the window at its design size.
int exportWorkbook(const QStringList& args) {
    const Args a = parseArgs(args, kViewOptions);
    int code = 0;
    // One positional argument, the output path, is allowed.
    const std::optional<Viewed> v = readView(a, 1, &code);
    if (!v)
        return code;
    // An empty selection is refused before a workbook is built or a file is made.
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
        // Without OUT, the settings folder is created if missing, and newExportPath names the file
        // from the current time.
        const QString folder = Folders::fromEnvironment().optspath;
        QDir().mkpath(folder);
        out = newExportPath(ExportKind::journalWorkbook, folder, QDateTime::currentDateTime());
    }
    if (const SaveResult saved = saveFileAtomically(out, *workbook); !saved)
        return fail(saved.reason());
    // The path is printed only after the atomic save has succeeded.
    print(out);
    return 0;
}

// Every record of one journal appended to another, in order and with their identifiers.
int copy(const QStringList& args) {
    QStringList rest = args;
    // --append takes no value, so every copy of it is pulled out before parseArgs, which knows
    // only options with values.
    const bool append = rest.removeAll(QStringLiteral("--append")) > 0;
    const Args a = parseArgs(rest, {QStringLiteral("--from"), QStringLiteral("--to")});
    if (a.error)
        return fail(*a.error);
    if (!a.positional.isEmpty())
        return fail(QStringLiteral("лишний аргумент %1").arg(a.positional.first()));
    if (!a.options.contains(QStringLiteral("--from")) || !a.options.contains(QStringLiteral("--to")))
        return fail(QStringLiteral("нужны --from и --to"));
    int code = 0;
    const std::optional<Place> from = placeOf(a.option(QStringLiteral("--from")), &code);
    if (!from)
        return code;
    const std::optional<Place> to = placeOf(a.option(QStringLiteral("--to")), &code);
    if (!to)
        return code;
    // A source folder must hold Journal.dat or Journ.dat; a server source is checked when it is
    // read.
    if (from->conninfo.isEmpty() && !QFile::exists(from->folder + QStringLiteral("Journal.dat")) &&
        !QFile::exists(from->folder + QStringLiteral("Journ.dat")))
        return fail(QStringLiteral("в папке %1 нет журнала").arg(from->folder));
    // Two folders are the same journal when their canonical paths match, so links and relative
    // spellings are seen through. Two servers match only when their connection strings are
    // identical, and a folder never matches a server.
    const bool sameJournal = from->conninfo.isEmpty() && to->conninfo.isEmpty()
                                 ? QFileInfo(from->folder).canonicalFilePath() ==
                                       QFileInfo(to->folder).canonicalFilePath()
                                 : from->conninfo == to->conninfo;
    if (sameJournal)
        return fail(QStringLiteral("журнал нельзя скопировать в него же"));
    const std::optional<Viewed> source = readJournal(*from, &code);
    if (!source)
        return code;
    const JournalTable& records = source->journal->table();
    // One identifier, one record: the destination is checked for each of them below.
    QSet<QByteArray> seen;
    // Duplicate ids in the source stop the copy before the destination is touched.
    for (qsizetype i = 0; i < records.count(); ++i) {
        const QByteArray id = records.bytes(i, jf::id).toByteArray();
        if (seen.contains(id))
            return fail(QStringLiteral("в копируемом журнале запись %1 встречается дважды; записи не "
                                       "скопированы").arg(records.field(i, jf::id)));
        seen.insert(id);
    }
    const auto clash = [](const QString& id) {
        return fail(QStringLiteral("в журнале назначения уже есть запись %1; записи не скопированы").arg(id));
    };
    const QString notEmpty = QStringLiteral("в журнале назначения уже есть записи; чтобы добавить к ним, "
                                            "укажите --append");

    if (!to->conninfo.isEmpty()) {
        ServerJournal server(to->conninfo);
        ServerJournal::AppendRefusal refusal;
        // An Unchanged answer is not a failure here: refusal says why nothing was appended, and
        // when it holds neither reason the copy is reported as done.
        if (const JournalAnswer a = server.appendAll(records, append, &refusal);
            !a.done() && a.kind != JournalAnswer::Kind::Unchanged)
            return fail(oneLine(a.reason));
        if (refusal.notEmpty)
            return fail(notEmpty);
        if (!refusal.existingId.isEmpty())
            return clash(refusal.existingId);
    } else {
        Journal journal(to->folder);
        enum class Refusal { None, NotEmpty, Clash, Unfit } refusal = Refusal::None;
        QString which;
        JournalTable written;
        // The callback refuses by returning false after recording why in refusal and which. Its
        // checks run in order: a non-empty journal without --append, then an id clash, then, after
        // appending, a record the file would lose.
        const JournalResult r = journal.update([&](JournalTable& t) {
            if (!append && !t.isEmpty()) {
                refusal = Refusal::NotEmpty;
                return false;
            }
            for (qsizetype i = 0; i < t.count(); ++i)
                if (seen.contains(t.bytes(i, jf::id).toByteArray())) {
                    refusal = Refusal::Clash;
                    which = t.field(i, jf::id);
                    return false;
                }
            for (qsizetype i = 0; i < records.count(); ++i)
                t.append(records.record(i));
            // A value the file cannot hold would end the journal early on the next read.
            if (const qsizetype lost = firstRecordTheFileLoses(t); lost >= 0) {
                refusal = Refusal::Unfit;
                which = t.field(lost, jf::id);
                return false;
            }
            // The table as it should be on disk, kept to compare with a fresh read.
            written = t;
            return true;
        });
        if (!journal.notice().isEmpty())
            warn(journal.notice());
        // The update's own failures and a vanished file are reported ahead of any refusal the
        // callback recorded.
        if (r == JournalResult::TimedOut || r == JournalResult::Failed)
            return fail(oneLine(journal.reason()));
        if (r == JournalResult::Missing)
            return fail(QStringLiteral("журнал %1 пропал во время записи").arg(journal.filePath()));
        switch (refusal) {
        case Refusal::NotEmpty:
            return fail(notEmpty);
        case Refusal::Clash:
            return clash(which);
        case Refusal::Unfit:
            return fail(QStringLiteral("запись %1 не может быть записана в файл журнала без потерь; записи "
                                       "не скопированы").arg(which));
        case Refusal::None:
            break;
        }
        // What the next reader of the folder will see.
        Journal check(to->folder);
        // A new Journal reads the folder afresh, so the check sees the file rather than the table
        // held by journal.
        if (check.readFile() != JournalResult::Done)
            return fail(QStringLiteral("файл %1 не прочитан после записи").arg(journal.filePath()));
        if (const qsizetype differs = firstDifferentRecord(written, check.table()); differs >= 0)
            return fail(QStringLiteral("файл %1, прочитанный после записи, расходится с копией в записи %2")
                            .arg(journal.filePath(),
                                 differs < written.count() ? written.field(differs, jf::id)
                                                           : check.table().field(differs, jf::id)));
    }
    // The count is of the source records, on either backend.
    print(QStringLiteral("скопировано записей: %1").arg(records.count()));
    return 0;
}

// The rules of the journal's folder, or of the working folder for a journal on a server; a
// rules file that cannot be read is said on stderr, and the defaults apply.
SafetyCheck folderCheck(const Args& a, const Place& place) {
    const QString folder = place.folder.isEmpty() ? workingFolder(a) : place.folder;
    const SafetyRulesRead read = readSafetyRules(folder + kSafetyRulesFileName);
    if (!read.problem.isEmpty())
        warn(QStringLiteral("zvq: ") + read.problem);
    return SafetyCheck(read.rules);
}

// The field name, a tab, then the remark, escaped so it stays on the line.
QString remarkLine(const SafetyRemark& r) { return fieldDef(r.field).name + u'\t' + escape(r.text); }

// The permits checked as the program checks them before printing: one line a remark, with
// the file and the field. Exit 2 when there is a remark, 1 when a permit cannot be read.
int checkPermits(const QStringList& args) {
    const Args a = parseArgs(args, {QStringLiteral("--dir"), QStringLiteral("--db")});
    if (a.error)
        return fail(*a.error);
    if (a.positional.isEmpty())
        return fail(QStringLiteral("нужен хотя бы один файл наряда"));
    int code = 0;
    const std::optional<Place> place = journalPlace(a, &code);
    if (!place)
        return code;
    const SafetyCheck check = folderCheck(a, *place);
    const std::optional<Viewed> v = readJournal(*place, &code);
    if (!v)
        return code;
    // Built once from the journal table and handed to every check.
    const PermitNumbers numbers(v->journal->table());
    bool unreadable = false, remarks = false;
    // A permit that cannot be read is noted and skipped, and the rest are still checked.
    for (const QString& path : a.positional) {
        const std::optional<Permit> permit = readPermitArgument(path);
        if (!permit) {
            unreadable = true;
            continue;
        }
        for (const SafetyRemark& r : check.check(*permit, &numbers)) {
            print(path + u'\t' + remarkLine(r));
            remarks = true;
        }
    }
    // An unreadable permit outranks remarks: exit code 1 wins over 2.
    return unreadable ? 1 : remarks ? 2 : 0;
}

// Every record of the journal (of the period) checked: each record with remarks, by its
// number and start date, its remarks under it; then how many remarks each rule drew.
int checkJournal(const QStringList& args) {
    const Args a = parseArgs(args, {QStringLiteral("--dir"), QStringLiteral("--db"), QStringLiteral("--from"),
                                    QStringLiteral("--to")});
    int code = 0;
    const std::optional<Viewed> v = readView(a, 0, &code);
    if (!v)
        return code;
    // The rules come from the view's place, so --dir or --db chooses them too.
    const SafetyCheck check = folderCheck(a, v->place);
    const JournalTable& t = v->journal->table();
    const QDate today = QDate::currentDate();
    // Called with a record and its remarks. The heading shows the trimmed number or Без номера,
    // then the start date formatted when it parses with today's year passed in, or else the stored
    // text escaped.
    const auto report = [&](qsizetype record, const std::vector<SafetyRemark>& remarks) {
        const QString number = t.field(record, jf::number).trimmed();
        const QString stored = t.field(record, jf::startDate);
        const QDate start = parseJournalDate(stored, today.year());
        QString lines = (number.isEmpty() ? QStringLiteral("Без номера") : QStringLiteral("№ ") + escape(number)) +
                        QStringLiteral(" от ") + (start.isValid() ? formatPermitDate(start) : escape(stored));
        for (const SafetyRemark& remark : remarks)
            lines += QStringLiteral("\n\t") + remarkLine(remark);
        print(lines);
    };
    const JournalReview review = reviewJournal(t, v->view, check, report, today);
    print(QStringLiteral("Проверено записей: %1, с замечаниями: %2").arg(review.checked).arg(review.withRemarks));
    // Rules that drew no remark are left out of the totals.
    for (int rule = 0; rule < kSafetyRuleCount; ++rule)
        if (const qsizetype n = review.byRule[std::size_t(rule)])
            print(u'\t' + ruleTitle(SafetyRule(rule)) + QStringLiteral(": %1").arg(n));
    return review.withRemarks == 0 ? 0 : 2;
}

int journal(const QStringList& args) {
    // An empty argument list falls through to the message that lists the subcommands.
    const QString sub = args.isEmpty() ? QString() : args.first();
    if (sub == QStringLiteral("list"))
        return list(args.mid(1));
    if (sub == QStringLiteral("add"))
        return add(args.mid(1));
    if (sub == QStringLiteral("export"))
        return exportWorkbook(args.mid(1));
    if (sub == QStringLiteral("copy"))
        return copy(args.mid(1));
    if (sub == QStringLiteral("check"))
        return checkJournal(args.mid(1));
    return fail(QStringLiteral(
        "нужна подкоманда: journal list, journal add, journal export, journal copy или journal check"));
}

const Registrar registrar({
    QStringLiteral("journal"),
    QStringLiteral(
        "journal list [--dir ПАПКА | --db СОЕДИНЕНИЕ] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] "
        "[--find ТЕКСТ]\n"
        "                                 строки журнала (старые первыми), семь столбцов через "
        "TAB\n"
        "journal add НАРЯД [--dir ПАПКА | --db СОЕДИНЕНИЕ]\n"
        "                                 добавить наряд в журнал, вывести идентификатор записи\n"
        "journal export [--dir ПАПКА | --db СОЕДИНЕНИЕ] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ] "
        "[--find ТЕКСТ] [ВЫХОД.xlsx]\n"
        "                                 выборка журнала книгой Excel (.xlsx); без ВЫХОДА — в "
        "папку настроек, как кнопка Excel; выводит путь\n"
        "journal copy --from ОТКУДА --to КУДА [--append]\n"
        "                                 скопировать все записи журнала (с их идентификаторами); "
        "ОТКУДА и КУДА —\n"
        "                                 папка или сервер PostgreSQL (postgresql://... или строка "
        "соединения libpq\n"
        "                                 без пароля); в непустой журнал — только с --append\n"
        "journal check [--dir ПАПКА | --db СОЕДИНЕНИЕ] [--from ДД.ММ.ГГГГ] [--to ДД.ММ.ГГГГ]\n"
        "                                 проверить записи журнала по правилам рабочей папки: записи с\n"
        "                                 замечаниями (номер, дата, замечания), затем итог по правилам;\n"
        "                                 код выхода 2, если замечания есть"),
    journal,
});

// check is a top-level command of its own, run by checkPermits, next to journal.
const Registrar checkRegistrar({
    QStringLiteral("check"),
    QStringLiteral("check НАРЯД… [--dir ПАПКА | --db СОЕДИНЕНИЕ]\n"
                   "                                 проверить наряды по правилам рабочей папки, как программа\n"
                   "                                 перед печатью: ФАЙЛ<TAB>ПОЛЕ<TAB>ЗАМЕЧАНИЕ; номер ищется в\n"
                   "                                 журнале; код выхода 2, если замечания есть"),
    checkPermits,
});

} // namespace
} // namespace zvq::cli
