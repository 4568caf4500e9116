/*
 * Checks, with GoogleTest, the permit field catalogue and the permit file format. It covers the
 * catalogue's names, kinds, books, pages and tab order, the round trip through savepermit and
 * readPermitFile, and reading .zvqo files and in-memory profiles. It also covers how unreadable
 * and non-permit files are classed, and the date and path rules. Files go into a test::Sandbox
 * folder, written in CP1251 through writeIni, and the saved result is also read key by key through
 * ProfileFile.
 */
#include "core/base/cp1251.h"
#include "core/base/profile.h"
#include "core/permit/permitfile.h"

#include "support/sandbox.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace zvq;

namespace {
// Passed to every Permit; the tests expect it wherever a stored date cannot be parsed.
const QDate kToday(2026, 12, 12);

// Encodes the text as CP1251, writes it under the given name in the sandbox and returns the path
// that box.write gives back.
QString writeIni(const test::Sandbox& box, const QString& name, const QString& text) {
    return box.write(name, cp1251::encode(text));
}
} // namespace

TEST(Catalogue, NamesKindsBooksAndOrder) {
    const auto& all = fieldCatalogue();
    // One entry per Field value, in enum order, which the loop checks index by index; names must
    // also be distinct and exactly 113 of them pickers.
    ASSERT_EQ(int(all.size()), kFieldCount);
    ASSERT_EQ(all.front().name, QStringLiteral("cbmain01"));
    ASSERT_EQ(all.back().name, QStringLiteral("cbmer0323"));
    QSet<QString> names;
    int pickers = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        EXPECT_EQ(all[i].id, Field(i)) << i;
        names.insert(all[i].name);
        pickers += all[i].kind == FieldKind::Picker;
    }
    EXPECT_EQ(names.size(), kFieldCount) << "every control has a name of its own";
    EXPECT_EQ(pickers, 113);
    // fileKey can differ from the control name, as Number is stored under num, and is empty for
    // the banner, which never reaches the file.
    struct Case {
        Field field;
        const char* name;
        FieldKind kind;
        int book;
        int page;
        int tab;
        FieldHint hint;
        const char* fileKey;
    } cases[] = {
        {Field::Banner, "cbmain01", FieldKind::Edit, 0, 0, 0, FieldHint::None, ""},
        {Field::Organisation, "cbmain03", FieldKind::Picker, 1, 0, 1, FieldHint::Start, "cbmain03"},
        {Field::Number, "cbmain02", FieldKind::Edit, 0, 0, 3, FieldHint::None, "num"},
        {Field::Permitter, "cbmain10", FieldKind::Picker, 2, 0, 9, FieldHint::None, "cbmain10"},
        {brigadeField(1), "cbbrig01", FieldKind::Picker, 2, 0, 10, FieldHint::None, "cbbrig01"},
        {brigadeSpecialityField(10), "cbbrigs110", FieldKind::Picker, 3, 0, 29, FieldHint::Stop,
         "cbbrigs110"},
        {Field::StartDate, "dtp1", FieldKind::Date, 0, 1, 2, FieldHint::None, "dtp1"},
        {Field::Daily, "chbdaily", FieldKind::Check, 0, 1, 3, FieldHint::None, "chbdaily"},
        {Field::Category, "cbcat", FieldKind::Picker, 9, 1, 5, FieldHint::None, "cbcat"},
        {instructionField(12), "cbou12", FieldKind::Picker, 6, 1, 17, FieldHint::Stop, "cbou12"},
        {Field::EndMinute, "cbm2", FieldKind::Time, 0, 1, 2, FieldHint::None, "cbm2"},
        {measureField(1, 1), "cbmer0101", FieldKind::Picker, 7, 2, 0, FieldHint::Start,
         "cbmer0101"},
        {measureField(2, 23), "cbmer0223", FieldKind::Picker, 8, 2, 45, FieldHint::None,
         "cbmer0223"},
        {measureField(3, 1), "cbmer0301", FieldKind::Picker, 10, 2, 46, FieldHint::None,
         "cbmer0301"},
    };
    for (const Case& c : cases) {
        const FieldDef& f = fieldDef(c.field);
        EXPECT_EQ(f.name, QString::fromLatin1(c.name));
        EXPECT_EQ(f.kind, c.kind) << c.name;
        EXPECT_EQ(f.book, c.book) << c.name;
        EXPECT_EQ(f.page, c.page) << c.name;
        EXPECT_EQ(f.tabOrder, c.tab) << c.name;
        EXPECT_EQ(f.hint, c.hint) << c.name;
        EXPECT_EQ(f.fileKey, QString::fromLatin1(c.fileKey)) << c.name;
    }
    // Eighteen hour choices; the minute list skips 05 and 10, then runs in steps of five from 15.
    EXPECT_EQ(hourItems().size(), 18);
    EXPECT_EQ(minuteItems(), QStringList({"00", "15", "20", "25", "30", "35", "40", "45", "50", "55"}));
}

