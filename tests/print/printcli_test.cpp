/*
 * Runs the zvq command line against the private print system of the CupsTest fixture. The
 * fixture's cups member adds queues, refuses jobs, stops the service and collects submitted jobs.
 * A test sees no queue until it adds one. runZvq returns the exit code and captured output, and
 * PDF helpers then check each job's pages, sides, title and ink placement.
 */
#include "support/cupstest.h"
#include "support/printfixture.h"
#include "support/cli.h"
#include "support/pdftools.h"
#include "support/sandbox.h"

using namespace zvq;

namespace {
using PrintCommand = test::CupsTest;
}

TEST_F(PrintCommand, PrintersListsTheQueuesWithTheDefaultMarked) {
    test::Sandbox box;
    const test::CliRun none = test::runZvq({"printers"}, box.path());
    EXPECT_EQ(none.code, 1);
    // With no queue, listing exits 1 with one message on stderr.
    EXPECT_EQ(none.err, QStringLiteral("zvq: печать недоступна - не найден ни один принтер\n"));

    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-b"), true));
    const test::CliRun r = test::runZvq({"printers"}, box.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Queues are listed one per line: the default is marked "* " and the others are indented by
    // two blanks.
    EXPECT_EQ(r.out, QStringLiteral("  zvq-a\n* zvq-b\n"));
}

TEST_F(PrintCommand, PrintsAsTheDialogDoes) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-b"), true));
    test::Sandbox box;
    // Without --printer or --side, the job goes to the default queue with both sides.
    const test::CliRun both = test::runZvq({"print", test::kPermitFile}, box.path());
    ASSERT_EQ(both.code, 0) << both.err.toStdString();
    const test::CliRun front = test::runZvq(
        {"print", test::kPermitFile, "--printer", "zvq-a", "--side", "front"}, box.path());
    ASSERT_EQ(front.code, 0) << front.err.toStdString();
    const test::CliRun back =
        test::runZvq({"print", test::kPermitFile, "--side", "back"}, box.path());
    ASSERT_EQ(back.code, 0) << back.err.toStdString();

    // Jobs are checked in submission order: both sides on zvq-b, front on zvq-a, back on the
    // default zvq-b.
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    // The document name of a permit file is its name without the extension.
    EXPECT_EQ(jobs[0].title, QStringLiteral("permit - [Зольвеко QZ]"));
    EXPECT_EQ(jobs[0].printer, QStringLiteral("zvq-b"));
    EXPECT_EQ(jobs[0].option(QStringLiteral("sides")), QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(test::pdfInfo(jobs[0].pdfPath).pages, 2);
    const QStringList pages = test::pdfText(jobs[0].pdfPath).split(u'\f');
    for (const QString& text : test::kFrontTexts)
        EXPECT_TRUE(pages.value(0).contains(text)) << text.toStdString();
    for (const QString& text : test::kBackTexts)
        EXPECT_TRUE(pages.value(1).contains(text)) << text.toStdString();
    // Fitted into the queue's printable area, as the dialog's job is.
    for (const int page : {1, 2})
        EXPECT_TRUE(test::kQueueReach.contains(test::darkInk(test::pdfPage(jobs[0].pdfPath, page, 72))))
            << page;

    EXPECT_EQ(jobs[1].title, QStringLiteral("permit - Лицевая сторона [Зольвеко QZ]"));
    EXPECT_EQ(jobs[1].printer, QStringLiteral("zvq-a"));
    EXPECT_EQ(jobs[2].title, QStringLiteral("permit - Обратная сторона [Зольвеко QZ]"));
    EXPECT_EQ(jobs[2].printer, QStringLiteral("zvq-b"));
    // A single side prints one-sided, on one page.
    for (std::size_t i : {1, 2}) {
        EXPECT_EQ(jobs[i].option(QStringLiteral("sides")), QStringLiteral("one-sided"));
        EXPECT_EQ(test::pdfInfo(jobs[i].pdfPath).pages, 1);
    }
}

TEST_F(PrintCommand, UserErrorsExitWithOneLine) {
    test::Sandbox box;
    // No printer at all.
    {
        const test::CliRun r = test::runZvq({"print", test::kPermitFile}, box.path());
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("zvq: печать недоступна - не найден ни один принтер\n"));
    }
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    // An unknown printer, an unknown side, a missing file argument, a nonexistent file and an
    // extra argument to printers each exit 1 with exactly one line on stderr.
    for (const QStringList& args :
         {QStringList{"print", test::kPermitFile, "--printer", "zvq-none"},
          QStringList{"print", test::kPermitFile, "--side", "middle"}, QStringList{"print"},
          QStringList{"print", box.path() + "/none.zvqp"}, QStringList{"printers", "extra"}}) {
        const test::CliRun r = test::runZvq(args, box.path());
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    }
    // A zero wait confirms that none of these runs queued a job.
    EXPECT_TRUE(cups->waitForJobs(1, std::chrono::milliseconds(0)).empty());
}

// A job the print system does not take ends the command with the reason.
TEST_F(PrintCommand, ARefusedJobExitsWithTheReason) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    // With the queue refusing jobs, the message names the printer and then gives the reason the
    // print system returned.
    ASSERT_TRUE(cups->rejectJobs(QStringLiteral("zvq-a")));
    test::Sandbox box;
    const test::CliRun rejected = test::runZvq({"print", test::kPermitFile}, box.path());
    EXPECT_EQ(rejected.code, 1);
    EXPECT_EQ(rejected.err,
              QStringLiteral("zvq: Принтер zvq-a не принял задание: очередь принтера не принимает "
                             "задания\n"));
    EXPECT_TRUE(cups->waitForJobs(1, std::chrono::milliseconds(0)).empty());

    // Once the service is stopped, the error says CUPS is not answering rather than that no
    // printer exists.
    cups->stop();
    const test::CliRun down = test::runZvq({"print", test::kPermitFile}, box.path());
    EXPECT_EQ(down.code, 1);
    EXPECT_EQ(down.err,
              QStringLiteral("zvq: печать недоступна - служба печати (CUPS) не отвечает\n"));
}
