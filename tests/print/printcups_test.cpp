#include "print/permitprinter.h"
#include "print/printerlist.h"
#include "core/render/renderer.h"

#include "support/cupstest.h"
#include "support/printfixture.h"
#include "support/blankelement.h"
#include "support/pdftools.h"

using namespace zvq;

namespace {

using PrintThroughCups = test::CupsTest;

} // namespace

TEST_F(PrintThroughCups, PrintersInTheSystemsOrderWithItsDefault) {
    EXPECT_TRUE(systemPrinters().names.isEmpty());
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-b")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    const PrinterList list = systemPrinters();
    EXPECT_EQ(list.names, (QStringList{QStringLiteral("zvq-a"), QStringLiteral("zvq-b")}));
    EXPECT_EQ(list.defaultPrinter(), QStringLiteral("zvq-a"));
}

// One job per command; the whole permit as one two-page job with long-edge duplex asked
// for, after which the printer prints one-sided again.
TEST_F(PrintThroughCups, EachCommandIsOneJobAndTheWholePermitIsTwoSided) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    test::PrintFixture f;
    Renderer renderer;
    PermitPrinter printer;
    for (PrintSide side : {PrintSide::Both, PrintSide::Front, PrintSide::Back})
        EXPECT_EQ(printer.printPermit(QStringLiteral("zvq-a"), side, f.source, renderer).outcome,
                  PrintOutcome::Printed);
    EXPECT_EQ(printer.printer().duplex(), QPrinter::DuplexNone);

    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(3);
    ASSERT_EQ(jobs.size(), 3u);
    struct Expect {
        QString title;
        int pages;
        QString sides;
        QStringList pageTexts[2];
    };
    const Expect expected[] = {
        {QStringLiteral("Наряд 274 - [Зольвеко QZ]"),
         2,
         QStringLiteral("two-sided-long-edge"),
         {test::kFrontTexts, test::kBackTexts}},
        {QStringLiteral("Наряд 274 - Лицевая сторона [Зольвеко QZ]"),
         1,
         QStringLiteral("one-sided"),
         {test::kFrontTexts, {}}},
        {QStringLiteral("Наряд 274 - Обратная сторона [Зольвеко QZ]"),
         1,
         QStringLiteral("one-sided"),
         {test::kBackTexts, {}}},
    };
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const test::PrivateCups::Job& job = jobs[i];
        const Expect& e = expected[i];
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_EQ(job.printer, QStringLiteral("zvq-a"));
        EXPECT_EQ(job.title, e.title);
        EXPECT_EQ(job.option(QStringLiteral("sides")), e.sides);
        const test::PdfInfo info = test::pdfInfo(job.pdfPath);
        EXPECT_EQ(info.pages, e.pages);
        EXPECT_NEAR(info.pageSize.width(), 595, 1);
        EXPECT_NEAR(info.pageSize.height(), 842, 1);
        const QStringList pages = test::pdfText(job.pdfPath).split(u'\f');
        for (int p = 0; p < e.pages; ++p)
            for (const QString& text : e.pageTexts[p])
                EXPECT_TRUE(pages.value(p).contains(text)) << p << " " << text.toStdString();
        // A single side carries nothing of the other.
        if (e.pages == 1) {
            const QStringList& other = i == 1 ? test::kBackTexts : test::kFrontTexts;
            for (const QString& text : other)
                EXPECT_FALSE(pages.value(0).contains(text)) << text.toStdString();
        }
    }
}

// A printer that cannot print on both sides still gets the whole permit as one job of two
// pages.
TEST_F(PrintThroughCups, TheWholePermitOnASimplexPrinterIsStillOneJob) {
    ASSERT_TRUE(
        cups->addQueue(QStringLiteral("zvq-simplex"), true, test::PrivateCups::Sides::Simplex));
    test::PrintFixture f;
    Renderer renderer;
    PermitPrinter printer;
    EXPECT_EQ(
        printer.printPermit(QStringLiteral("zvq-simplex"), PrintSide::Both, f.source, renderer).outcome,
        PrintOutcome::Printed);
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, QStringLiteral("Наряд 274 - [Зольвеко QZ]"));
    EXPECT_EQ(test::pdfInfo(jobs[0].pdfPath).pages, 2);
    EXPECT_NE(jobs[0].option(QStringLiteral("sides")), QStringLiteral("two-sided-long-edge"));
}

