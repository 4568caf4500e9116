/*
 * Runs the zvq executable's "blank" subcommands in a sandbox and checks exit code, standard output
 * and error lines. dump prints one tab-separated, escaped line per record. build reads that form
 * back into a blank file, and draw renders the front and back pages and a PDF. User mistakes are
 * expected to exit with code 1, a single "zvq: " error line and empty output.
 */
#include "core/blanks/blankfile.h"

#include "support/cli.h"
#include "support/sandbox.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

test::CliRun blankCommand(const QStringList& args) {
    return test::runZvq(QStringList{QStringLiteral("blank")} + args);
}

// Only lines prefixed "zvq: " are counted, so other text on standard error does not change the
// one-line check.
QStringList errorLines(const test::CliRun& r) {
    QStringList lines;
    for (const QString& l : r.err.split(u'\n'))
        if (l.startsWith(QStringLiteral("zvq: ")))
            lines << l;
    return lines;
}

} // namespace

// Columns run left, top, width, height, black, kind, font, size, bold, text. inuse is not printed:
// odd sets it to 1, and no column shows it. Backslash, tab, CR and LF in the text are written as
// two-character escapes, and Cyrillic stays as is.
TEST(BlankCli, DumpWritesFieldsAsReadAndBuildIsItsInverse) {
    test::Sandbox box;
    BlankRecord odd;
    odd.inuse = 1;
    odd.left = -3;
    odd.top = 1200;
    odd.width = 40;
    odd.height = 12;
    odd.black = 7;
    odd.kind = 2;
    odd.setFontName(QStringLiteral("Arial Narrow"));
    odd.size = 25;
    odd.bold = 2;
    odd.setTextString(QStringLiteral("a\\b\tc\r\nд"));
    BlankRecord plain;
    plain.setFontName(QStringLiteral("Arial"));
    // Numbers no editor writes are dumped as stored, not as a render would use them.
    BlankRecord far;
    // The smallest int is spelled as a subtraction because the literal 2147483648 does not fit in
    // int.
    far.left = -2147483647 - 1;
    far.width = 2147483647;
    far.size = 2147483647;
    const QString path = box.write("odd.zvqb", deflateblank(std::vector{odd, plain, far}));

    const test::CliRun dump = blankCommand({QStringLiteral("dump"), path});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    EXPECT_EQ(dump.out, QStringLiteral("-3\t1200\t40\t12\t7\t2\tArial Narrow\t25\t2\ta\\\\b\\tc\\r\\nд\n"
                                       "0\t0\t0\t0\t0\t0\tArial\t0\t0\t\n"
                                       "-2147483648\t0\t2147483647\t0\t0\t0\t\t2147483647\t0\t\n"));

    // A comment line and an empty line are put before the dump to show build skips both.
    const QString source = box.write("odd.txt", ("# a comment\n\n" + dump.out).toUtf8());
    const QString rebuilt = box.path() + "/rebuilt.zvqb";
    const test::CliRun build = blankCommand({QStringLiteral("build"), source, rebuilt});
    ASSERT_EQ(build.code, 0) << build.err.toStdString();
    // The rebuilt file must open with the same two bytes the standard blank resource is checked
    // for.
    EXPECT_EQ(test::readAll(rebuilt).left(2), QByteArray("\x78\x01"));
    EXPECT_EQ(blankCommand({QStringLiteral("dump"), rebuilt}).out, dump.out);
}

TEST(BlankCli, UserErrorsExitOneWithOneLine) {
    test::Sandbox box;
    const QString garbage = box.write("garbage.zvqb", "not a blank");
    const QString badSource = box.write("bad.txt", "1\t2\t3\n");
    // The text column is 256 characters long, which build refuses.
    const QString tooLong = box.write("long.txt", ("0\t0\t1\t1\t0\t0\tArial\t10\t0\t" +
                                                   QString(256, u'x') + "\n").toUtf8());
    // The cases cover a missing file, a file that is not a blank, a line with too few columns, an
    // overlong text, draw on a bad blank with or without outputs, and an unknown subcommand.
    const QStringList cases[] = {
        {QStringLiteral("dump"), box.path() + "/missing.zvqb"},
        {QStringLiteral("dump"), garbage},
        {QStringLiteral("build"), badSource, box.path() + "/out.zvqb"},
        {QStringLiteral("build"), tooLong, box.path() + "/out.zvqb"},
        {QStringLiteral("draw"), garbage, QStringLiteral("--front"), box.path() + "/f.png"},
        {QStringLiteral("draw"), garbage},
        {QStringLiteral("nothing")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const test::CliRun r = blankCommand(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(errorLines(r).size(), 1);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(BlankCli, DrawWritesBothPagesAndAPdf) {
    test::Sandbox box;
    BlankRecord black;
    black.black = 1;
    black.left = 10;
    // The top lies past the front page, so the box should appear on the back page only.
    black.top = 1111 + 10;
    black.width = 30;
    black.height = 20;
    const QString path = box.write("one.zvqb", deflateblank(std::vector{black}));
    const QString front = box.path() + "/f.png";
    const QString back = box.path() + "/b.png";
    const QString pdf = box.path() + "/p.pdf";
    const test::CliRun r = blankCommand({QStringLiteral("draw"), path, QStringLiteral("--front"), front,
                       QStringLiteral("--back"), back, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage f(front);
    const QImage b(back);
    ASSERT_EQ(f.size(), QSize(777, 1095));
    ASSERT_EQ(b.size(), QSize(777, 1095));
    EXPECT_EQ(f.pixelColor(20, 20), QColor(Qt::white));
    // This back-page point is inside the box. The front-page point just above stays white, so
    // nothing was drawn on the front.
    EXPECT_EQ(b.pixelColor(20, 21), QColor(Qt::black));
    EXPECT_TRUE(test::readAll(pdf).startsWith("%PDF"));
}
