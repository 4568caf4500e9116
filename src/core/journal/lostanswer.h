#pragma once

#include "core/journal/serverlink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace zvq {

// The one place a change whose answer was lost on the way back (the connection broke, or
// the time ran out, after the change was sent) is settled, on the link's thread: connects
// again, ends the server process that may still be at the statement, and asks whether the
// change is there. An add and a delete look their change up with settle(); an edit and a
// copy commit through commit(), which settles a lost answer to the commit the same way.
class LostAnswer {
public:
    explicit LostAnswer(ServerLink& link) : link_(link) {}

    // After the answer lost for `lostWhy` (a copy: connecting again forgets the
    // connection's own): done when `happened` finds the change in what `sql` answers;
    // `notDone` ends the reason when it is not there, `unknown` when that cannot be found
    // out.
    JournalAnswer settle(const QByteArray& sql, const QList<QByteArray>& params,
                         const std::function<bool(const PgResult&)>& happened, QString lostWhy,
                         const QString& notDone, const QString& unknown);
    // Commits the transaction; a lost answer is settled with the statement that looks for
    // the change.
    JournalAnswer commit(ServerLink::Deadline d, const QString& outcome, const QByteArray& lookFor,
                         const QList<QByteArray>& params, const std::function<bool(const PgResult&)>& happened,
                         const QString& unknown);

private:
    ServerLink& link_;
};

} // namespace zvq
