#include "core/journal/serverjournal.h"

#include "core/base/cp1251.h"
#include "core/journal/passwordredaction.h"

#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <thread>

namespace zvq {
namespace {

constexpr char32_t kZeroStandIn = 0x2400; // "␀", for the byte 0x00

const std::array<QByteArray, kJournalFields>& columnNames() {
    static const std::array<QByteArray, kJournalFields> names = [] {
        std::array<QByteArray, kJournalFields> n;
        const auto numbered = [&](int first, int count, const char* stem) {
            for (int i = 0; i < count; ++i)
                n[size_t(first + i)] = QByteArray(stem) + '_' + QByteArray::number(i + 1).rightJustified(2, '0');
        };
        n[jf::organisation] = "organisation";
        n[jf::department] = "department";
        n[jf::number] = "number";
        n[jf::issuer] = "issuer";
        n[jf::manager] = "manager";
        n[jf::admitter] = "admitter";
        n[jf::performer] = "performer";
        n[jf::observer] = "observer";
        n[jf::permitter] = "permitter";
        numbered(jf::brigade, 10, "brigade");
        numbered(jf::speciality, 10, "speciality");
        n[jf::place] = "place";
        n[jf::what] = "what";
        n[jf::startDate] = "start_date";
        n[jf::startHour] = "start_hour";
        n[jf::startMinute] = "start_minute";
        n[jf::endDate] = "end_date";
        n[jf::endHour] = "end_hour";
        n[jf::endMinute] = "end_minute";
        n[jf::daily] = "daily";
        n[jf::dailyPlace] = "daily_place";
        numbered(jf::instruction, 11, "instruction");
        numbered(jf::measure1, 15, "measure1");
        numbered(jf::measure2, 15, "measure2");
        n[jf::instruction12] = "instruction_12";
        n[jf::category] = "category";
        numbered(jf::measure3, 23, "measure3");
        n[jf::reserved] = "reserved";
        n[jf::id] = "record_id";
        return n;
    }();
    return names;
}

// "organisation, department, ..., record_id"
const QByteArray& columnList() {
    static const QByteArray list = [] {
        QByteArray l;
        for (const QByteArray& n : columnNames())
            l += (l.isEmpty() ? "" : ", ") + n;
        return l;
    }();
    return list;
}

const QByteArray kChannel = "zvq_journal";
constexpr std::chrono::milliseconds kRetryPause{50};
constexpr std::chrono::milliseconds kLongestReconnectPause{30000};
constexpr int kSchemaVersion = 2;

// A regular expression class of every character a value may hold on the server: the
// characters of cp1251's bytes, and the stand-in of the byte 0x00.
QByteArray fileCharacterClass() {
    std::vector<char32_t> chars{kZeroStandIn};
    for (int b = 1; b < 256; ++b)
        chars.push_back(cp1251::decodeChar(static_cast<unsigned char>(b)));
    std::sort(chars.begin(), chars.end());
    const auto escaped = [](char32_t c) {
        return "\\u" + QByteArray::number(uint(c), 16).rightJustified(4, '0');
    };
    QByteArray out = "[";
    for (size_t i = 0; i < chars.size();) {
        size_t j = i;
        while (j + 1 < chars.size() && chars[j + 1] == chars[j] + 1)
            ++j;
        out += escaped(chars[i]);
        if (j > i)
            out += '-' + escaped(chars[j]);
        i = j + 1;
    }
    return out + ']';
}

// True for a value the journal file can hold where any field may stand: cp1251 text of
// at most 255 bytes (one character, one byte), and not a length byte 06 followed by 07 06,
// which a reader of the file takes for the journal's end.
QByteArray valueFitsFunctionSql() {
    return "CREATE FUNCTION journal_value_fits(v text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$\n"
           "  SELECT char_length(v) <= 255 AND v ~ '^" + fileCharacterClass() + "*$'\n"
           "     AND NOT (char_length(v) = 6 AND left(v, 2) = U&'\\0007\\0006')\n"
           "$$";
}

QByteArray fitsCheck(const QByteArray& column) {
    return "CONSTRAINT " + column + "_fits_file CHECK (journal_value_fits(" + column + "))";
}

// The statements that create the journal, one by one.
QList<QByteArray> schemaSql() {
    QByteArray columns;
    for (int k = 0; k < kJournalFields; ++k)
        columns += ",\n  " + columnNames()[size_t(k)] + " text NOT NULL" +
                   (k == jf::id ? " UNIQUE " : " DEFAULT '' ") + fitsCheck(columnNames()[size_t(k)]);
    return {"CREATE TABLE journal_schema (version integer NOT NULL)",
            "INSERT INTO journal_schema VALUES (" + QByteArray::number(kSchemaVersion) + ")",
            valueFitsFunctionSql(),
            "CREATE TABLE journal (\n"
            "  position bigserial PRIMARY KEY,\n"
            "  version bigint NOT NULL DEFAULT 1" + columns + ")",
            // "ddmmyyhhnnzzz" of the server's local time, then seven capitals A..Y.
            "CREATE FUNCTION journal_new_id() RETURNS text LANGUAGE sql VOLATILE AS $$\n"
           "  SELECT to_char(t, 'DDMMYYHH24MIMS') ||\n"
           "         (SELECT string_agg(chr(65 + floor(random() * 25)::int), '')\n"
           "            FROM generate_series(1, 7))\n"
           "    FROM clock_timestamp() AS t\n"
           "$$"};
}

// Rows of a journal made by the first schema whose values the file cannot hold: what the
// step to the second has to report before it can add the checks.
QByteArray unfitRowsSql() {
    QByteArray all;
    for (const QByteArray& n : columnNames())
        all += (all.isEmpty() ? "" : " AND ") + ("journal_value_fits(" + n + ")");
    return "SELECT count(*) OVER (), record_id FROM journal WHERE NOT (" + all +
           ") ORDER BY position LIMIT 20";
}

QByteArray addFitsChecksSql() {
    QByteArray sql = "ALTER TABLE journal";
    for (int k = 0; k < kJournalFields; ++k)
        sql += (k ? ",\n  ADD " : "\n  ADD ") + fitsCheck(columnNames()[size_t(k)]);
    return sql;
}

// A text[] literal: {"a","b"}.
QByteArray arrayLiteral(const QList<QByteArray>& items) {
    QByteArray out = "{";
    for (const QByteArray& item : items) {
        if (out.size() > 1)
            out += ',';
        out += '"';
        for (char c : item) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + '}';
}

// The cp1251 byte of every character of the basic plane ('?' when it has none), the
// stand-in of the byte 0x00 included: a load converts millions of characters.
const std::array<char, 0x10000>& byteOfChar() {
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> t{};
        for (char32_t c = 0; c < 0x10000; ++c)
            t[c] = cp1251::encodeChar(c);
        t[kZeroStandIn] = '\0';
        return t;
    }();
    return table;
}

// One field of a COPY text row (escaped UTF-8) written at `out` in the file's encoding: a
// length byte, then at most 255 cp1251 bytes; returns the end. A character never takes
// more bytes in the file than in the row, so one byte more than the row's field is room
// enough.
char* writeCopyValue(char* out, const char* p, const char* end) {
    const std::array<char, 0x10000>& bytes = byteOfChar();
    char* const first = out + 1;
    char* d = first;
    char* const stop = first + std::min<qsizetype>(end - p, kJournalFieldMax);
    while (p < end && d < stop) {
        const auto c = static_cast<unsigned char>(*p++);
        if (c < 0x80) {
            if (c != '\\' || p == end) {
                *d++ = char(c);
                continue;
            }
            switch (const char e = *p++) {
            case 'b': *d++ = '\b'; break;
            case 'f': *d++ = '\f'; break;
            case 'n': *d++ = '\n'; break;
            case 'r': *d++ = '\r'; break;
            case 't': *d++ = '\t'; break;
            case 'v': *d++ = '\v'; break;
            default: *d++ = e; break;
            }
            continue;
        }
        // A sequence of the server's UTF-8; what is not one, or lies beyond the basic
        // plane, has no cp1251 byte.
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : c & 0x1F;
        bool valid = more > 0 && end - p >= more;
        for (int i = 0; valid && i < more; ++i) {
            const auto f = static_cast<unsigned char>(p[i]);
            valid = (f & 0xC0) == 0x80;
            cp = (cp << 6) | (f & 0x3F);
        }
        if (valid)
            p += more;
        *d++ = valid && cp < 0x10000 ? bytes[cp] : '?';
    }
    *out = char(d - first);
    return d;
}

// The COPY text form of one value: backslash, tab, LF and CR escaped.
void appendCopyField(QByteArray& out, QByteArrayView text) {
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
}

QByteArray selectColumns() {
    return "SELECT position, version, " + columnList() + " FROM journal";
}

JournalRecord recordFrom(const PgResult& r, int row, int first) {
    JournalRecord rec;
    for (int k = 0; k < kJournalFields; ++k)
        rec.setBytes(k, ServerJournal::fromServerText(r.value(row, first + k)));
    return rec;
}

QString serverMessage(const PgResult& r) {
    QString m = r.message();
    if (!r.detail().isEmpty())
        m += QStringLiteral(" (") + r.detail() + u')';
    return m + QStringLiteral(" [") + QString::fromLatin1(r.sqlstate()) + u']';
}

} // namespace

// The most a load reserves ahead on the server's word; a larger journal grows past it.
constexpr qint64 kMaxReserve = qint64(1) << 30;

struct ServerJournal::Loaded {
    qsizetype expected = 0; // bytes the table will take, as far as known
    JournalTable table;
    std::vector<qint64> positions;
    QHash<QString, Row> rows;
};

ServerJournal::ServerJournal(const QString& conninfo, QObject* parent)
    : QObject(parent), conninfo_(conninfo.toUtf8()) {}

ServerJournal::~ServerJournal() = default;

QString ServerJournal::conninfoProblem(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString why =
            error ? withoutPasswords(QString::fromUtf8(error).trimmed(), conninfo.toUtf8()) : QString();
        PQfreemem(error);
        return QStringLiteral("Строка соединения с сервером журнала неверна: %1").arg(why);
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            password = true;
    PQconninfoFree(options);
    if (password)
        return QStringLiteral("Пароль не хранится в строке соединения: уберите его оттуда. "
                              "Программа спросит пароль сама, если сервер его потребует.");
    return {};
}

QByteArray ServerJournal::columnName(int k) {
    return columnNames()[size_t(k)];
}

QByteArray ServerJournal::toServerText(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text += QChar(char16_t(b == 0 ? kZeroStandIn : cp1251::decodeChar(static_cast<unsigned char>(b))));
    return text.toUtf8();
}

QByteArray ServerJournal::fromServerText(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    bool plain = true;
    for (char c : text)
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    if (plain)
        return text.toByteArray();
    for (const char32_t cp : QString::fromUtf8(text).toUcs4())
        out += cp == kZeroStandIn ? '\0' : cp1251::encodeChar(cp);
    return out;
}

void ServerJournal::setReconnectInterval(std::chrono::milliseconds interval) {
    if (!reconnect_) {
        reconnect_ = new QTimer(this);
        reconnect_->setSingleShot(true);
        connect(reconnect_, &QTimer::timeout, this, &ServerJournal::reconnectListener);
    }
    reconnectFirst_ = interval;
    reconnectPause_ = interval;
}

void ServerJournal::blocking(const std::function<void()>& step) {
    fault_.clear();
    ++busy_;
    if (runner_)
        runner_(step);
    else
        step();
    --busy_;
    // Announcements that came while the connection was in use are taken up afterwards.
    if (busy_ == 0 && !applying_ && !pending_.empty())
        QMetaObject::invokeMethod(this, &ServerJournal::applyNotifications, Qt::QueuedConnection);
}

ServerJournal::Deadline ServerJournal::deadline() const {
    return PgConnection::Clock::now() + timeout_;
}

void ServerJournal::setFault(const QString& what, const QString& outcome) {
    fault_ = QStringLiteral("Нет связи с сервером журнала: %1   \r\n%2")
                 .arg(withoutPasswords(what, conninfo_, password_), outcome);
}

void ServerJournal::serverRefused(const PgResult& r, const QString& outcome) {
    fault_ = QStringLiteral("Сервер журнала отказал: %1   \r\n%2").arg(serverMessage(r), outcome);
}

// Connected, with the tables in place. A connection that broke since its last use is
// opened again here, so a server restarted meanwhile is simply used.
bool ServerJournal::ready(PgConnection& c, Deadline& d, const QString& outcome) {
    if (!c.isOpen()) {
        if (!c.connect(conninfo_, password_, timeout_)) {
            needsPassword_ = c.needsPassword();
            if (needsPassword_ && password_.isEmpty())
                fault_ = QStringLiteral("Сервер журнала требует пароль.   \r\n") + outcome;
            else if (needsPassword_)
                fault_ = QStringLiteral("Сервер журнала не принял пароль: %1   \r\n%2")
                             .arg(withoutPasswords(c.error(), conninfo_, password_), outcome);
            else
                setFault(c.error(), outcome);
            // A password the server did not take is asked for again.
            if (needsPassword_)
                password_.clear();
            return false;
        }
        needsPassword_ = false;
        // The connection may have taken a host or two: the statements get their time anew.
        d = std::max(d, deadline());
    }
    return schemaReady_ || ensureSchema(c, d, outcome);
}

bool ServerJournal::first(const QByteArray& sql, const QList<QByteArray>& params, Deadline& d,
                          const QString& outcome, PgResult* r, bool* lost) {
    const bool reused = conn_.isOpen();
    if (!ready(conn_, d, outcome))
        return false;
    *r = conn_.exec(sql, params, d);
    if (!r->answered() && reused) {
        if (!ready(conn_, d, outcome))
            return false;
        *r = conn_.exec(sql, params, d);
    }
    if (!r->answered()) {
        setFault(conn_.error(), outcome);
        if (lost)
            *lost = true;
        return false;
    }
    if (!r->ok()) {
        serverRefused(*r, outcome);
        return false;
    }
    return true;
}

void ServerJournal::abandonTransaction(PgConnection& c, const PgResult& r, Deadline d,
                                       const QString& outcome) {
    if (r.answered())
        serverRefused(r, outcome);
    else
        setFault(c.error(), outcome);
    c.exec("ROLLBACK", {}, d);
}

bool ServerJournal::ensureSchema(PgConnection& c, Deadline d, const QString& outcome) {
    const auto failed = [&](const PgResult& r) {
        abandonTransaction(c, r, d, outcome);
        return false;
    };
    PgResult r = c.exec("BEGIN", {}, d);
    if (!r.ok())
        return failed(r);
    // Two workstations starting at once: the second waits and then finds the tables.
    r = c.exec("SELECT pg_advisory_xact_lock(7306318235471651)", {}, d);
    if (!r.ok())
        return failed(r);
    r = c.exec("SELECT to_regclass('journal_schema') IS NOT NULL", {}, d);
    if (!r.ok() || r.rows() != 1)
        return failed(r);
    if (r.value(0, 0) == "t") {
        r = c.exec("SELECT max(version) FROM journal_schema", {}, d);
        if (!r.ok() || r.rows() != 1)
            return failed(r);
        const int version = r.value(0, 0).toByteArray().toInt();
        if (version > kSchemaVersion) {
            c.exec("ROLLBACK", {}, d);
            fault_ = QStringLiteral("Журнал на сервере создан более новой версией программы "
                                    "(схема %1).   \r\n").arg(version) + outcome;
            return false;
        }
        if (version == 1) {
            // The first schema took any text. The checks go in only once every row passes
            // them; until then nothing is changed and the rows to mend are named.
            for (const QByteArray& statement : {valueFitsFunctionSql(), unfitRowsSql()}) {
                r = c.exec(statement, {}, d);
                if (!r.ok())
                    return failed(r);
            }
            if (r.rows() > 0) {
                QStringList ids;
                for (int row = 0; row < r.rows(); ++row)
                    ids << QString::fromUtf8(r.value(row, 1).toByteArray());
                const qint64 total = r.value(0, 0).toByteArray().toLongLong();
                if (total > r.rows())
                    ids << QStringLiteral("и ещё %1").arg(total - r.rows());
                c.exec("ROLLBACK", {}, d);
                fault_ = QStringLiteral("В журнале на сервере есть значения, которые не может хранить "
                                        "файл журнала (не текст cp1251, длиннее 255 байт или метка конца "
                                        "файла), в записях: %1. Исправьте их, и журнал будет переведён "
                                        "на схему %2.   \r\n")
                             .arg(ids.join(QStringLiteral(", ")))
                             .arg(kSchemaVersion) +
                         outcome;
                return false;
            }
            for (const QByteArray& statement :
                 {addFitsChecksSql(), QByteArray("INSERT INTO journal_schema VALUES (2)")}) {
                r = c.exec(statement, {}, d);
                if (!r.ok())
                    return failed(r);
            }
        }
    } else {
        for (const QByteArray& statement : schemaSql()) {
            r = c.exec(statement, {}, d);
            if (!r.ok())
                return failed(r);
        }
    }
    r = c.exec("COMMIT", {}, d);
    if (!r.ok())
        return failed(r);
    schemaReady_ = true;
    return true;
}

bool ServerJournal::load(Deadline d, Loaded* out) {
    const QString notRead = QStringLiteral("Журнал не прочитан.   ");
    PgResult begun;
    // A stale connection shows in a short statement before the rows. It asks for the size
    // the rows take on the server, about what they take in the file encoding: the room is
    // reserved at once instead of grown, copied and faulted in through the load.
    if (!first("SELECT pg_table_size('journal')", {}, d, notRead, &begun))
        return false;
    qint64 onServer = 0;
    if (begun.rows() == 1) {
        const QByteArrayView size = begun.value(0, 0);
        std::from_chars(size.data(), size.data() + size.size(), onServer);
    }
    bool malformed = false;
    QByteArray bytes;
    bytes.reserve(std::max<qsizetype>(out->expected, qsizetype(std::min<qint64>(onServer, kMaxReserve))));
    std::vector<qsizetype> starts; // of each record in `bytes`
    bool terminator = false;       // a field that reads as the end of a journal file
    const PgResult r = conn_.copyOut(
        // In the order the server keeps the rows: a scan of the table, without the walk of
        // its index that an ORDER BY costs (several times the scan on a large journal).
        "COPY (" + selectColumns() + ") TO STDOUT", d, timeout_,
        [&](const char* row, int size) {
            const char* end = row + size;
            if (end > row && end[-1] == '\n')
                --end;
            std::array<const char*, kJournalFields + 3> at{};
            int n = 0;
            at[size_t(n++)] = row;
            for (const char* p = row; p < end && n < int(at.size()); ++p)
                if (*p == '\t')
                    at[size_t(n++)] = p + 1;
            if (n != kJournalFields + 2) {
                malformed = true;
                return;
            }
            at[size_t(n)] = end + 1;
            const auto number = [&](int i) {
                qint64 v = 0;
                std::from_chars(at[size_t(i)], at[size_t(i + 1)] - 1, v);
                return v;
            };
            // Straight into the file's encoding, so that the table is made in one pass.
            const qsizetype start = bytes.size();
            if (bytes.capacity() - start < size + kJournalFields)
                bytes.reserve(std::max(2 * bytes.capacity(), start + size + kJournalFields));
            bytes.resize(start + size + kJournalFields);
            starts.push_back(start);
            char* d = bytes.data() + start;
            char* field = d;
            for (int k = 0; k < kJournalFields; ++k) {
                field = d;
                d = writeCopyValue(d, at[size_t(k + 2)], at[size_t(k + 3)] - 1);
                if (field[0] == '\x06' && d - field >= 3 && field[1] == '\x07' && field[2] == '\x06')
                    terminator = true;
            }
            const QString id = cp1251::decode(QByteArrayView(field + 1, d - field - 1));
            bytes.resize(d - bytes.constData());
            out->positions.push_back(number(0));
            out->rows.insert(id, Row{number(0), number(1)});
        });
    if (!r.answered()) {
        setFault(conn_.error(), notRead);
        return false;
    }
    if (!r.ok() || malformed) {
        serverRefused(r, notRead);
        return false;
    }
    // Edits move rows within the server's table; the journal's order is that of the positions.
    if (!std::is_sorted(out->positions.begin(), out->positions.end())) {
        std::vector<std::size_t> order(starts.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return out->positions[a] < out->positions[b]; });
        QByteArray sorted;
        sorted.reserve(bytes.size());
        std::vector<qsizetype> sortedStarts;
        std::vector<qint64> sortedPositions;
        sortedStarts.reserve(order.size());
        sortedPositions.reserve(order.size());
        for (const std::size_t i : order) {
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
            sortedStarts.push_back(sorted.size());
            sortedPositions.push_back(out->positions[i]);
            sorted.append(bytes.constData() + starts[i], end - starts[i]);
        }
        bytes = std::move(sorted);
        starts = std::move(sortedStarts);
        out->positions = std::move(sortedPositions);
    }
    if (!terminator) {
        out->table = JournalTable::fromBytes(std::move(bytes));
        return true;
    }
    // A value the file could not hold at that place: record by record instead.
    for (const qsizetype start : starts) {
        JournalRecord rec;
        qsizetype p = start;
        for (int k = 0; k < kJournalFields; ++k) {
            const auto len = static_cast<unsigned char>(bytes[p]);
            rec.setBytes(k, QByteArrayView(bytes.constData() + p + 1, len));
            p += 1 + len;
        }
        out->table.append(rec);
    }
    return true;
}

