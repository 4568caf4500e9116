#pragma once

#include "core/journal/journaltable.h"

#include <QByteArray>

#include <vector>

namespace zvq {

// Rows of the server's journal in journal order, each with its position and row version.
struct ServerRows {
    JournalTable table;
    std::vector<qint64> positions;
    std::vector<qint64> versions;
};

// Reads the rows of "COPY (selectJournalRows() ...) TO STDOUT" as they arrive, each straight
// into the journal file's encoding so that the table is made in one pass, and puts them in
// journal order at the end (edits move rows within the server's table; the journal's order
// is that of the positions).
class ServerRowReader {
public:
    // `expected`: about how many bytes the rows take, to reserve room for them at once.
    explicit ServerRowReader(qint64 expected);
    // One row as libpq hands it over (text format, ending in '\n').
    void take(const char* row, int size);
    // A row that was not one of the journal's came.
    bool malformed() const { return malformed_; }
    // The rows read, in journal order.
    ServerRows finish();

private:
    QByteArray bytes_;
    std::vector<qsizetype> starts_; // of each record in bytes_
    bool terminator_ = false;       // a field that reads as the end of a journal file
    bool malformed_ = false;
    ServerRows rows_;
};

} // namespace zvq
