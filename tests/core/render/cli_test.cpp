/*
 * Runs the zvq command-line program on fixture permits inside a sandbox folder and checks its exit
 * code, standard output and error output. The values command prints one "name, tab, value" line
 * per catalogue entry. Its text follows the settings file when one is given, else the program's
 * defaults, which decline names and shorten years. The render command writes page images and a
 * PDF. Text that does not fit is reported on the error stream without failing the run, and user
 * errors exit with code 1 and a single line of message.
 */
#include "support/cli.h"
#include "support/pdftools.h"
#include "support/sandbox.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kPermit = QStringLiteral(ZVQ_FIXTURES "/filled.zvqp");
const QString kSettings = QStringLiteral(ZVQ_FIXTURES "/settings.ini");

} // namespace

TEST(ValuesCommand, PrintsEveryNameInCatalogueOrderWithTheGivenSettings) {
    zvq::test::Sandbox box;
    const zvq::test::CliRun r = zvq::test::runZvq({"values", kPermit, "--settings", kSettings}, box.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Empty lines are dropped, so the indexes below count printed values only.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // 165 is a lower bound on the catalogue size, so added names do not break the test.
    ASSERT_GE(lines.size(), 165);
    // In the C++ literal the four backslashes are two characters: the program doubles each
    // backslash in a value.
    EXPECT_EQ(lines[0], QStringLiteral("НадписьСверху\tНадпись\\\\сверху")) << "backslash escaped";
    EXPECT_TRUE(lines.contains(QStringLiteral("Допускающему\tВолкова Е.А. гр. V"))) << "sk=1: as entered";
    EXPECT_TRUE(lines.contains(QStringLiteral("ДатаНач\t14.12.2026")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ВремяНач\t8.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("01ЧленБр\tБогданов К.Ю. гр. IV")));
    EXPECT_TRUE(lines.contains(QStringLiteral("02ЧленБр\tВоробьев А.А. гр. III")));
    EXPECT_TRUE(lines.contains(QStringLiteral("01ОтдУказ\tПервое указание, Второе указание")));
    // The catalogue order ends with the 23rd row of that list, whatever its value.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("23МерыОгорЗ\t")));
    const int place = int(lines.indexOf(QRegularExpression(QStringLiteral("^01МестСодерж\t.*"))));
    ASSERT_GE(place, 0);
    EXPECT_TRUE(lines[place + 1].startsWith(QStringLiteral("02МестСодерж\t"))) << "the place runs over two lines";
    // The second line must carry text, not just its name and the tab.
    EXPECT_GT(lines[place + 1].size(), QStringLiteral("02МестСодерж\t").size());
}

TEST(ValuesCommand, DeclinesWithTheProgramsOwnDefaults) {
    zvq::test::Sandbox box;
    const zvq::test::CliRun r = zvq::test::runZvq({"values", kPermit}, box.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Without settings the person is put into the dative and the year is printed in two digits;
    // the leading and trailing newlines pin whole lines.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nДопускающему\tВолковой Е.А. гр. V\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nДатаНач\t14.12.26\n")));
}

TEST(RenderCommand, WritesBothPagesAndAPdf) {
    zvq::test::Sandbox box;
    const QString front = box.path() + "/f.png", back = box.path() + "/b.png", pdf = box.path() + "/p.pdf";
    const zvq::test::CliRun r = zvq::test::runZvq({"render", kPermit, "--front", front, "--back", back, "--pdf", pdf}, box.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(front).size(), QSize(777, 1095));
    EXPECT_EQ(QImage(back).size(), QSize(777, 1095));
    EXPECT_TRUE(zvq::test::readAll(pdf).startsWith("%PDF"));
    // The paper document: the values are not the screen's blue.
    const QImage page = zvq::test::pdfPage(pdf, 1, 60).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            blue += qBlue(page.pixel(x, y)) - qRed(page.pixel(x, y)) > 24;
    EXPECT_EQ(blue, 0);
}

// Six long instructions need eight lines; the standard blank has seven.
TEST(RenderCommand, SaysWhatDidNotFitAndStillSucceeds) {
    zvq::test::Sandbox box;
    const QString permit = QStringLiteral(ZVQ_FIXTURES "/long-instructions.zvqp");
    const QString front = box.path() + "/f.png", back = box.path() + "/b.png";
    const QString lost = QStringLiteral("не поместилось: ОтдУказ, 1 строка\n");
    zvq::test::CliRun r = zvq::test::runZvq({"render", permit, "--front", front, "--back", back}, box.path());
    EXPECT_EQ(r.code, 0);
    // The error stream holds exactly this one line, naming the field and how many lines were lost,
    // while the exit code stays 0.
    EXPECT_EQ(r.err, lost);
    r = zvq::test::runZvq({"values", permit}, box.path());
    EXPECT_EQ(r.code, 0);
    // values fits the text the same way as render, so it reports the same loss.
    EXPECT_EQ(r.err, lost);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("НадписьСверху\t"))) << "the values themselves as before";
    r = zvq::test::runZvq({"values", kPermit}, box.path());
    // The fitting permit reports nothing, so the message above comes from the long instructions
    // alone.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(RenderCommand, UserErrorsExitWithOne) {
    zvq::test::Sandbox box;
    // Covered are render without output files, values without a permit, a permit or blank path
    // that does not exist, and an unknown option.
    for (const QStringList& args :
         {QStringList{"render", kPermit}, QStringList{"values"}, QStringList{"values", box.path() + "/none.zvqp"},
          QStringList{"values", kPermit, "--blank", box.path() + "/none.zvqb"},
          QStringList{"values", kPermit, "--bogus", "1"}}) {
        const zvq::test::CliRun r = zvq::test::runZvq(args, box.path());
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        // Each failure is one message line, not a usage dump.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    }
}
