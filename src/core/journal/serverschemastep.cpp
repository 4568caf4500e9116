#include "core/journal/serverschemastep.h"

#include "core/journal/serverschema.h"
#include "core/journal/servertext.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace zvq {
namespace {

// Rows checked in one statement; the time a statement that reads every row has besides
// the time-out, by row (about twenty times what a quiet server takes); how long to wait
// for a lock another workstation's step holds.
constexpr qint64 kBatch = 8192;
constexpr std::chrono::microseconds kTimePerRow{500};
constexpr std::chrono::minutes kLockWait{10};

} // namespace

JournalSchemaStep::JournalSchemaStep(PgConnection& connection, std::chrono::milliseconds timeout)
    : conn_(connection), timeout_(timeout) {}

JournalSchemaStep::Result JournalSchemaStep::run() {
    bool upgrading = false;
    // Each statement of a step has the time-out of its own; a statement that reads the
    // whole journal has more, by the journal's size.
    qint64 rows = 0;
    const auto forOne = [&] { return PgConnection::Clock::now() + timeout_; };
    const auto forEveryRow = [&] {
        return forOne() + std::chrono::duration_cast<std::chrono::milliseconds>(rows * kTimePerRow);
    };
    const auto failed = [&](PgResult& r) {
        if (!r.answered() && upgrading)
            // Said as what it is: a step of the journal that did not finish, not the network.
            return Result{Result::Kind::NotFinished, QStringLiteral("Журнал переводится на новую схему: ") +
                                                         conn_.error() + u'.'};
        if (r.answered())
            conn_.exec("ROLLBACK", {}, forOne());
        return Result{Result::Kind::Failed, {}, std::move(r)};
    };
    PgResult r = conn_.exec("BEGIN", {}, forOne());
    if (!r.ok())
        return failed(r);
    // Two workstations starting at once: the second waits, as long as another's step may
    // take, and then finds the tables.
    r = conn_.exec("SELECT pg_advisory_xact_lock(7306318235471651)", {},
                   PgConnection::Clock::now() + kLockWait);
    if (!r.ok())
        return failed(r);
    r = conn_.exec("SELECT to_regclass('journal_schema') IS NOT NULL", {}, forOne());
    if (!r.ok() || r.rows() != 1)
        return failed(r);
    int version = 0;
    if (r.value(0, 0) == "t") {
        r = conn_.exec("SELECT max(version) FROM journal_schema", {}, forOne());
        if (!r.ok() || r.rows() != 1)
            return failed(r);
        version = int(serverNumber(r.value(0, 0)));
    }
    const auto refuse = [&](const QString& why) {
        conn_.exec("ROLLBACK", {}, forOne());
        return Result{Result::Kind::Refused, why};
    };
    if (version > kJournalSchemaVersion)
        return refuse(QStringLiteral("Журнал на сервере создан более новой версией программы (схема %1).")
                          .arg(version));
    if (version == 0) {
        // The values and their checks are the database's text: in another encoding the
        // tables would be made and then take no record.
        r = conn_.exec("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()",
                       {}, forOne());
        if (!r.ok() || r.rows() != 1)
            return failed(r);
        if (r.value(0, 0) != "UTF8")
            return refuse(QStringLiteral("База данных журнала на сервере не в кодировке UTF-8 (%1): журнал "
                                         "в ней не создаётся. Создайте для журнала базу в UTF-8 "
                                         "(CREATE DATABASE … ENCODING 'UTF8' TEMPLATE template0).")
                              .arg(QString::fromUtf8(r.value(0, 0).toByteArray())));
    } else if (version < kJournalSchemaVersion) {
        upgrading = true;
        // Nobody writes while the rows are checked and the step is made; readers go on.
        r = conn_.exec("LOCK TABLE journal IN SHARE MODE", {}, PgConnection::Clock::now() + kLockWait);
        if (!r.ok())
            return failed(r);
        r = conn_.exec("SELECT count(*) FROM journal", {}, forOne());
        if (!r.ok() || r.rows() != 1)
            return failed(r);
        rows = serverNumber(r.value(0, 0));
    }
    for (; version < kJournalSchemaVersion; version = version == 0 ? 2 : version + 1) {
        if (version == 1) {
            // The first schema took any text. The checks go in only once every row passes
            // them; until then nothing is changed and the rows to mend are named.
            r = conn_.exec(valueFitsFunction(), {}, forOne());
            if (!r.ok())
                return failed(r);
            progress_(0, rows);
            qint64 checked = 0, unfit = 0;
            QByteArray last = QByteArray::number(std::numeric_limits<qint64>::min());
            const QByteArray batch = unfitRowsInBatch();
            for (;;) {
                r = conn_.exec(batch, {last, QByteArray::number(kBatch)}, forOne());
                if (!r.ok() || r.rows() != 1)
                    return failed(r);
                const qint64 n = serverNumber(r.value(0, 1));
                if (n == 0)
                    break;
                last = r.value(0, 0).toByteArray();
                checked += n;
                unfit += serverNumber(r.value(0, 2));
                progress_(checked, std::max(rows, checked));
            }
            if (unfit > 0) {
                r = conn_.exec(firstUnfitRows(), {}, forEveryRow());
                if (!r.ok())
                    return failed(r);
                QStringList ids;
                for (int row = 0; row < r.rows(); ++row)
                    ids << QString::fromUtf8(r.value(row, 1).toByteArray());
                const qint64 total = r.rows() > 0 ? serverNumber(r.value(0, 0)) : unfit;
                if (total > r.rows())
                    ids << QStringLiteral("и ещё %1").arg(total - r.rows());
                return refuse(QStringLiteral("В журнале на сервере есть значения, которые не может хранить "
                                             "файл журнала (не текст cp1251, длиннее 255 байт или метка конца "
                                             "файла), в записях: %1. Исправьте их, и журнал будет переведён "
                                             "на схему %2.")
                                  .arg(ids.join(QStringLiteral(", ")))
                                  .arg(kJournalSchemaVersion));
            }
        }
        for (const QByteArray& statement : journalSchemaStep(version)) {
            r = conn_.exec(statement, {}, forEveryRow());
            if (!r.ok())
                return failed(r);
        }
    }
    r = conn_.exec("COMMIT", {}, forEveryRow());
    if (!r.ok())
        return failed(r);
    return {};
}

} // namespace zvq