void ServerJournal::take(Loaded&& loaded) {
    table_ = std::move(loaded.table);
    positions_ = std::move(loaded.positions);
    rows_ = std::move(loaded.rows);
    ++revision_;
}

JournalResult ServerJournal::fullLoad() {
    bool ok = false;
    Loaded loaded;
    // Room for the journal as it was, and a little more: no copying while it grows.
    loaded.expected = table_.memoryBytes() + table_.memoryBytes() / 16;
    blocking([&] {
        Deadline d = deadline();
        ok = load(d, &loaded);
    });
    if (!ok)
        return JournalResult::TimedOut;
    take(std::move(loaded));
    return JournalResult::Done;
}

JournalResult ServerJournal::open() {
    return fullLoad();
}

JournalResult ServerJournal::reload() {
    return fullLoad();
}

// After a lost answer: connects again and asks whether the change is there.
ServerJournal::Happened ServerJournal::lookUp(const QByteArray& sql,
                                              const QList<QByteArray>& params,
                                              const std::function<bool(const PgResult&)>& happened) {
    Deadline d = deadline();
    const PgConnection::Backend orphan = conn_.backend();
    // A server that restarts comes back within moments: it is given the time-out.
    while (!ready(conn_, d, {})) {
        if (PgConnection::Clock::now() + kRetryPause >= d)
            return Happened::Unknown;
        std::this_thread::sleep_for(kRetryPause);
    }
    // The server process of the lost connection may still be at the statement (waiting
    // for a lock, or slow): it is ended first, and waited for, so that what the journal
    // holds afterwards is final. Found by its id and start time, never another's.
    if (!orphan.pid.isEmpty()) {
        const qint64 left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                d - PgConnection::Clock::now()).count();
        const QList<QByteArray> which{orphan.pid, orphan.started};
        conn_.exec("SELECT pg_terminate_backend(pid, $3::bigint) FROM pg_stat_activity "
                   "WHERE pid = $1::int AND backend_start = $2::timestamptz",
                   which + QList<QByteArray>{QByteArray::number(std::max<qint64>(left / 2, 1))}, d);
        const PgResult alive = conn_.exec("SELECT 1 FROM pg_stat_activity "
                                          "WHERE pid = $1::int AND backend_start = $2::timestamptz",
                                          which, d);
        if (!alive.ok() || alive.rows() != 0)
            return Happened::Unknown;
    }
    const PgResult r = conn_.exec(sql, params, d);
    if (!r.ok())
        return Happened::Unknown;
    return happened(r) ? Happened::Yes : Happened::No;
}