// Values chosen to catch lossy storage: leading and trailing blanks, inner and enclosing quotes,
// real line breaks beside a literal backslash, and backslashes with no break; the permit read back
// must equal the one saved.
TEST(PermitFile, RoundTripKeepsEveryValueExactly) {
    test::Sandbox box;
    Permit p(kToday);
    p.setText(Field::Organisation, QStringLiteral("Центральные сети"));
    p.setText(Field::Number, QStringLiteral("15"));
    p.setText(Field::StartHour, QStringLiteral("7"));
    p.setText(brigadeField(1), QStringLiteral("Соколов А.В. гр. V ")); // trailing blank
    p.setText(brigadeField(2), QStringLiteral("  leading"));
    p.setText(Field::Place, QStringLiteral("ПС 110 кВ \"Новая\"")); // inner quotes
    p.setText(Field::What, QStringLiteral("\"в кавычках\""));       // wholly quoted
    p.setText(instructionField(1), QStringLiteral("'одинарные'"));
    p.setText(instructionField(2), QStringLiteral("строка 1\r\nстрока 2\\конец\n")); // line breaks
    p.setText(instructionField(3), QStringLiteral("C:\\путь\\n")); // backslashes, no break
    p.dtp1 = QDate(2024, 2, 29);
    p.dtp2 = QDate(2024, 3, 1);
    p.chbdaily = true;
    const QString path = box.path() + "/a.zvqp";
    ASSERT_TRUE(savepermit(path, p));
    EXPECT_EQ(readPermitFile(path, kToday).permit, p);

    const ProfileFile ini(path);
    EXPECT_EQ(ini.readString(u"main", u"version"), QStringLiteral("QZ"));
    EXPECT_EQ(ini.readString(u"main", u"num"), QStringLiteral("15"));
    EXPECT_EQ(ini.readString(u"main", u"cbh1"), QStringLiteral("7"));
    EXPECT_EQ(ini.readString(u"main", u"dtp1"), QStringLiteral("29.02.2024"));
    EXPECT_EQ(ini.readString(u"main", u"chbdaily"), QStringLiteral("1"));
    // A text without real line breaks is written as typed, so its backslash and n stay two
    // characters.
    EXPECT_EQ(ini.readString(u"main", u"cbou03"), QStringLiteral("C:\\путь\\n"));
    EXPECT_FALSE(ini.contains(u"main", u"cbmain01")) << "the banner is a setting";
    // The saved bytes must hold no raw newline directly before this byte sequence, so a break
    // inside a value never splits its line.
    EXPECT_FALSE(test::readAll(path).contains("\n\xF1\xF2\xF0\xEE\xEA\xE0 2")) << "no raw line break";
}

// The file already has an unknown key, another section and a multiline mark for cbou02; saving
// keeps the first two and drops the stale mark, or the literal backslash n would read back as a
// line break.
TEST(PermitFile, SavingKeepsUnknownKeysAndClearsOldMultilineMarks) {
    test::Sandbox box;
    const QString path = writeIni(box, "a.zvqp",
                                  QStringLiteral("[main]\r\nfuture=значение\r\nmultiline=cbou02\r\n"
                                                 "cbou02=old\\nvalue\r\n[other]\r\nx=1\r\n"));
    Permit p(kToday);
    p.setText(instructionField(2), QStringLiteral("a\\nb"));
    ASSERT_TRUE(savepermit(path, p));
    const ProfileFile ini(path);
    EXPECT_EQ(ini.readString(u"main", u"future"), QStringLiteral("значение"));
    EXPECT_EQ(ini.readString(u"other", u"x"), QStringLiteral("1"));
    EXPECT_EQ(readPermitFile(path, kToday).permit.text(instructionField(2)),
              QStringLiteral("a\\nb"));
}

