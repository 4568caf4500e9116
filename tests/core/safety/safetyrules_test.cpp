/*
 * Tests SafetyRules: its defaults, its text form written by toBytes as cp1251 with CRLF,
 * parseSafetyRules and readSafetyRules, and extractrules on a working folder. A read returns rules
 * and a problem text. In every damaged case here the problem is non-empty and the rules come back
 * as the defaults, with nothing from the file kept. A missing line keeps its default silently, and
 * a missing file gives the defaults with no problem. edited() changes one line of the default file
 * at the byte level, both sides encoded to cp1251 the way the file stores them.
 */
#include "core/safety/safetyrules.h"

#include "core/base/cp1251.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvq;

namespace {

QByteArray cp(const char* utf8) { return cp1251::encode(QString::fromUtf8(utf8)); }

// The default file with one line replaced.
QByteArray edited(const char* line, const char* with) {
    QByteArray bytes = SafetyRules().toBytes();
    const QByteArray from = cp(line);
    // Flags a line that is no longer in the default file. Without this the replace would do
    // nothing and the test would silently parse the defaults.
    EXPECT_TRUE(bytes.contains(from)) << line;
    return bytes.replace(from, cp(with));
}

} // namespace

TEST(SafetyRules, DefaultsAreThoseOfTheRules) {
    const SafetyRules r;
    const std::tuple<SafetyRole, int, int> least[] = {
        {SafetyRole::Issuer, 5, 4},   {SafetyRole::Manager, 5, 4},  {SafetyRole::Admitter, 4, 3},
        {SafetyRole::Producer, 4, 3}, {SafetyRole::Observer, 3, 3}, {SafetyRole::BrigadeMember, 2, 2},
    };
    for (const auto& [role, above, upTo] : least) {
        EXPECT_EQ(r.leastGroup(role, true), above) << roleTitle(role).toStdString();
        EXPECT_EQ(r.leastGroup(role, false), upTo) << roleTitle(role).toStdString();
    }
    int allowed = 0;
    for (int a = 0; a < kSafetyRoleCount; ++a)
        for (int b = 0; b < kSafetyRoleCount; ++b)
            allowed += r.allowsTogether(SafetyRole(a), SafetyRole(b));
    // Pairs are counted both ways, so the 4 comes from 2 allowed pairs, each symmetric.
    EXPECT_EQ(allowed, 4); // two pairs, each both ways
    EXPECT_TRUE(r.allowsTogether(SafetyRole::Manager, SafetyRole::Issuer));
    EXPECT_TRUE(r.allowsTogether(SafetyRole::Producer, SafetyRole::Manager));
    EXPECT_EQ(r.leastBrigadeMembers, 1);
    EXPECT_EQ(r.mostGroupTwoMembers, 3);
    EXPECT_EQ(r.mostDays, 15);
}

TEST(SafetyRules, FileReadsBackAndHandEditsApply) {
    const SafetyRulesRead plain = parseSafetyRules(SafetyRules().toBytes());
    EXPECT_EQ(plain.problem, QString());
    EXPECT_EQ(plain.rules, SafetyRules());

    SafetyRules changed;
    changed.setLeastGroup(SafetyRole::Observer, false, 4);
    changed.setAllowedTogether(SafetyRole::Admitter, SafetyRole::Producer, true);
    changed.mostDays = 10;
    // 0 is a valid limit for group II members and reads back unchanged, unlike 0 days, which the
    // damaged cases reject.
    changed.mostGroupTwoMembers = 0;
    EXPECT_EQ(parseSafetyRules(changed.toBytes()).rules, changed);

    // What a person does with a text editor: another value, another spelling of it.
    const SafetyRulesRead hand = parseSafetyRules(edited("Производитель выше 1000 В=IV", "производитель ВЫШЕ 1000 в = 5"));
    EXPECT_EQ(hand.problem, QString());
    EXPECT_EQ(hand.rules.leastGroup(SafetyRole::Producer, true), 5);
    EXPECT_TRUE(parseSafetyRules(edited("Допускающий и Производитель=нет", "Допускающий и Производитель=Да"))
                    .rules.allowsTogether(SafetyRole::Producer, SafetyRole::Admitter));
    // A line taken out keeps its default.
    const SafetyRulesRead without = parseSafetyRules(edited("Календарных дней не больше=15\r\n", ""));
    EXPECT_EQ(without.problem, QString());
    EXPECT_EQ(without.rules.mostDays, 15);
}

TEST(SafetyRules, DamagedFileGivesTheDefaultsAndSaysWhy) {
    SafetyRules stricter;
    stricter.mostDays = 5;
    const QByteArray strict = stricter.toBytes();
    // Each case damages one line of a file whose only change is 5 days, so getting the defaults
    // back (15 days) shows nothing of the file was kept.
    const auto damaged = [&](const char* line, const char* with) {
        QByteArray b = strict;
        return b.replace(cp(line), cp(with));
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"group VI", damaged("Выдающий выше 1000 В=V", "Выдающий выше 1000 В=VI")},
        {"group in words", damaged("Выдающий выше 1000 В=V", "Выдающий выше 1000 В=пятая")},
        {"no days", damaged("Календарных дней не больше=5", "Календарных дней не больше=0")},
        {"days not a number", damaged("Календарных дней не больше=5", "Календарных дней не больше=пять")},
        {"more members than rows", damaged("Членов кроме производителя не меньше=1", "Членов кроме производителя не меньше=11")},
        {"pair neither yes nor no", damaged("Выдающий и Допускающий=нет", "Выдающий и Допускающий=может быть")},
        {"a key misspelt", damaged("Производитель до 1000 В=III", "Производитль до 1000 В=III")},
        {"a section misspelt", damaged("[Срок]", "[Сроки]")},
        {"empty", QByteArray()},
        {"no rule at all", cp("; только комментарий\r\n[Группы]\r\n")},
        {"binary", QByteArray("\x00\xff\x01[\x02=\x03\n\r=]", 11)},
    };
    for (const auto& [name, bytes] : cases) {
        const SafetyRulesRead read = parseSafetyRules(bytes);
        EXPECT_FALSE(read.problem.isEmpty()) << name;
        EXPECT_EQ(read.rules, SafetyRules()) << name;
    }
}

TEST(SafetyRules, WrittenOnceIntoTheWorkingFolder) {
    test::Sandbox box;
    const QString data = box.path() + "/data/";
    QDir().mkpath(data);
    const QString path = data + kSafetyRulesFileName;

    // No file yet is not a problem: the defaults apply and the problem text is empty.
    EXPECT_EQ(readSafetyRules(path).problem, QString()); // none yet: the defaults, nothing said
    // Writes the default rules byte for byte, with CRLF line ends.
    extractrules(data);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(test::readAll(path), SafetyRules().toBytes());
    EXPECT_TRUE(test::readAll(path).contains("\r\n"));

    box.write("data/" + kSafetyRulesFileName, edited("Календарных дней не больше=15", "Календарных дней не больше=7"));
    // A file already present is left as edited, so its limit of 7 days is read back.
    extractrules(data); // an organisation's own rules stay
    const SafetyRulesRead read = readSafetyRules(path);
    EXPECT_EQ(read.problem, QString());
    EXPECT_EQ(read.rules.mostDays, 7);

    // A file of 2 MiB of spaces is refused; the problem names its path and the defaults apply.
    box.write("data/" + kSafetyRulesFileName, QByteArray(2 * 1024 * 1024, ' '));
    const SafetyRulesRead big = readSafetyRules(path);
    EXPECT_TRUE(big.problem.contains(path));
    EXPECT_EQ(big.rules, SafetyRules());
}