qsizetype ServerJournal::indexOf(const QString& id) const {
    const auto row = rows_.constFind(id);
    if (row == rows_.constEnd())
        return -1;
    const auto at = std::lower_bound(positions_.begin(), positions_.end(), row->position);
    return at != positions_.end() && *at == row->position ? at - positions_.begin() : -1;
}

void ServerJournal::placeRow(qint64 position, qint64 version, const JournalRecord& record) {
    const QString id = record.field(jf::id);
    ++revision_;
    const qsizetype at = indexOf(id);
    rows_.insert(id, Row{position, version});
    if (at >= 0) {
        table_.setRecord(at, record);
        return;
    }
    if (positions_.empty() || position > positions_.back()) {
        table_.append(record);
        positions_.push_back(position);
        return;
    }
    // Committed after a record with a later position: rare enough to rebuild the table.
    const auto place = std::upper_bound(positions_.begin(), positions_.end(), position);
    const qsizetype before = place - positions_.begin();
    JournalTable rebuilt;
    for (qsizetype i = 0; i < before; ++i)
        rebuilt.append(table_.record(i));
    rebuilt.append(record);
    for (qsizetype i = before; i < table_.count(); ++i)
        rebuilt.append(table_.record(i));
    positions_.insert(place, position);
    table_ = std::move(rebuilt);
}

