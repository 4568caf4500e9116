/*
 * Wraps one libpq result, owned by a unique_ptr whose deleter frees it; an empty wrapper means no
 * answer came, and each accessor reads the result straight from libpq.
 */
#include "core/journal/pgresult.h"

#include <libpq-fe.h>

namespace zvq {

// Runs once, when the owning PgResult is destroyed or moved over.
void PgResult::Clear::operator()(pg_result* r) const {
    PQclear(r);
}

PgResult::PgResult(pg_result* result) : result_(result) {}

bool PgResult::ok() const {
    if (!result_)
        return false;
    // A COPY in progress also counts as success, so copyIn and copyOut can go on with the
    // transfer.
    const ExecStatusType s = PQresultStatus(result_.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_COPY_OUT ||
           s == PGRES_COPY_IN;
}

int PgResult::rows() const {
    return result_ ? PQntuples(result_.get()) : 0;
}

// The view points into the result's own memory and lasts only while this PgResult holds it.
QByteArrayView PgResult::value(int row, int column) const {
    return QByteArrayView(PQgetvalue(result_.get(), row, column),
                          PQgetlength(result_.get(), row, column));
}

QByteArray PgResult::sqlstate() const {
    return result_ ? QByteArray(PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE)) : QByteArray();
}

QString PgResult::message() const {
    return result_ ? QString::fromUtf8(PQresultErrorField(result_.get(), PG_DIAG_MESSAGE_PRIMARY))
                   : QString();
}

QString PgResult::detail() const {
    return result_ ? QString::fromUtf8(PQresultErrorField(result_.get(), PG_DIAG_MESSAGE_DETAIL))
                   : QString();
}

} // namespace zvq
