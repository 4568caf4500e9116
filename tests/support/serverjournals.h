#pragma once

// The server journal in tests: answers checked with their reasons shown, and sessions that
// follow a server opened and loaded.
#include "core/journal/journalbackend.h"
#include "core/journal/journalsession.h"
#include "core/journal/serverjournal.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zvq::test {

inline ::testing::AssertionResult done(const JournalAnswer& a) {
    if (a.done())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not done (" << int(a.kind) << "): " << a.reason.toStdString();
}

// Waits until the following server journal has nothing more to load and is reached.
inline ::testing::AssertionResult loaded(ServerJournal& server) {
    QDeadlineTimer limit(60000);
    while ((server.loading() || !server.unreachableSince().isNull()) && !limit.hasExpired())
        QSignalSpy(&server, &ServerJournal::changed).wait(200);
    if (server.loading() || !server.unreachableSince().isNull())
        return ::testing::AssertionFailure() << "the journal was not loaded";
    return ::testing::AssertionSuccess();
}

// Opens a session on its server journal and waits for the first load.
inline ::testing::AssertionResult openLoaded(JournalSession& session) {
    if (const JournalOutcome r = session.open(); r != JournalOutcome::Done)
        return ::testing::AssertionFailure() << "open: " << toString(r).toStdString() << " "
                                             << session.faultText().toStdString();
    return loaded(*session.server());
}

} // namespace zvq::test