void ServerJournal::dropRow(const QString& id) {
    const qsizetype at = indexOf(id);
    rows_.remove(id);
    if (at < 0)
        return;
    table_.remove(at);
    positions_.erase(positions_.begin() + at);
    ++revision_;
}

JournalResult ServerJournal::add(JournalRecord& record) {
    enum class Step { Failed, Done, Lost } step = Step::Failed;
    qint64 position = 0, version = 0;
    QByteArray id;
    const QByteArray insert = "WITH r AS (INSERT INTO journal (" + columnList() + ") VALUES (" + [] {
        QByteArray p;
        for (int k = 1; k <= kJournalFields; ++k)
            p += (k > 1 ? ", $" : "$") + QByteArray::number(k);
        return p;
    }() + ") RETURNING position, version, record_id) SELECT position, version, pg_notify('" + kChannel +
                              "', 'add ' || version || ' ' || record_id) FROM r";
    const QString notAdded = QStringLiteral("Наряд не добавлен в журнал.   ");
    blocking([&] {
        Deadline d = deadline();
        // The server gives the identifier; asked for first, so that a lost answer to the
        // insert can be settled by looking the identifier up.
        for (int attempt = 0; attempt < 3; ++attempt) {
            PgResult r;
            if (!first("SELECT journal_new_id()", {}, d, notAdded, &r))
                return;
            if (r.rows() != 1) {
                serverRefused(r, notAdded);
                return;
            }
            id = r.value(0, 0).toByteArray();
            QList<QByteArray> params;
            for (int k = 0; k < kJournalFields; ++k)
                params << (k == jf::id ? id : toServerText(record.bytes(k)));
            r = conn_.exec(insert, params, d);
            if (!r.answered()) {
                step = Step::Lost;
                return;
            }
            if (r.ok() && r.rows() == 1) {
                position = r.value(0, 0).toByteArray().toLongLong();
                version = r.value(0, 1).toByteArray().toLongLong();
                step = Step::Done;
                return;
            }
            if (r.sqlstate() != "23505") { // not an identifier drawn twice
                serverRefused(r, notAdded);
                return;
            }
        }
        fault_ = QStringLiteral("Сервер журнала не дал новый идентификатор записи.   \r\n") + notAdded;
    });
    if (step == Step::Lost) {
        const QString why = conn_.error();
        Happened h = Happened::Unknown;
        blocking([&] {
            h = lookUp("SELECT position, version FROM journal WHERE record_id = $1", {id},
                       [&](const PgResult& r) {
                           if (r.rows() != 1)
                               return false;
                           position = r.value(0, 0).toByteArray().toLongLong();
                           version = r.value(0, 1).toByteArray().toLongLong();
                           return true;
                       });
        });
        if (h == Happened::Yes)
            step = Step::Done;
        else
            setFault(why, h == Happened::No ? notAdded
                                            : QStringLiteral("Неизвестно, добавлен ли наряд в журнал: "
                                                             "проверьте журнал, когда связь восстановится.   "));
    }
    if (step != Step::Done)
        return JournalResult::TimedOut;
    record.setBytes(jf::id, fromServerText(id));
    placeRow(position, version, record);
    return JournalResult::Done;
}

