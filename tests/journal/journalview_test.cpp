/*
 * Tests the journal's display and filter functions. These are logcell texts per column,
 * parseJournalDate and formatJournalDate, logview filtering by start-date period and by search
 * fragment, logfindview and logstatus. Records are built field by field from UTF-16 literals and
 * placed in a JournalTable. The checks run through the cell texts or row indices those functions
 * return, with 2024 as the reference year unless a test gives another.
 */
#include "journal/journalview.h"

#include <gtest/gtest.h>

using namespace zvq;

namespace {

// Fields left out stay unset; the cases below rely on this to reach the empty and fallback texts.
TJournalRecord make(std::initializer_list<std::pair<int, const char16_t*>> fields) {
    TJournalRecord r;
    for (const auto& [k, v] : fields)
        r.setField(k, QString::fromUtf16(v));
    return r;
}

QString cell(const TJournalRecord& r, int column) {
    JournalTable t;
    t.append(r);
    return logcell(t, column, 0);
}

// Maps the view's row indices back to the number field, so a record without a number shows up here
// as an empty string.
QStringList shown(const JournalTable& t, const JournalFilter& f, int year = 2024) {
    QStringList numbers;
    for (qsizetype i : logview(t, f, year))
        numbers << t.field(i, jf::number);
    return numbers;
}

} // namespace

TEST(JournalView, CellTexts) {
    struct Case {
        TJournalRecord record;
        int column;
        const char16_t* text;
    } cases[] = {
        {make({{jf::number, u"12"}}), 0, u"12"},
        {make({}), 0, u"Без номера"},
        {make({{jf::place, u"ПС-110 Северная"}, {jf::what, u"замена изоляторов"}}), 1,
         u"ПС-110 Северная, замена изоляторов"},
        {make({{jf::place, u"ПС"}}), 1, u"ПС"},
        {make({{jf::what, u"замена"}}), 1, u"замена"},
        {make({{jf::issuer, u"Петров"}, {jf::manager, u"Сидоров"}}), 2, u"Петров, Сидоров"},
        {make({{jf::manager, u"Сидоров"}}), 2, u"Сидоров, Сидоров"},
        {make({{jf::issuer, u"Петров"}}), 2, u"Петров, не назначается"},
        {make({}), 2, u", не назначается"},
        {make({{jf::brigade, u"Иванов"}, {jf::brigade + 3, u"Козлов"}}), 3, u"Иванов, Козлов"},
        {make({{jf::brigade + 9, u"Последний,"}}), 3, u"Последний,"},
        {make({}), 3, u""},
        {make({{jf::admitter, u"Допов"}, {jf::performer, u"Произв"}, {jf::observer, u"Набл"}}), 4,
         u"Допов, Произв"},
        {make({{jf::observer, u"Набл"}}), 4, u"оперативный персонал, Набл"},
        {make({}), 4, u"оперативный персонал, не назначается"},
        {make({{jf::startDate, u"15.03.24"}, {jf::startHour, u"08"}}), 5, u"15.03.24  08:00"},
        {make({{jf::startDate, u"15.03.24"}, {jf::startMinute, u"30"}}), 5, u"15.03.24  00:30"},
        {make({{jf::startHour, u"08"}}), 5, u""},
        {make({{jf::endDate, u"16.03.24"}, {jf::endHour, u"7"}, {jf::endMinute, u"05"}}), 6,
         u"16.03.24  7:05"},
    };
    // Column 1 joins place and what with ", " only when both exist. Column 2 falls back to the
    // manager for a missing issuer and to "не назначается" for a missing manager. Column 4 puts
    // the performer, else the observer, after the admitter or "оперативный персонал". Columns 5
    // and 6 need a date, turn a missing hour or minute into 00 and keep an unpadded hour such as
    // 7.
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.record, c.column), QString::fromUtf16(c.text))
            << c.column << " " << QString::fromUtf16(c.text).toStdString();
    // Adding a column means adding its title as well, or this count check fails.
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
    // With 2024 as the reference, two-digit years fall in 1974..2073: 74 gives 1974 and 73 gives
    // 2073. Four digits are taken literally, so 0024 is year 24. An impossible day, a missing
    // year, another separator, trailing text, an appended time or an oversized day all give a null
    // QDate.
    for (const Case& c : cases)
        EXPECT_EQ(parseJournalDate(QString::fromUtf16(c.text), 2024), c.date)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(formatJournalDate(QDate(2024, 3, 5)), QStringLiteral("05.03.24"));
}

