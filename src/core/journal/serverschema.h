#pragma once

#include <QByteArray>
#include <QList>

namespace zvq {

// The journal's tables on a PostgreSQL server, as this program creates and reads them.
//
// One row per record in "journal": the 107 fields as text columns named after what they
// hold, the identifier unique, an insertion position that orders the journal, a row
// version that every edit raises, and the transaction that last wrote the row. Every
// column is checked to hold only what "Journal.dat" can. A deleted record leaves its
// identifier and transaction in "journal_deleted", so a workstation's copy of the journal
// is brought up to date by fetching what changed since it was made. "journal_instance"
// names this journal: a journal made anew (or emptied by TRUNCATE) gets another name, and
// copies of the old one are not used for it. A trigger announces every change on the
// channel below. "journal_schema" holds the schema version.
inline constexpr int kJournalSchemaVersion = 3;
// The channel every change announces itself on.
inline constexpr char kJournalChannel[] = "zvq_journal";

// The column of field k, and all of them in field order, comma-separated.
QByteArray journalColumn(int k);
const QByteArray& journalColumnList();
// "SELECT position, version, <the fields> FROM journal"
QByteArray selectJournalRows();

// The statements that take a journal of schema `from` (0: none yet) to the next version,
// one by one; the last records that version. From 1 the rows are checked first
// (unfitRowsCheck): the step is made only once none is reported.
QList<QByteArray> journalSchemaStep(int from);
// The statements that find the rows of a schema-1 journal whose values the file cannot
// hold; the last answers "count, record_id" for the first 20 in journal order.
QList<QByteArray> unfitRowsCheck();

// A text[] literal: {"a","b"}.
QByteArray textArrayLiteral(const QList<QByteArray>& items);

} // namespace zvq