JournalResult ServerJournal::edit(const QString& id, const RecordEdit& edited,
                                  const RecordEdit& shown, bool* found) {
    *found = false;
    enum class Step { Failed, Gone, Done, Lost } step = Step::Failed;
    const QByteArray key = toServerText(cp1251::encode(id));
    JournalRecord fresh;
    qint64 position = 0, version = 0;
    QList<QByteArray> written; // column = value pairs of what the edit changed
    const QString notChanged = QStringLiteral("Запись не изменена.   ");
    blocking([&] {
        Deadline d = deadline();
        const auto fail = [&](const PgResult& r) { abandonTransaction(conn_, r, d, notChanged); };
        PgResult r;
        if (!first("BEGIN", {}, d, notChanged, &r))
            return;
        r = conn_.exec(selectColumns() + " WHERE record_id = $1 FOR UPDATE", {key}, d);
        if (!r.ok())
            return fail(r);
        if (r.rows() == 0) {
            conn_.exec("ROLLBACK", {}, d);
            step = Step::Gone;
            return;
        }
        position = r.value(0, 0).toByteArray().toLongLong();
        version = r.value(0, 1).toByteArray().toLongLong();
        // The edit as the file's: applied to the record as it is now, keeping what others
        // changed in the fields the user did not touch.
        JournalTable one;
        one.append(recordFrom(r, 0, 2));
        const JournalRecord stored = one.record(0);
        applyRecordEdit(one, 0, edited, shown);
        fresh = one.record(0);
        QByteArray sets = "version = version + 1";
        QList<QByteArray> params{key};
        // Compared in the file's encoding: a column the edit did not touch is left as the
        // server holds it, even where reading it into a record could not keep it exactly.
        for (int k = 0; k < kJournalFields; ++k) {
            if (fresh.bytes(k) == stored.bytes(k))
                continue;
            const QByteArray now = toServerText(fresh.bytes(k));
            params << now;
            sets += ", " + columnName(k) + " = $" + QByteArray::number(params.size());
            written << columnName(k) << now;
        }
        r = conn_.exec("WITH u AS (UPDATE journal SET " + sets +
                           " WHERE record_id = $1 RETURNING version, record_id) SELECT version, "
                           "pg_notify('" + kChannel + "', 'edit ' || version || ' ' || record_id) FROM u",
                       params, d);
        if (!r.ok() || r.rows() != 1)
            return fail(r);
        ++version;
        r = conn_.exec("COMMIT", {}, d);
        if (!r.answered()) {
            step = Step::Lost;
            return;
        }
        if (!r.ok())
            return fail(r);
        step = Step::Done;
    });
    if (step == Step::Lost) {
        const QString why = conn_.error();
        Happened h = Happened::Unknown;
        blocking([&] {
            QByteArray sql = "SELECT version";
            for (qsizetype i = 0; i < written.size(); i += 2)
                sql += ", " + written[i];
            h = lookUp(sql + " FROM journal WHERE record_id = $1", {key}, [&](const PgResult& r) {
                if (r.rows() != 1 || r.value(0, 0).toByteArray().toLongLong() < version)
                    return false;
                for (qsizetype i = 1; i < written.size(); i += 2)
                    if (r.value(0, int(i / 2) + 1) != written[i])
                        return false;
                return true;
            });
        });
        if (h == Happened::Yes)
            step = Step::Done;
        else
            setFault(why, h == Happened::No ? notChanged
                                            : QStringLiteral("Неизвестно, изменена ли запись: "
                                                             "проверьте журнал, когда связь восстановится.   "));
    }
    switch (step) {
    case Step::Gone:
        dropRow(id);
        return JournalResult::Unchanged;
    case Step::Done:
        *found = true;
        placeRow(position, version, fresh);
        return JournalResult::Done;
    case Step::Failed:
    case Step::Lost:
        break;
    }
    return JournalResult::TimedOut;
}