// The queue's sheet has a quarter inch it cannot print on; the blank still lands where its
// coordinates put it on the whole sheet.
TEST_F(PrintThroughCups, BlankCoordinatesReferToThePrintersSheet) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    RenderTable blank;
    blank.table.records[0] = test::BlankElement(100, 200, 300, 400).black();
    blank.table.records[1] = test::BlankElement(100, 1310, 300, 400).black(); // the back: 200 rows down
    blank.count = 2;
    PermitSource source;
    source.blank = &blank;
    source.docname = QStringLiteral("Разметка");
    Renderer renderer;
    PermitPrinter printer;
    for (PrintSide side : {PrintSide::Front, PrintSide::Back})
        ASSERT_EQ(printer.printPermit(QStringLiteral("zvq-a"), side, source, renderer).outcome,
                  PrintOutcome::Printed);
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    for (const test::PrivateCups::Job& job : jobs) {
        const QRect ink = test::darkInk(test::pdfPage(job.pdfPath, 1, 72));
        const double kx = 595.0 / 777, ky = 842.0 / 1095;
        EXPECT_NEAR(ink.left(), 100 * kx, 1.5);
        EXPECT_NEAR(ink.top(), 200 * ky, 1.5);
        EXPECT_NEAR(ink.right() + 1, 400 * kx, 1.5);
        EXPECT_NEAR(ink.bottom() + 1, 600 * ky, 1.5);
    }
}

TEST_F(PrintThroughCups, AnUnknownPrinterPrintsNothing) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    test::PrintFixture f;
    Renderer renderer;
    PermitPrinter printer;
    const PrintResult unknown =
        printer.printPermit(QStringLiteral("zvq-none"), PrintSide::Front, f.source, renderer);
    EXPECT_EQ(unknown.outcome, PrintOutcome::Failed);
    EXPECT_EQ(unknown.reason, QStringLiteral("такого принтера в системе нет"));
    // The printer is usable again for a known name.
    EXPECT_EQ(printer.printPermit(QStringLiteral("zvq-a"), PrintSide::Front, f.source, renderer).outcome,
              PrintOutcome::Printed);
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, QStringLiteral("Наряд 274 - Лицевая сторона [Зольвеко QZ]"));
}

// A queue that would not print gets no job and the user learns why: one that refuses jobs,
// one that is stopped, one removed since the printer list was read, and a scheduler that
// no longer answers. A queue beside them prints as before.
TEST_F(PrintThroughCups, AQueueThatWouldNotPrintSaysWhy) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-open"), true));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-rejecting")));
    ASSERT_TRUE(cups->rejectJobs(QStringLiteral("zvq-rejecting"), QStringLiteral("Нет бумаги")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-stopped")));
    ASSERT_TRUE(cups->stopQueue(QStringLiteral("zvq-stopped"), QStringLiteral("Обслуживание")));
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-gone")));
    ASSERT_EQ(systemPrinters().names.size(), 4);
    ASSERT_TRUE(cups->removeQueue(QStringLiteral("zvq-gone")));

    test::PrintFixture f;
    Renderer renderer;
    PermitPrinter printer;
    const std::pair<const char*, const char*> refused[] = {
        {"zvq-rejecting", "очередь принтера не принимает задания"},
        {"zvq-stopped", "принтер остановлен"},
        {"zvq-gone", "такого принтера в системе нет"},
    };
    for (const auto& [queue, reason] : refused) {
        const PrintResult r =
            printer.printPermit(QString::fromUtf8(queue), PrintSide::Front, f.source, renderer);
        EXPECT_EQ(r.outcome, PrintOutcome::Failed) << queue;
        EXPECT_EQ(r.reason, QString::fromUtf8(reason)) << queue;
    }
    const PrintResult open =
        printer.printPermit(QStringLiteral("zvq-open"), PrintSide::Both, f.source, renderer);
    EXPECT_EQ(open.outcome, PrintOutcome::Printed);
    EXPECT_TRUE(open.reason.isEmpty());
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, QStringLiteral("zvq-open"));

    cups->stop();
    const PrintResult down =
        printer.printPermit(QStringLiteral("zvq-open"), PrintSide::Front, f.source, renderer);
    EXPECT_EQ(down.outcome, PrintOutcome::Failed);
    EXPECT_EQ(down.reason, QStringLiteral("служба печати (CUPS) не отвечает"));
}

