/*
 * Checks where the workspace folders resolve inside a sandboxed documents folder, and how
 * checkfolder tells directories apart from files, missing paths and an empty string. It also
 * checks that a probe which never returns is abandoned after its time limit. That test injects its
 * own probe and clock, so the limit is measured on that clock while event loop ticks are counted.
 */
#include "core/workspace/folders.h"

#include "support/instantclock.h"
#include "support/sandbox.h"

#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace zvq;
using namespace std::chrono_literals;

TEST(Folders, BaseIsTheDocumentsFolderCreatedIfMissing) {
    test::Sandbox box;
    const Folders f = Folders::fromEnvironment();
    EXPECT_EQ(f.base, box.documents());
    EXPECT_TRUE(QDir(box.documents()).exists());
    EXPECT_EQ(f.optspath, box.documents() + "/ZVQOpts/");
    EXPECT_EQ(f.settingsFile(), box.documents() + "/ZVQOpts/zolvek.ini");
    EXPECT_EQ(f.defaultDatapath(), box.documents() + "/ZVQData/");
}

TEST(Folders, CheckfolderTellsDirectoriesFromEverythingElse) {
    test::Sandbox box;
    const QString file = box.write("file.txt", "x");
    EXPECT_TRUE(checkfolder(box.path()));
    EXPECT_TRUE(checkfolder(box.path() + "/"));
    EXPECT_FALSE(checkfolder(file));
    EXPECT_FALSE(checkfolder(box.path() + "/missing"));
    EXPECT_FALSE(checkfolder(QString()));
}

TEST(Folders, HangingProbeGivesUpKeepsEventsFlowingAndOutlivesTheCaller) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The probe holds its flags through the captured shared pointers, so they stay alive after
    // checkfolder gives up and the test body moves on.
    const FolderProbe hanging = [release, finished](const QString&) {
        while (!*release)
            std::this_thread::sleep_for(5ms);
        *finished = true;
        return true;
    };
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A zero interval fires on every pass of the event loop, so ticks counts how often checkfolder
    // let events through while it waited.
    timer.start(0);

    test::InstantClock clock;
    EXPECT_FALSE(checkfolder(QStringLiteral("//server/share"), hanging, 300ms, clock.clock()));
    EXPECT_GE(clock.now(), 300ms);
    EXPECT_LE(clock.now(), 310ms) << "gives up once the limit has passed";
    EXPECT_GE(ticks, 5) << "the caller must keep processing events while it waits";

    // The abandoned probe finishes later on its own, with its state still alive.
    *release = true;
    // Waits up to 200 × 5 ms, about one second, for the released probe to set finished.
    for (int i = 0; i < 200 && !*finished; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(*finished);
}

TEST(Folders, TrailingSlash) {
    EXPECT_EQ(withTrailingSlash(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(withTrailingSlash(QStringLiteral("/a/")), QStringLiteral("/a/"));
}