JournalResult ServerJournal::remove(const QString& id) {
    enum class Step { Failed, Done, Lost } step = Step::Failed;
    const QByteArray key = toServerText(cp1251::encode(id));
    const QString notDeleted = QStringLiteral("Запись не удалена.   ");
    blocking([&] {
        // Deleting twice deletes once: the statement may be sent again on a connection
        // opened anew.
        Deadline d = deadline();
        PgResult r;
        bool lost = false;
        if (first("WITH g AS (DELETE FROM journal WHERE record_id = $1 RETURNING version, record_id) "
                  "SELECT pg_notify('" + kChannel + "', 'delete ' || version || ' ' || record_id) FROM g",
                  {key}, d, notDeleted, &r, &lost))
            step = Step::Done;
        else if (lost)
            step = Step::Lost;
    });
    if (step == Step::Lost) {
        const QString why = conn_.error();
        Happened h = Happened::Unknown;
        blocking([&] {
            h = lookUp("SELECT 1 FROM journal WHERE record_id = $1", {key},
                       [](const PgResult& r) { return r.rows() == 0; });
        });
        if (h == Happened::Yes)
            step = Step::Done;
        else
            setFault(why, h == Happened::No ? notDeleted
                                            : QStringLiteral("Неизвестно, удалена ли запись: "
                                                             "проверьте журнал, когда связь восстановится.   "));
    }
    if (step != Step::Done)
        return JournalResult::TimedOut;
    dropRow(id);
    return JournalResult::Done;
}