// Fitting, on by default, puts the sheet into the queue's imageable area (18 pt in from
// each edge in its PPD) when at its true scale ink would lie outside it; ink already
// inside keeps the true scale, and with fitting off the sheet keeps it whatever is cut.
TEST_F(PrintThroughCups, FittedIntoThePrintersImageableAreaWhenInkWouldBeCut) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    RenderTable wholeSheet;
    wholeSheet.table.records[0] = test::BlankElement(0, 0, 777, 1095).black();
    wholeSheet.count = 1;
    RenderTable inside;
    inside.table.records[0] = test::BlankElement(100, 200, 300, 400).black();
    inside.count = 1;
    const double kx = 595.0 / 777, ky = 842.0 / 1095;
    struct Case {
        const char* what;
        const RenderTable* blank;
        bool fit;
        QRectF ink; // in points
    } cases[] = {
        {"the whole sheet, true scale asked for", &wholeSheet, false, QRectF(0, 0, 595, 842)},
        {"the whole sheet, fitted", &wholeSheet, true, QRectF(test::kQueueReach)},
        {"ink inside already: true scale", &inside, true,
         QRectF(100 * kx, 200 * ky, 300 * kx, 400 * ky)},
    };
    Renderer renderer;
    PermitPrinter printer;
    for (const Case& c : cases) {
        PermitSource source;
        source.blank = c.blank;
        source.docname = QStringLiteral("Разметка");
        source.fill.fitPrintable = c.fit;
        ASSERT_EQ(printer.printPermit(QStringLiteral("zvq-a"), PrintSide::Front, source, renderer).outcome,
                  PrintOutcome::Printed);
    }
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(std::size(cases));
    ASSERT_EQ(jobs.size(), std::size(cases));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QRect ink = test::darkInk(test::pdfPage(jobs[i].pdfPath, 1, 72));
        const QRectF& expected = cases[i].ink;
        EXPECT_NEAR(ink.left(), expected.left(), 1.5);
        EXPECT_NEAR(ink.top(), expected.top(), 1.5);
        EXPECT_NEAR(ink.right() + 1, expected.right(), 1.5);
        EXPECT_NEAR(ink.bottom() + 1, expected.bottom(), 1.5);
    }
}

// The standard blank at its true scale reaches nearer the edges than 18 pt; printed with
// the settings a user starts with, both sides lie within the queue's imageable area.
TEST_F(PrintThroughCups, DefaultSettingsKeepTheStandardBlankWithinThePrintersReach) {
    ASSERT_TRUE(cups->addQueue(QStringLiteral("zvq-a"), true));
    test::PrintFixture f;
    f.source.fill = FillOptions();
    Renderer renderer;
    PermitPrinter printer;
    ASSERT_EQ(printer.printPermit(QStringLiteral("zvq-a"), PrintSide::Both, f.source, renderer).outcome,
              PrintOutcome::Printed);
    f.source.fill.fitPrintable = false;
    ASSERT_EQ(printer.printPermit(QStringLiteral("zvq-a"), PrintSide::Both, f.source, renderer).outcome,
              PrintOutcome::Printed);
    const std::vector<test::PrivateCups::Job> jobs = cups->waitForJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        const QRect fitted = test::darkInk(test::pdfPage(jobs[0].pdfPath, page, 72));
        ASSERT_FALSE(fitted.isEmpty());
        EXPECT_TRUE(test::kQueueReach.contains(fitted)) << fitted.top() << " " << fitted.bottom();
        // The same sheet at its true scale runs past the reach: the case fitting is for.
        EXPECT_FALSE(test::kQueueReach.contains(test::darkInk(test::pdfPage(jobs[1].pdfPath, page, 72))));
    }
}
