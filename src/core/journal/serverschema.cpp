#include "core/journal/serverschema.h"

#include "core/base/cp1251.h"
#include "core/journal/journalrecord.h"
#include "core/journal/servertext.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zvq {
namespace {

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
} // namespace

const QByteArray& journalColumnList() {
    static const QByteArray list = [] {
        QByteArray l;
        for (const QByteArray& n : columnNames())
            l += (l.isEmpty() ? "" : ", ") + n;
        return l;
    }();
    return list;
}

namespace {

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


QByteArray fitsCheck(const QByteArray& column) {
    return "CONSTRAINT " + column + "_fits_file CHECK (journal_value_fits(" + column + "))";
}

// The journal of schema 2, made anew.
QList<QByteArray> createdJournal() {
    QByteArray columns;
    for (int k = 0; k < kJournalFields; ++k)
        columns += ",\n  " + columnNames()[size_t(k)] + " text NOT NULL" +
                   (k == jf::id ? " UNIQUE " : " DEFAULT '' ") + fitsCheck(columnNames()[size_t(k)]);
    return {"CREATE TABLE journal_schema (version integer NOT NULL)",
            valueFitsFunction(),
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

// What lets a copy be brought up to date: the transaction that last wrote each row, set by
// the server itself so that a change made with any SQL tool counts too; the deleted rows'
// identifiers; the journal's name, changed when it is emptied at one stroke; and the
// announcement of every change.
QList<QByteArray> followedJournal() {
    return {"ALTER TABLE journal ADD COLUMN changed xid8 NOT NULL DEFAULT '0'",
            "CREATE INDEX journal_changed ON journal (changed)",
            "CREATE TABLE journal_deleted (\n"
            "  record_id text NOT NULL,\n"
            "  changed xid8 NOT NULL DEFAULT pg_current_xact_id())",
            "CREATE INDEX journal_deleted_changed ON journal_deleted (changed)",
            "CREATE TABLE journal_instance (id text NOT NULL)",
            "INSERT INTO journal_instance VALUES (gen_random_uuid()::text)",
            "CREATE FUNCTION journal_mark_change() RETURNS trigger LANGUAGE plpgsql AS $$\n"
            "BEGIN NEW.changed := pg_current_xact_id(); RETURN NEW; END $$",
            "CREATE TRIGGER journal_changed BEFORE INSERT OR UPDATE ON journal\n"
            "  FOR EACH ROW EXECUTE FUNCTION journal_mark_change()",
            "CREATE FUNCTION journal_note_delete() RETURNS trigger LANGUAGE plpgsql AS $$\n"
            "BEGIN INSERT INTO journal_deleted (record_id) VALUES (OLD.record_id); RETURN OLD; END $$",
            "CREATE TRIGGER journal_deleted AFTER DELETE ON journal\n"
            "  FOR EACH ROW EXECUTE FUNCTION journal_note_delete()",
            "CREATE FUNCTION journal_renamed() RETURNS trigger LANGUAGE plpgsql AS $$\n"
            "BEGIN UPDATE journal_instance SET id = gen_random_uuid()::text; RETURN NULL; END $$",
            "CREATE TRIGGER journal_truncated AFTER TRUNCATE ON journal\n"
            "  FOR EACH STATEMENT EXECUTE FUNCTION journal_renamed()",
            // Whoever changes the journal, and however, every workstation hears of it.
            "CREATE FUNCTION journal_announce() RETURNS trigger LANGUAGE plpgsql AS $$\n"
            "BEGIN PERFORM pg_notify('" + QByteArray(kJournalChannel) + "', 'changed'); RETURN NULL; END $$",
            "CREATE TRIGGER journal_announced AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON journal\n"
            "  FOR EACH STATEMENT EXECUTE FUNCTION journal_announce()"};
}

} // namespace

namespace {

// Every value of a row fits the file.
QByteArray rowFits() {
    QByteArray all;
    for (const QByteArray& n : columnNames())
        all += (all.isEmpty() ? "" : " AND ") + ("journal_value_fits(" + n + ")");
    return all;
}

} // namespace

// True for a value the journal file can hold where any field may stand: cp1251 text of
// at most 255 bytes (one character, one byte), and not a length byte 06 followed by 07 06,
// which a reader of the file takes for the journal's end.
QByteArray valueFitsFunction() {
    return "CREATE OR REPLACE FUNCTION journal_value_fits(v text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$\n"
           "  SELECT char_length(v) <= 255 AND v ~ '^" + fileCharacterClass() + "*$'\n"
           "     AND NOT (char_length(v) = 6 AND left(v, 2) = U&'\\0007\\0006')\n"
           "$$";
}

QByteArray unfitRowsInBatch() {
    return "SELECT max(position), count(*), count(*) FILTER (WHERE NOT (" + rowFits() +
           ")) FROM (SELECT * FROM journal WHERE position > $1::bigint ORDER BY position LIMIT $2::bigint) b";
}

QByteArray firstUnfitRows() {
    return "SELECT count(*) OVER (), record_id FROM journal WHERE NOT (" + rowFits() + ") ORDER BY position LIMIT 20";
}

namespace {

QByteArray addFitsChecksSql() {
    QByteArray sql = "ALTER TABLE journal";
    for (int k = 0; k < kJournalFields; ++k)
        sql += (k ? ",\n  ADD " : "\n  ADD ") + fitsCheck(columnNames()[size_t(k)]);
    return sql;
}

} // namespace

QList<QByteArray> journalSchemaStep(int from) {
    QList<QByteArray> step;
    switch (from) {
    case 0:
        step = createdJournal();
        break;
    case 1:
        step = {addFitsChecksSql()};
        break;
    case 2:
        step = followedJournal();
        break;
    default:
        // Rows written before keep their identifier, whatever it is; from now on none is empty.
        step = {"ALTER TABLE journal ADD CONSTRAINT record_id_given CHECK (record_id <> '') NOT VALID"};
        break;
    }
    return step << "INSERT INTO journal_schema VALUES (" + QByteArray::number(from == 0 ? 2 : from + 1) + ")";
}

QByteArray journalColumn(int k) {
    return columnNames()[size_t(k)];
}

QByteArray selectJournalRows() {
    return "SELECT position, version, " + journalColumnList() + " FROM journal";
}

// A text[] literal: {"a","b"}.
QByteArray textArrayLiteral(const QList<QByteArray>& items) {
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

} // namespace zvq
