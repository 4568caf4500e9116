#pragma once

#include "core/journal/pgconnection.h"

#include <QString>

#include <chrono>
#include <functional>

namespace zvq {

// Brings the journal's tables on a server to this program's schema (serverschema.h), on one
// connection and in one transaction, so that a step is made whole or not at all: makes them
// in an empty database, which must be in UTF-8; takes an older schema step by step, the
// rows of the first schema checked a batch at a time before the checks go in. Each
// statement has the time-out to itself, and one that reads every row has more by the
// journal's size: a large journal's step finishes instead of running out of time.
class JournalSchemaStep {
public:
    JournalSchemaStep(PgConnection& connection, std::chrono::milliseconds timeout);
    // Told how many rows are checked so far, of how many.
    void setProgress(std::function<void(qint64 checked, qint64 rows)> progress) { progress_ = std::move(progress); }

    struct Result {
        enum class Kind {
            Done,
            Refused,     // `why` says why, in the user's words
            NotFinished, // the server stopped answering during a step: `why` says which
            Failed,      // a statement failed: `failed`, answered or not
        };
        Kind kind = Kind::Done;
        QString why;
        PgResult failed;
    };
    // Nothing is changed unless the whole step is made.
    Result run();

private:
    PgConnection& conn_;
    std::chrono::milliseconds timeout_;
    std::function<void(qint64, qint64)> progress_ = [](qint64, qint64) {};
};

} // namespace zvq