TEST(JournalView, PeriodLooksAtTheStartDateOnly) {
    JournalTable t;
    t.append(make({{jf::number, u"a"}, {jf::startDate, u"14.03.24"}, {jf::endDate, u"15.03.24"}}));
    t.append(make({{jf::number, u"b"}, {jf::startDate, u"15.03.24 08:00"}}));
    t.append(make({{jf::number, u"c"}, {jf::startDate, u"16.03.24"}}));
    t.append(make({{jf::number, u"d"}}));
    t.append(make({{jf::number, u"e"}, {jf::startDate, u"вчера"}}));
    t.append(make({{jf::number, u"f"}, {jf::startDate, u"15.03.1924"}}));

    // An empty filter keeps every record in table order, even those with no start date or one that
    // cannot be read.
    EXPECT_EQ(shown(t, {}), QStringList({"a", "b", "c", "d", "e", "f"}));
    const QDate day(2024, 3, 15);
    // Record a ends on the 15th but starts on the 14th, so only b passes. b counts as the 15th
    // although parseJournalDate on its own rejects text with an appended time.
    EXPECT_EQ(shown(t, {day, day, {}}), QStringList({"b"}));
    EXPECT_EQ(shown(t, {QDate(2024, 3, 14), QDate(2024, 3, 16), {}}), QStringList({"a", "b", "c"}));
    EXPECT_EQ(shown(t, {day, {}, {}}), QStringList({"b", "c"}));
    // With only an upper bound, the 1924 record f is kept; d and e, with no readable date, drop
    // out under any bound.
    EXPECT_EQ(shown(t, {{}, day, {}}), QStringList({"a", "b", "f"}));
}

TEST(JournalView, SearchFindsFragmentsWithoutRegardToCase) {
    JournalTable t;
    t.append(make({{jf::number, u"12"},
                   {jf::place, u"ПС-110 Северная"},
                   {jf::brigade + 2, u"Иванов И.И."},
                   {jf::startDate, u"15.03.24"},
                   {jf::startHour, u"08"}}));
    t.append(make({{jf::number, u"13"},
                   {jf::what, u"Замена"},
                   {jf::speciality, u"электромонтер"},
                   {jf::observer, u"Ёлкин"},
                   {jf::instruction, u"иванов"}}));
    t.append(make({{jf::place, u"Place"}, {jf::admitter, u"Smith"}}));

    const auto find = [&](const char16_t* text) {
        return shown(t, {{}, {}, QString::fromUtf16(text)});
    };
    // Record 13's "иванов" sits in the instruction field, which the search does not cover. Time,
    // start date and speciality are likewise outside the searched text.
    EXPECT_EQ(find(u"иванов"), QStringList({"12"}));
    EXPECT_EQ(find(u"ИВАНОВ И"), QStringList({"12"}));
    EXPECT_EQ(find(u"08:00"), QStringList());
    EXPECT_EQ(find(u"15.03"), QStringList());
    EXPECT_EQ(find(u"электромонтер"), QStringList());
    EXPECT_EQ(find(u"ёлкин"), QStringList({"13"}));
    EXPECT_EQ(find(u"12пс"), QStringList({"12"}));       // across the number and the place
    EXPECT_EQ(find(u"северная, "), QStringList({"12"})); // the place keeps its comma
    EXPECT_EQ(find(u"и.и., "), QStringList({"12"}));     // each member keeps his comma
    // Record 3 has no number, so shown() reports it as an empty string; it is found through the
    // "Без номера" text and its admitter.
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
        t.append(make({{jf::id, id}, {jf::number, id}}));
    const JournalView view = logview(t, {{}, {}, QStringLiteral("c")}, 2024);
    // The result is the record's position inside the view. It is -1 when the id is filtered out,
    // the view is empty or the id is empty.
    EXPECT_EQ(logfindview(view, t, u"C"), 0);
    EXPECT_EQ(logfindview(view, t, u"A"), -1);
    EXPECT_EQ(logfindview({}, t, u"A"), -1);
    EXPECT_EQ(logfindview(view, t, u""), -1);

    // The first argument is printed plus one, 4 giving 5, yet (0, 0, 25) prints 0. Two blanks
    // separate the numbers and three follow them.
    EXPECT_EQ(logstatus(4, 10, 25), QStringLiteral("5  10  25   "));
    EXPECT_EQ(logstatus(0, 0, 25), QStringLiteral("0  0  25   "));
}