QString ServerJournal::probe() {
    bool ok = false;
    blocking([&] {
        Deadline d = deadline();
        ok = ready(conn_, d, {});
    });
    return ok ? QString() : fault_;
}

JournalResult ServerJournal::appendAll(const JournalTable& records, bool append,
                                       AppendRefusal* refusal) {
    *refusal = {};
    QByteArray data;
    QList<QByteArray> ids;
    for (qsizetype i = 0; i < records.count(); ++i) {
        for (int k = 0; k < kJournalFields; ++k) {
            if (k > 0)
                data += '\t';
            appendCopyField(data, toServerText(records.bytes(i, k)));
        }
        data += '\n';
        ids << toServerText(records.bytes(i, jf::id));
    }
    const QByteArray idArray = arrayLiteral(ids);
    const QString notCopied = QStringLiteral("Записи не скопированы.   ");
    enum class Step { Failed, Refused, Done, Lost } step = Step::Failed;
    blocking([&] {
        Deadline d = deadline();
        const auto fail = [&](const PgResult& r) { abandonTransaction(conn_, r, d, notCopied); };
        PgResult r;
        if (!first("BEGIN", {}, d, notCopied, &r))
            return;
        // Nobody adds in between: what the checks find holds until the commit.
        r = conn_.exec("LOCK TABLE journal IN EXCLUSIVE MODE", {}, d);
        if (!r.ok())
            return fail(r);
        if (!append) {
            r = conn_.exec("SELECT EXISTS (SELECT 1 FROM journal)", {}, d);
            if (!r.ok() || r.rows() != 1)
                return fail(r);
            if (r.value(0, 0) == "t") {
                conn_.exec("ROLLBACK", {}, d);
                refusal->notEmpty = true;
                step = Step::Refused;
                return;
            }
        } else {
            r = conn_.exec("SELECT record_id FROM journal WHERE record_id = ANY ($1::text[]) "
                           "ORDER BY position LIMIT 1",
                           {idArray}, d);
            if (!r.ok())
                return fail(r);
            if (r.rows() == 1) {
                conn_.exec("ROLLBACK", {}, d);
                refusal->existingId = cp1251::decode(fromServerText(r.value(0, 0)));
                step = Step::Refused;
                return;
            }
        }
        r = conn_.copyIn("COPY journal (" + columnList() + ") FROM STDIN", data, d, timeout_);
        if (!r.ok())
            return fail(r);
        // A large copy may take longer than the time-out; what follows gets its own.
        d = std::max(d, deadline());
        r = conn_.exec("SELECT pg_notify('" + kChannel + "', 'reload')", {}, d);
        if (!r.ok())
            return fail(r);
        r = conn_.exec("COMMIT", {}, d);
        if (!r.answered()) {
            step = Step::Lost;
            return;
        }
        if (!r.ok())
            return fail(r);
        step = Step::Done;
    });
    if (step == Step::Lost) {
        // None of the identifiers was there before the copy: all of them there now means
        // the commit happened, none means it did not.
        const QString why = conn_.error();
        Happened h = Happened::Unknown;
        blocking([&] {
            h = lookUp("SELECT count(*) FROM journal WHERE record_id = ANY ($1::text[])", {idArray},
                       [&](const PgResult& r) {
                           return r.rows() == 1 && r.value(0, 0).toByteArray().toLongLong() == ids.size();
                       });
        });
        if (h == Happened::Yes)
            step = Step::Done;
        else
            setFault(why, h == Happened::No ? notCopied
                                            : QStringLiteral("Неизвестно, скопированы ли записи: "
                                                             "проверьте журнал, когда связь восстановится.   "));
    }
    switch (step) {
    case Step::Refused:
        return JournalResult::Unchanged;
    case Step::Done:
        return JournalResult::Done;
    case Step::Failed:
    case Step::Lost:
        break;
    }
    return JournalResult::TimedOut;
}

