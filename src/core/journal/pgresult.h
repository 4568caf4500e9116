#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct pg_result;

namespace zvq {

// What the server answered to one statement, or nothing when no answer came (the
// connection broke or the time ran out: whether the statement took effect is unknown).
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);

    // An answer came.
    bool answered() const { return bool(result_); }
    // The statement succeeded.
    bool ok() const;
    int rows() const;
    QByteArrayView value(int row, int column) const;

    // The server's error fields: SQLSTATE ("23505"), primary message, detail.
    QByteArray sqlstate() const;
    QString message() const;
    QString detail() const;

private:
    struct Clear {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

} // namespace zvq