// A file without a version key: upper-case names are still found, chbmain01 to chbmain03 decide
// whether issuer, manager and admitter are kept, with an absent switch counting as on, one-digit
// dates parse, an impossible date falls back to kToday, 300 characters are cut to 255 and the
// number is trimmed.
TEST(PermitFile, ForeignFilesDatesCutsAndEarlierGeneration) {
    test::Sandbox box;
    const QString long300(300, QChar(u'ж'));
    const QString zvqo = writeIni(
        box, "Наряд 15.zvqo",
        QStringLiteral("[MAIN]\r\nCBMAIN05=Выдающий\r\ncbmain06=Руководитель\r\ncbmain07=Допускающий\r\n"
                       "chbmain02=0\r\nchbmain03=1\r\ndtp1=1.2.2024\r\ndtp2=31.02.2024\r\n"
                       "cbmer0101=") + long300 + QStringLiteral("\r\nnum=  7  \r\n"));
    const Permit old = readPermitFile(zvqo, kToday).permit;
    EXPECT_EQ(old.text(Field::Issuer), QStringLiteral("Выдающий"))
        << "absent chbmain01 counts as on";
    EXPECT_EQ(old.text(Field::Manager), QString()) << "switched off in the earlier generation";
    EXPECT_EQ(old.text(Field::Admitter), QStringLiteral("Допускающий"));
    EXPECT_EQ(old.dtp1, QDate(2024, 2, 1));
    EXPECT_EQ(old.dtp2, kToday) << "31.02 is no date";
    EXPECT_EQ(old.text(measureField(1, 1)).size(), 255);
    EXPECT_EQ(old.text(Field::Number), QStringLiteral("7"));

    // With version QZ, the same chbmain02=0 no longer clears the manager, a garbage date falls
    // back to kToday and an absent chbdaily reads as off.
    const QString zvqp = writeIni(box, "b.zvqp",
                                  QStringLiteral("[main]\r\nversion=QZ\r\nchbmain02=0\r\n"
                                                 "cbmain06=Руководитель\r\ndtp1=garbage\r\n"));
    const Permit current = readPermitFile(zvqp, kToday).permit;
    EXPECT_EQ(current.text(Field::Manager), QStringLiteral("Руководитель"));
    EXPECT_EQ(current.dtp1, kToday);
    EXPECT_FALSE(current.chbdaily);
}

// A missing path or a folder is Unreadable; readable bytes without a main section, empty or
// binary, are NotAPermit; a bare MAIN header without keys is already a permit.
TEST(PermitFile, WhatIsNoPermitSaysSoInsteadOfPassingForAnEmptyOne) {
    test::Sandbox box;
    QDir(box.path()).mkdir(QStringLiteral("folder.zvqp"));
    const struct {
        QString path;
        PermitFileError error;
    } cases[] = {
        {box.path() + "/missing.zvqp", PermitFileError::Unreadable},
        {box.path() + "/folder.zvqp", PermitFileError::Unreadable},
        {writeIni(box, "empty.zvqp", QString()), PermitFileError::NotAPermit},
        {writeIni(box, "other.zvqp", QStringLiteral("[other]\r\nx=1\r\n")), PermitFileError::NotAPermit},
        {box.write("binary.zvqp", QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11)), PermitFileError::NotAPermit},
        {writeIni(box, "bare.zvqp", QStringLiteral("[MAIN]\r\n")), PermitFileError::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readPermitFile(c.path, kToday).error, c.error) << c.path.toStdString();
}

// Day and month take one or two digits, the year two or four; surrounding blanks are ignored, 99
// means 1999 and 25 means 2025, and anything else gives a null QDate.
TEST(PermitFile, DatesParse) {
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {{"05.01.2025", QDate(2025, 1, 5)}, {"5.1.2025", QDate(2025, 1, 5)},
                 {" 05.01.25 ", QDate(2025, 1, 5)}, {"05.01.99", QDate(1999, 1, 5)},
                 {"2025-01-05", QDate()},           {"05.13.2025", QDate()},
                 {"05.01", QDate()},                {"a.b.c", QDate()},
                 {"", QDate()},                     {"05.01.20250", QDate()}};
    for (const Case& c : cases)
        EXPECT_EQ(parsePermitDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

// The extension must match exactly in lower case; upper case is not a permit path.
TEST(PermitFile, PathsAreRecognisedByTheirExactExtension) {
    EXPECT_TRUE(isPermitPath(QStringLiteral("a.zvqp")));
    EXPECT_TRUE(isPermitPath(QStringLiteral("a.zvqo")));
    EXPECT_FALSE(isPermitPath(QStringLiteral("a.ZVQP")));
}

// The multiline list is split on commas and matched regardless of case; empty and unknown items
// are skipped. Neither a name with a leading blank nor the last one, followed by a NUL, matches.
// Listed keys turn backslash n into a break and a doubled backslash into one; cbou03, listed
// twice, is decoded only once.
TEST(PermitFile, MultilineListNamesKeysWithoutRegardToCase) {
    ProfileFile ini;
    ini.setBytes(cp1251::encode(
        QStringLiteral("[main]\r\nmultiline=,CBOU01,junk, cbou02,cbou03,Cbou03,,\u0436,cbou04") +
        QChar(0) +
        QStringLiteral("\r\ncbou01=a\\nb\r\ncbou02=c\\nd\r\ncbou03=e\\\\f\r\ncbou04=g\\nh\r\n")));
    const Permit p = readpermit(ini, kToday);
    EXPECT_EQ(p.text(instructionField(1)), QStringLiteral("a\nb"));
    EXPECT_EQ(p.text(instructionField(2)), QStringLiteral("c\\nd")) << "a name with a blank is another name";
    EXPECT_EQ(p.text(instructionField(3)), QStringLiteral("e\\f"));
    EXPECT_EQ(p.text(instructionField(4)), QStringLiteral("g\\nh"));
}