bool ServerJournal::listen() {
    if (!listener_)
        listener_ = std::make_unique<PgConnection>();
    bool ok = false;
    PgConnection& l = *listener_;
    blocking([&] {
        Deadline d = deadline();
        ok = l.connect(conninfo_, password_, timeout_) && l.exec("LISTEN " + kChannel, {}, d).ok();
    });
    notifier_.reset();
    if (!ok) {
        setReachable(false);
        if (reconnect_)
            scheduleReconnect();
        return false;
    }
    reconnectPause_ = reconnectFirst_;
    notifier_ = std::make_unique<QSocketNotifier>(l.socket(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ServerJournal::readNotifications);
    // Notifications that came with the answer to LISTEN.
    readNotifications();
    return true;
}

void ServerJournal::scheduleReconnect() {
    if (!reconnect_)
        setReconnectInterval(std::chrono::seconds(1));
    reconnect_->start(reconnectPause_);
    // A server that stays away is asked less and less often.
    reconnectPause_ = std::min(std::max(2 * reconnectPause_, reconnectFirst_), kLongestReconnectPause);
}

void ServerJournal::setReachable(bool reachable) {
    if (reachable == unreachableSince_.isNull())
        return;
    unreachableSince_ = reachable ? QDateTime() : now_();
    emit reachabilityChanged();
}

void ServerJournal::reconnectListener() {
    // Never beside a step that waits on the connection (its runner may be handling events).
    if (busy_ > 0) {
        reconnect_->start(reconnectFirst_);
        return;
    }
    if (!listen())
        return;
    // What was announced while nobody listened is unknown: read everything again. Until
    // that succeeds the view is not current, so it is tried again like the listener.
    if (fullLoad() == JournalResult::Done) {
        setReachable(true);
        emit changed();
        return;
    }
    notifier_.reset();
    listener_->close();
    scheduleReconnect();
}

void ServerJournal::readNotifications() {
    if (!listener_)
        return;
    if (!listener_->readInput()) {
        notifier_.reset();
        setReachable(false);
        scheduleReconnect();
        return;
    }
    for (PgConnection::Notification& n : listener_->notifications())
        pending_.push_back(std::move(n));
    if (!pending_.empty() && !applying_ && busy_ == 0)
        applyNotifications();
}

void ServerJournal::applyNotifications() {
    // Left for blocking() to take up once the connection is free again.
    if (busy_ > 0 || applying_)
        return;
    applying_ = true;
    const quint64 before = revision_;
    while (!pending_.empty()) {
        const std::vector<PgConnection::Notification> batch = std::move(pending_);
        pending_.clear();
        bool everything = false;
        QList<QByteArray> fetch;
        for (const PgConnection::Notification& n : batch) {
            // "add|edit|delete VERSION ID" or "reload"
            const QByteArray& p = n.payload;
            const qsizetype s1 = p.indexOf(' ');
            const qsizetype s2 = s1 < 0 ? -1 : p.indexOf(' ', s1 + 1);
            if (s2 < 0) {
                everything = true;
                continue;
            }
            const QByteArray op = p.left(s1);
            const qint64 version = p.mid(s1 + 1, s2 - s1 - 1).toLongLong();
            const QByteArray key = p.mid(s2 + 1);
            const QString id = cp1251::decode(fromServerText(key));
            if (op == "delete") {
                dropRow(id);
            } else if (rows_.value(id, Row{0, -1}).version < version) {
                fetch << key;
            }
        }
        if (everything) {
            fullLoad();
            continue;
        }
        if (fetch.isEmpty())
            continue;
        PgResult r;
        blocking([&] {
            Deadline d = deadline();
            first(selectColumns() + " WHERE record_id = ANY ($1::text[]) ORDER BY position",
                  {arrayLiteral(fetch)}, d, {}, &r);
        });
        if (!r.ok()) {
            fullLoad();
            continue;
        }
        for (int row = 0; row < r.rows(); ++row)
            placeRow(r.value(row, 0).toByteArray().toLongLong(),
                     r.value(row, 1).toByteArray().toLongLong(), recordFrom(r, row, 2));
    }
    applying_ = false;
    if (revision_ != before)
        emit changed();
}

} // namespace zvq
