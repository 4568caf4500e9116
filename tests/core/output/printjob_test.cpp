/*
 * Checks that printJob builds one job from a document name and a side: the title keeps only the
 * file part of the name, whether the folder is written with slashes or backslashes, adds the
 * side's label, and the pages and duplex flag follow the side. It also checks that side names
 * convert back to the same side and that unknown names are refused.
 */
#include "core/output/printjob.h"

#include <gtest/gtest.h>

using namespace zvq;

TEST(PrintJob, OneJobPerCommandTitledAfterTheDocument) {
    struct Case {
        QString docname;
        PrintSide side;
        QString title;
        std::vector<int> pages;
        bool duplex;
    };
    // Both is the only side printing pages 1 and 2 with duplex on; Front and Back each print their
    // one page.
    const Case cases[] = {
        {QStringLiteral("Новый наряд"),
         PrintSide::Front,
         QStringLiteral("Новый наряд - Лицевая сторона [Зольвеко QZ]"),
         {1},
         false},
        {QStringLiteral("Наряд 274"),
         PrintSide::Back,
         QStringLiteral("Наряд 274 - Обратная сторона [Зольвеко QZ]"),
         {2},
         false},
        {QStringLiteral("Наряд из журнала"),
         PrintSide::Both,
         QStringLiteral("Наряд из журнала - [Зольвеко QZ]"),
         {1, 2},
         true},
        // Only the file part of a name that carries a folder.
        {QStringLiteral("/home/u/наряды/Наряд 1"),
         PrintSide::Front,
         QStringLiteral("Наряд 1 - Лицевая сторона [Зольвеко QZ]"),
         {1},
         false},
        {QStringLiteral("C:\\Наряды\\Наряд 2"),
         PrintSide::Both,
         QStringLiteral("Наряд 2 - [Зольвеко QZ]"),
         {1, 2},
         true},
    };
    for (const Case& c : cases) {
        const PrintJob job = printJob(c.docname, c.side);
        EXPECT_EQ(job.title, c.title);
        EXPECT_EQ(job.pages, c.pages) << c.title.toStdString();
        EXPECT_EQ(job.duplex, c.duplex) << c.title.toStdString();
    }
}

TEST(PrintJob, SidesByName) {
    // Every side, turned into its name and back, gives the same side.
    for (PrintSide s : {PrintSide::Front, PrintSide::Back, PrintSide::Both})
        EXPECT_EQ(printSideNamed(printSideName(s)), s);
    EXPECT_EQ(printSideName(PrintSide::Front), QStringLiteral("front"));
    EXPECT_EQ(printSideName(PrintSide::Both), QStringLiteral("both"));
    // "Front" fails while "front" succeeds, so the match is case-sensitive.
    for (const char* bad : {"", "Front", "1", "duplex"})
        EXPECT_FALSE(printSideNamed(QString::fromLatin1(bad))) << bad;
}
