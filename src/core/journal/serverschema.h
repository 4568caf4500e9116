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
// channel below. A record's identifier is never empty (a record without one cannot be
// found again). "journal_schema" holds the schema version. The database must be in UTF-8:
// the checks and the values are its text.
inline constexpr int kJournalSchemaVersion = 4;
// The channel every change announces itself on.
inline constexpr char kJournalChannel[] = "zvq_journal";

// The column of field k, and all of them in field order, comma-separated.
QByteArray journalColumn(int k);
const QByteArray& journalColumnList();
// "SELECT position, version, <the fields> FROM journal"
QByteArray selectJournalRows();

// The statements that take a journal of schema `from` (0: none yet) to the next version,
// one by one; the last records that version. From 1 the rows are checked first (the
// statements below): the step is made only once none fails. JournalSchemaStep makes the
// steps.
QList<QByteArray> journalSchemaStep(int from);
// The rows of a schema-1 journal whose values the file cannot hold, checked a batch at a
// time so that a large journal shows how far the check is. The function the checks call
// (made first, in the step's transaction); then, for $1 the last position checked so far
// and $2 the batch's size, "last position, rows, rows that fail" of the next batch in
// journal order; and "count, record_id" of the first 20 that fail.
QByteArray valueFitsFunction();
QByteArray unfitRowsInBatch();
QByteArray firstUnfitRows();

// A text[] literal: {"a","b"}.
QByteArray textArrayLiteral(const QList<QByteArray>& items);

} // namespace zvq
