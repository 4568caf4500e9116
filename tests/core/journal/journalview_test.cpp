#include "core/journal/journalview.h"

#include "support/journalrecords.h"

#include <gtest/gtest.h>

using namespace zvq;
using test::journalRecord;

namespace {

QString cell(const JournalRecord& r, int column) {
    JournalTable t;
    t.append(r);
    return journalCellText(t, column, 0);
}

QStringList shown(const JournalTable& t, const JournalFilter& f, int year = 2024) {
    QStringList numbers;
    for (qsizetype i : filteredView(t, f, year))
        numbers << t.field(i, jf::number);
    return numbers;
}

} // namespace

TEST(JournalView, CellTexts) {
    struct Case {
        JournalRecord record;
        int column;
        const char16_t* text;
    } cases[] = {
        {journalRecord().number(u"12"), 0, u"12"},
        {journalRecord(), 0, u"Без номера"},
        {journalRecord().place(u"ПС-110 Северная").what(u"замена изоляторов"), 1,
         u"ПС-110 Северная, замена изоляторов"},
        {journalRecord().place(u"ПС"), 1, u"ПС"},
        {journalRecord().what(u"замена"), 1, u"замена"},
        {journalRecord().issuer(u"Петров").manager(u"Сидоров"), 2, u"Петров, Сидоров"},
        {journalRecord().manager(u"Сидоров"), 2, u"Сидоров, Сидоров"},
        {journalRecord().issuer(u"Петров"), 2, u"Петров, не назначается"},
        {journalRecord(), 2, u", не назначается"},
        {journalRecord().brigade({u"Иванов", u"", u"", u"Козлов"}), 3, u"Иванов, Козлов"},
        {journalRecord().field(jf::brigade + 9, u"Последний,"), 3, u"Последний,"},
        {journalRecord(), 3, u""},
        {journalRecord().admitter(u"Допов").performer(u"Произв").observer(u"Набл"), 4,
         u"Допов, Произв"},
        {journalRecord().observer(u"Набл"), 4, u"оперативный персонал, Набл"},
        {journalRecord(), 4, u"оперативный персонал, не назначается"},
        {journalRecord().start(u"15.03.24", u"08"), 5, u"15.03.24  08:00"},
        {journalRecord().start(u"15.03.24", u"", u"30"), 5, u"15.03.24  00:30"},
        {journalRecord().start(u"", u"08"), 5, u""},
        {journalRecord().end(u"16.03.24", u"7", u"05"), 6, u"16.03.24  7:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.record, c.column), QString::fromUtf16(c.text))
            << c.column << " " << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(journalColumnTitles().size(), kJournalColumns);
}

TEST(JournalView, Dates) {
    struct Case {
        const char16_t* text;
        QDate date;
    } cases[] = {
        {u"15.03.24", QDate(2024, 3, 15)},
        {u"1.2.2023", QDate(2023, 2, 1)},
        {u"01.01.74", QDate(1974, 1, 1)},
        {u"31.12.73", QDate(2073, 12, 31)},
        {u"15.03.0024", QDate(24, 3, 15)},
        {u"31.02.24", QDate()},
        {u"15.03", QDate()},
        {u"15-03-24", QDate()},
        {u"15.03.24x", QDate()},
        {u"", QDate()},
        {u"15.03.24 08:00", QDate()},
        {u"99999.1.1", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseJournalDate(QString::fromUtf16(c.text), 2024), c.date)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(formatJournalDate(QDate(2024, 3, 5)), QStringLiteral("05.03.24"));
}

TEST(JournalView, PeriodLooksAtTheStartDateOnly) {
    JournalTable t;
    t.append(journalRecord().number(u"a").start(u"14.03.24").end(u"15.03.24"));
    t.append(journalRecord().number(u"b").start(u"15.03.24 08:00"));
    t.append(journalRecord().number(u"c").start(u"16.03.24"));
    t.append(journalRecord().number(u"d"));
    t.append(journalRecord().number(u"e").start(u"вчера"));
    t.append(journalRecord().number(u"f").start(u"15.03.1924"));

    EXPECT_EQ(shown(t, {}), QStringList({"a", "b", "c", "d", "e", "f"}));
    const QDate day(2024, 3, 15);
    EXPECT_EQ(shown(t, {day, day, {}}), QStringList({"b"}));
    EXPECT_EQ(shown(t, {QDate(2024, 3, 14), QDate(2024, 3, 16), {}}), QStringList({"a", "b", "c"}));
    EXPECT_EQ(shown(t, {day, {}, {}}), QStringList({"b", "c"}));
    EXPECT_EQ(shown(t, {{}, day, {}}), QStringList({"a", "b", "f"}));
}

TEST(JournalView, SearchFindsFragmentsWithoutRegardToCase) {
    JournalTable t;
    t.append(journalRecord()
                 .number(u"12")
                 .place(u"ПС-110 Северная")
                 .brigade({u"", u"", u"Иванов И.И."})
                 .start(u"15.03.24", u"08"));
    t.append(journalRecord()
                 .number(u"13")
                 .what(u"Замена")
                 .field(jf::speciality, u"электромонтер")
                 .observer(u"Ёлкин")
                 .field(jf::instruction, u"иванов"));
    t.append(journalRecord().place(u"Place").admitter(u"Smith"));

    const auto find = [&](const char16_t* text) {
        return shown(t, {{}, {}, QString::fromUtf16(text)});
    };
    EXPECT_EQ(find(u"иванов"), QStringList({"12"}));
    EXPECT_EQ(find(u"ИВАНОВ И"), QStringList({"12"}));
    EXPECT_EQ(find(u"08:00"), QStringList());
    EXPECT_EQ(find(u"15.03"), QStringList());
    EXPECT_EQ(find(u"электромонтер"), QStringList());
    EXPECT_EQ(find(u"ёлкин"), QStringList({"13"}));
    EXPECT_EQ(find(u"12пс"), QStringList({"12"}));       // across the number and the place
    EXPECT_EQ(find(u"северная, "), QStringList({"12"})); // the place keeps its comma
    EXPECT_EQ(find(u"и.и., "), QStringList({"12"}));     // each member keeps his comma
    EXPECT_EQ(find(u"без номера"), QStringList({""}));
    EXPECT_EQ(find(u"smith"), QStringList({""}));
    EXPECT_EQ(find(u" замена"), QStringList()); // the fragment is not trimmed
    EXPECT_EQ(find(u"замена"), QStringList({"13"}));
    EXPECT_EQ(find(u"не назначается"), QStringList({"12", "13", ""}));
    EXPECT_EQ(find(u"北"), QStringList());
    EXPECT_EQ(shown(t, {QDate(2024, 3, 15), QDate(2024, 3, 15), QStringLiteral("иван")}),
              QStringList({"12"}));
}

TEST(JournalView, FindingInTheViewAndStatus) {
    JournalTable t;
    for (const char16_t* id : {u"A", u"B", u"C"})
        t.append(journalRecord().id(id).number(id));
    const JournalView view = filteredView(t, {{}, {}, QStringLiteral("c")}, 2024);
    EXPECT_EQ(viewPositionOf(view, t, u"C"), 0);
    EXPECT_EQ(viewPositionOf(view, t, u"A"), -1);
    EXPECT_EQ(viewPositionOf({}, t, u"A"), -1);
    EXPECT_EQ(viewPositionOf(view, t, u""), -1);

    EXPECT_EQ(journalStatusText(4, 10, 25), QStringLiteral("5  10  25   "));
    EXPECT_EQ(journalStatusText(0, 0, 25), QStringLiteral("0  0  25   "));
}
