/*
 * Tests what a first run writes into a working folder. extracttemplates writes each missing Sprav_
 * book as cp1251 text with CRLF line ends and leaves present files alone. defaultBook(2) is the
 * personnel book, with group headers and tab-indented entries. extractblank restores the built-in
 * blank whenever its size differs and leaves it read-only.
 */
#include "core/workspace/firstrun.h"
#include "core/base/cp1251.h"
#include "core/blanks/standardblank.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvq;

namespace {
// Lets expectations be written with \n: each one is turned into CRLF before cp1251 encoding, as
// the books are stored.
QByteArray crlf(const char* utf8) {
    QString text = QString::fromUtf8(utf8);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return cp1251::encode(text);
}
} // namespace

TEST(FirstRun, BooksAreWrittenExactlyAndOnlyWhenMissing) {
    test::Sandbox box;
    const QString data = box.path() + "/data/";
    QDir().mkpath(data);
    // An existing book must survive the run unchanged.
    box.write("data/Sprav_5", "mine");
    extracttemplates(data);

    EXPECT_EQ(test::readAll(data + "Sprav_5"), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(data + "Sprav_9"));
    EXPECT_FALSE(QFileInfo::exists(data + "Sprav_10"));

    EXPECT_EQ(test::readAll(data + "Sprav_1"),
              crlf("Организация\n\tЦентральные сети\nПодразделения\n\tПодразделение 1\n"
                   "\tПодразделение 2\n"));
    EXPECT_EQ(test::readAll(data + "Sprav_3"),
              crlf("машинист автокрана МАЗ\nмашинист автобура БКМ\nстропальщик, рабочий люльки\n"
                   "электромонтер\nводитель\nмашинист автокрана\nмашинист автоподъемника\n"
                   "рабочий люльки\nстропальщик\nэлектросварщик\n"));
    EXPECT_EQ(test::readAll(data + "Sprav_4"),
              crlf("ПС 110 кВ \"Новая\"\n\tПС 110 кВ \"Новая\", В1Т 110\n\tПС 110 кВ \"Новая\", "
                   "В2Т 110\nПС 110 кВ \"Прекрасная\"\n\tПС 110 кВ \"Прекрасная\", В1Т 110\n"
                   "\tПС 110 кВ \"Прекрасная\", В2Т 110\n"));
    EXPECT_EQ(test::readAll(data + "Sprav_6"),
              crlf("Здесь могут быть типичные указания для разных видов работ\n"));
    EXPECT_EQ(test::readAll(data + "Sprav_7"),
              crlf("Для бригады ТП\n\tТП 100 РУ 10 кВ\n\tТП 100 РУ 0.4 кВ\n\tТП 101 РУ 10 кВ\n"
                   "\tТП 101 РУ 0.4 кВ\nДля бригады ВЛ\n\tВЛ 0.4 КВ ТП 115 Ф. 1\n"
                   "\tВЛ 0.4 КВ ТП 115 Ф. 2\n\tВЛ 0.4 КВ ТП 115 Ф. 3\n"));
    EXPECT_EQ(test::readAll(data + "Sprav_8"),
              crlf("Для бригады ТП\n\tОтключить руб № _\n\tОтключить ВН в сторону _\n"
                   "\tУстановить заземление на __\nДля бригады ВЛ\n"
                   "\tТП ___ откючить рубильник № ___, снять ПН\n"
                   "\tТП ___ установить ПЗ на КЛ руб № ___\n"));
}

TEST(FirstRun, PersonnelBookHasItsFiveGroups) {
    // The book ends with CRLF, so splitting leaves an empty last element, which the loop below
    // skips.
    const QStringList lines = cp1251::decode(defaultBook(2)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.last(), QString());
    const QStringList groups = {"Ответственные лица 1", "Ответственные лица 2", "Члены бригад 1",
                                "Члены бригад 2", "ОДС"};
    const int sizes[] = {5, 5, 10, 9, 4};
    int g = -1;
    int counts[5] = {};
    int trailing = 0;
    // A line without a leading tab opens the next group and must match its expected header. Tab
    // lines count as entries of the current group.
    for (const QString& line : lines.mid(0, lines.size() - 1)) {
        if (!line.startsWith(u'\t')) {
            ASSERT_LT(++g, 5);
            EXPECT_EQ(line, groups[g]);
            continue;
        }
        ++counts[g];
        const QString entry = line.mid(1);
        // Trimming first keeps a trailing space from yielding an empty last word, so the last two
        // words are "гр." and the numeral.
        const QString group = entry.trimmed().section(u' ', -2);
        const QString numeral = entry.trimmed().section(u' ', -1);
        EXPECT_TRUE(group.startsWith(QStringLiteral("гр. "))) << entry.toStdString();
        // Groups 0, 1 and 4 must be all V; the two brigade-member groups may be II, III or IV.
        if (g < 2 || g == 4) {
            EXPECT_EQ(numeral, QStringLiteral("V")) << entry.toStdString();
        } else {
            EXPECT_TRUE(numeral == "II" || numeral == "III" || numeral == "IV") << entry.toStdString();
        }
        if (g == 4) {
            EXPECT_TRUE(entry.startsWith(QStringLiteral("Диспетчер ОДС "))) << entry.toStdString();
        }
        trailing += entry.endsWith(u' ');
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counts[i], sizes[i]) << groups[i].toStdString();
    // At least one entry keeps a trailing space, the spelling readPerson is tested to trim.
    EXPECT_GT(trailing, 0);
}

TEST(FirstRun, StandardBlankIsRestoredWhenItsSizeDiffersAndKeptReadOnly) {
    if (!QFileInfo::exists(kStandardBlankResource))
        GTEST_SKIP() << "no built-in blank in this build";
    test::Sandbox box;
    const QString data = box.path() + "/";
    const QString path = data + kStandardBlankName + kBlankExtension;
    const QByteArray resource = test::readAll(kStandardBlankResource);

    extractblank(data);
    EXPECT_EQ(test::readAll(path), resource);
    // The blank is written without the owner's write permission.
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner);

    // Same size, other bytes: left alone.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Same size, different bytes: only the size is compared, so this content stays.
    QByteArray same(resource.size(), 'x');
    box.write(kStandardBlankName + kBlankExtension, same);
    extractblank(data);
    EXPECT_EQ(test::readAll(path), same);

    // Another size: restored and read-only again.
    box.write(kStandardBlankName + kBlankExtension, "short");
    extractblank(data);
    EXPECT_EQ(test::readAll(path), resource);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner);

    // A missing blank is written afresh.
    QFile::remove(path);
    extractblank(data);
    EXPECT_EQ(test::readAll(path), resource);
}
