/*
 * Tests SafetyCheck and the readers it uses. voltageIn classifies a place text by voltage,
 * readPerson splits a name from its electrical-safety group, and check() returns remarks that
 * carry a field, a rule and a text. PermitNumbers gives check() the journal records against which
 * a permit's number is looked up as a repeat. Most cases start from goodPermit, apply one change
 * and compare the (field, rule) pairs in the order check() returns them. Each such case is also
 * rechecked on a copy holding only the fields from fieldsRead() plus the two dates, and the
 * remarks must match in full.
 */
#include "core/safety/safetycheck.h"

#include "permits.h"
#include "support/journalrecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace zvq;
using test::goodPermit;

namespace {

using Found = std::pair<Field, SafetyRule>;

// Drops the remark texts so cases compare only where a remark lands and which rule it is, keeping
// their order.
std::vector<Found> found(const std::vector<SafetyRemark>& remarks) {
    std::vector<Found> out;
    for (const SafetyRemark& r : remarks)
        out.emplace_back(r.field, r.rule);
    return out;
}

// Clears every one of the kBrigadeSize brigade rows first, then fills from row 1 on. The given
// list therefore replaces goodPermit's members instead of overlaying them.
void members(Permit& p, std::initializer_list<const char*> names) {
    for (int k = 1; k <= kBrigadeSize; ++k)
        p.setText(brigadeField(k), QString());
    int k = 1;
    for (const char* n : names)
        p.setText(brigadeField(k++), QString::fromUtf8(n));
}

} // namespace

TEST(SafetyCheck, VoltageSpellings) {
    // A number counts only when a unit follows it, with or without a space, in Cyrillic or Latin
    // letters and in any case. 1 кВ and 1000 В stay up to 1000, and 1001 В is above. When a text
    // names several voltages, as in "КТП 0,4 кВ и РУ 6 кВ", the higher one decides.
    const std::pair<const char*, VoltageClass> cases[] = {
        {"ПС 110 кВ \"Новая\"", VoltageClass::Above1000},
        {"ТП 100 РУ 0.4 кВ", VoltageClass::UpTo1000},
        {"РУ 0,4 кВ", VoltageClass::UpTo1000},
        {"ВЛ 0.4 КВ ТП 115 Ф. 1", VoltageClass::UpTo1000},
        {"щит 380 В", VoltageClass::UpTo1000},
        {"щит 380 в", VoltageClass::UpTo1000},
        {"РУ-10кВ", VoltageClass::Above1000},
        {"ВЛ 10 kV", VoltageClass::Above1000},
        {"ПС 110/10 кВ", VoltageClass::Above1000},
        {"КТП 0,4 кВ и РУ 6 кВ", VoltageClass::Above1000},
        {"сборка 1 кВ", VoltageClass::UpTo1000},
        {"сборка 1000 В", VoltageClass::UpTo1000},
        {"сборка 1001 В", VoltageClass::Above1000},
        {"ТП 100, 5 вводов", VoltageClass::Unknown}, // a word, not a unit
        {"Т2 в ячейке", VoltageClass::Unknown},      // a number glued to a letter
        {"ПС \"Новая\"", VoltageClass::Unknown},
        {"", VoltageClass::Unknown},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(voltageIn(QString::fromUtf8(text)), expected) << text;
}

TEST(SafetyCheck, GroupSpellings) {
    // A group is read after "гр." or "группа", with or without a space, as a Roman numeral in any
    // case or a digit from 1 to 5. The name is the trimmed text before it, and a trailing comma
    // stays part of the name. For VI, 6, "подгруппа" or no marker at all, no group is read and the
    // whole text is the name.
    const std::tuple<const char*, const char*, std::optional<int>> cases[] = {
        {"Кузнецова Т.В. гр. IV", "Кузнецова Т.В.", 4},
        {"Кузнецова Т.В. гр.IV", "Кузнецова Т.В.", 4},
        {"Кузнецова Т.В. Гр. iii", "Кузнецова Т.В.", 3},
        {"Кузнецова Т.В. группа 2", "Кузнецова Т.В.", 2},
        {"Кузнецова Т.В., группа V", "Кузнецова Т.В.,", 5},
        {"Диспетчер ОДС Куликов А.Н. гр. V ", "Диспетчер ОДС Куликов А.Н.", 5},
        {"Кузнецова Т.В. гр. 1", "Кузнецова Т.В.", 1},
        {"Кузнецова Т.В. гр. VI", "Кузнецова Т.В. гр. VI", std::nullopt},
        {"Кузнецова Т.В. гр. 6", "Кузнецова Т.В. гр. 6", std::nullopt},
        {"Кузнецова Т.В. подгруппа 3", "Кузнецова Т.В. подгруппа 3", std::nullopt},
        {"Кузнецова Т.В.", "Кузнецова Т.В.", std::nullopt},
    };
    for (const auto& [text, name, group] : cases) {
        const QString t = QString::fromUtf8(text);
        const PersonText read = readPerson(t);
        EXPECT_EQ(read.name.toString(), QString::fromUtf8(name)) << text;
        EXPECT_EQ(read.group, group) << text;
    }
}

TEST(SafetyCheck, PermitsAndTheirRemarks) {
    using R = SafetyRule;
    // Gives the place a 0.4 kV text so the permit falls in the up-to-1000 class, where the lower
    // least groups apply.
    const auto upTo1000 = [](Permit& p) { p.setText(Field::Place, QStringLiteral("ТП 100 РУ 0.4 кВ")); };
    struct Case {
        const char* name;
        std::function<void(Permit&)> change;
        std::vector<Found> expected;
    };
    // Each expected list is in the order check() reports, e.g. Place before Producer and the
    // brigade before EndDate.
    const std::vector<Case> cases = {
        {"as the rules ask", [](Permit&) {}, {}},
        // The voltage: where it is read from, and the stricter class without one.
        {"producer III above 1000 V", [](Permit& p) { p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III")); },
         {{Field::Producer, R::LowGroup}}},
        {"producer III up to 1000 V",
         [&](Permit& p) {
             upTo1000(p);
             p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
         },
         {}},
        {"voltage of the daily place",
         [](Permit& p) {
             // "ТП 100" has no unit, so the place alone gives no voltage. The daily place supplies
             // 0,4 kV, and group III is then enough for the producer.
             p.setText(Field::Place, QStringLiteral("ТП 100"));
             p.setText(Field::DailyPlace, QStringLiteral("ТП 100 РУ 0,4 кВ"));
             p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
         },
         {}},
        {"a measure above 1000 V outweighs the place",
         [&](Permit& p) {
             upTo1000(p);
             // A 10 kV text in a measure row raises the permit to above 1000, although the place
             // itself says 0.4 kV.
             p.setText(measureField(1, 7), QStringLiteral("ТП 100 РУ 10 кВ"));
             p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
         },
         {{Field::Producer, R::LowGroup}}},
        {"no voltage anywhere: above 1000 V, said",
         [](Permit& p) {
             // With no voltage in any text read, the stricter class applies: the producer gets the
             // above-1000 LowGroup remark, and the Place field is flagged as well.
             p.setText(Field::Place, QStringLiteral("ПС \"Новая\""));
             p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
         },
         {{Field::Place, R::NoVoltage}, {Field::Producer, R::LowGroup}}},
        // Groups of each role.
        {"issuer IV above", [](Permit& p) { p.setText(Field::Issuer, QStringLiteral("Соколов А.В. гр. IV")); },
         {{Field::Issuer, R::LowGroup}}},
        {"issuer IV up to", [&](Permit& p) { upTo1000(p); p.setText(Field::Issuer, QStringLiteral("Соколов А.В. гр. IV")); }, {}},
        {"manager IV above", [](Permit& p) { p.setText(Field::Manager, QStringLiteral("Морозов Н.П. группа 4")); },
         {{Field::Manager, R::LowGroup}}},
        {"admitter III above", [](Permit& p) { p.setText(Field::Admitter, QStringLiteral("Волков С.Г. гр. III")); },
         {{Field::Admitter, R::LowGroup}}},
        {"admitter II up to", [&](Permit& p) { upTo1000(p); p.setText(Field::Admitter, QStringLiteral("Волков С.Г. гр. II")); },
         {{Field::Admitter, R::LowGroup}}},
        {"observer II", [](Permit& p) { p.setText(Field::Observer, QStringLiteral("Воробьев А.А. гр. II")); },
         {{Field::Observer, R::LowGroup}}},
        {"member I", [](Permit& p) { p.setText(brigadeField(2), QStringLiteral("Михайлов Р.Т. гр. I")); },
         {{brigadeField(2), R::LowGroup}}},
        {"filled role without a group", [](Permit& p) { p.setText(Field::Observer, QStringLiteral("Воробьев А.А.")); },
         {{Field::Observer, R::NoGroup}}},
        // Who must be named.
        {"no issuer", [](Permit& p) { p.setText(Field::Issuer, QString()); }, {{Field::Issuer, R::Unnamed}}},
        {"no admitter", [](Permit& p) { p.setText(Field::Admitter, QString()); }, {{Field::Admitter, R::Unnamed}}},
        {"no producer", [](Permit& p) { p.setText(Field::Producer, QString()); }, {{Field::Producer, R::Unnamed}}},
        {"no manager above 1000 V", [](Permit& p) { p.setText(Field::Manager, QString()); },
         {{Field::Manager, R::Unnamed}}},
        {"no manager up to 1000 V", [&](Permit& p) { upTo1000(p); p.setText(Field::Manager, QString()); }, {}},
        {"no observer", [](Permit& p) { p.setText(Field::Observer, QString()); }, {}},
        // The brigade.
        {"no member besides the producer", [](Permit& p) { members(p, {}); }, {{brigadeField(1), R::SmallBrigade}}},
        {"the producer again as the only member",
         [](Permit& p) { members(p, {"Богданов К.Ю. гр. IV"}); },
         {{brigadeField(1), R::SmallBrigade}, {brigadeField(1), R::RolesTogether}}},
        {"one II beside the producer", [](Permit& p) { members(p, {"Михайлов Р.Т. гр. II"}); }, {}},
        {"two II beside the producer",
         [](Permit& p) { members(p, {"Михайлов Р.Т. гр. II", "Белов Ю.К. гр. II"}); },
         {{brigadeField(1), R::GroupTwoShare}}},
        {"four II among three III",
         [](Permit& p) {
             // Rows 1–3 hold group III and rows 4–7 group II. Four II is one over the default
             // limit of 3, and the remark lands on row 4, the first II row, not on the fourth II.
             // No GroupTwoShare remark arises in this mix.
             members(p, {"Федоров М.Е. гр. III", "Тарасов Л.В. гр. III", "Комаров Е.Д. гр. III",
                         "Михайлов Р.Т. гр. II", "Белов Ю.К. гр. II", "Киселев Н.Н. гр. II", "Ильин Т.С. гр. II"});
         },
         {{brigadeField(4), R::GroupTwoCount}}},
        // One person in two roles.
        {"issuer is the manager", [](Permit& p) { p.setText(Field::Manager, QStringLiteral("Соколов А.В. гр. V")); }, {}},
        {"manager is the producer", [](Permit& p) { p.setText(Field::Producer, QStringLiteral("Морозов Н.П. гр. V")); }, {}},
        {"issuer is the producer, spelt otherwise",
         [](Permit& p) { p.setText(Field::Producer, QStringLiteral("соколов  А. В.  гр. V")); },
         {{Field::Producer, R::RolesTogether}}},
        {"admitter is the producer", [](Permit& p) { p.setText(Field::Producer, QStringLiteral("Волков С.Г. гр. IV")); },
         {{Field::Producer, R::RolesTogether}}},
        {"member is the admitter", [](Permit& p) { p.setText(brigadeField(1), QStringLiteral("Волков С.Г. гр. IV")); },
         {{brigadeField(1), R::RolesTogether}}},
        {"member is the observer", [](Permit& p) { p.setText(brigadeField(1), QStringLiteral("Воробьев А.А. гр. III")); },
         {{brigadeField(1), R::RolesTogether}}},
        {"member is the issuer", [](Permit& p) { p.setText(brigadeField(1), QStringLiteral("Соколов А.В. гр. V")); },
         {{brigadeField(1), R::RolesTogether}}},
        // How long it runs.
        {"15 calendar days", [](Permit& p) { p.dtp2 = QDate(2026, 3, 15); }, {}},
        {"16 calendar days", [](Permit& p) { p.dtp2 = QDate(2026, 3, 16); }, {{Field::EndDate, R::TooLong}}},
        {"ends the day before", [](Permit& p) { p.dtp2 = QDate(2026, 2, 28); }, {{Field::EndDate, R::EndBeforeStart}}},
        {"ends the same day, earlier",
         [](Permit& p) {
             // On the same day, an end hour of 07 lies before the 08 start, so the end is before
             // the start.
             p.dtp2 = p.dtp1;
             p.setText(Field::EndHour, QStringLiteral("07"));
         },
         {{Field::EndDate, R::EndBeforeStart}}},
        {"the same day without an end hour",
         [](Permit& p) {
             // With no end hour the times are not compared, and a same-day permit passes.
             p.dtp2 = p.dtp1;
             p.setText(Field::EndHour, QString());
         },
         {}},
        // The issue's own example: a 35 kV substation, a producer with group III, four members
        // with group II, a month.
        {"everything at once",
         [](Permit& p) {
             // A 35 kV place is above 1000, so a group III producer is low. Four group II members
             // trip both brigade rules on row 1, and 01.03 to 31.03 makes 31 days.
             p.setText(Field::Place, QStringLiteral("ПС 35 кВ \"Лесная\""));
             p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
             members(p, {"Михайлов Р.Т. гр. II", "Белов Ю.К. гр. II", "Киселев Н.Н. гр. II", "Ильин Т.С. гр. II"});
             p.dtp2 = QDate(2026, 3, 31);
         },
         {{Field::Producer, R::LowGroup},
          {brigadeField(1), R::GroupTwoShare},
          {brigadeField(1), R::GroupTwoCount},
          {Field::EndDate, R::TooLong}}},
    };
    // One default-rules check serves all cases, each starting from a fresh goodPermit.
    const SafetyCheck check;
    for (const Case& c : cases) {
        Permit p = goodPermit();
        c.change(p);
        const std::vector<SafetyRemark> remarks = check.check(p);
        EXPECT_EQ(found(remarks), c.expected) << c.name;
        // The journal's review reads no more of a record than the check says it reads.
        Permit read(QDate(2000, 1, 1));
        read.dtp1 = p.dtp1;
        read.dtp2 = p.dtp2;
        for (Field f : SafetyCheck::fieldsRead())
            read.setText(f, p.text(f));
        // Whole remarks are compared here, texts included, so the texts too may depend only on the
        // fields listed.
        EXPECT_EQ(check.check(read), remarks) << c.name;
    }
}

TEST(SafetyCheck, RemarksSayTheRuleInPlainWords) {
    Permit p = goodPermit();
    p.setText(Field::Producer, QStringLiteral("Лебедев О.С. гр. III"));
    p.setText(Field::Admitter, QStringLiteral("Волков С.Г."));
    p.dtp2 = QDate(2026, 3, 22);
    QStringList texts;
    for (const SafetyRemark& r : SafetyCheck().check(p))
        texts << r.text;
    // Each text names the role and the person as written, then what the rule asks. The day count
    // uses Russian number agreement ("22 календарных дня" against "15 календарных дней") and gives
    // both dates.
    EXPECT_EQ(texts, QStringList({
                         "Допускающий Волков С.Г.: не указана группа по электробезопасности (нужна не ниже IV)",
                         "Производитель Лебедев О.С. гр. III: для работ в электроустановках выше 1000 В нужна "
                         "группа не ниже IV",
                         "Наряд выдан на 22 календарных дня (с 01.03.2026 по 22.03.2026), а можно не больше чем "
                         "на 15 календарных дней",
                     }));
}

TEST(SafetyCheck, RulesOfTheTableDecide) {
    Permit p = goodPermit();
    // The producer's name is the admitter's, which this table's rules allow together.
    p.setText(Field::Producer, QStringLiteral("Волков С.Г. гр. IV")); // also the admitter
    p.dtp2 = QDate(2026, 3, 10);
    SafetyRules rules;
    rules.setAllowedTogether(SafetyRole::Producer, SafetyRole::Admitter, true);
    rules.setLeastGroup(SafetyRole::Observer, true, 4);
    rules.mostDays = 7;
    rules.leastBrigadeMembers = 3;
    // The observer's group III is now below the least of 4 above 1000 V, and the brigade has 2
    // members where 3 are asked. 01.03 to 10.03 is 10 days, over the limit of 7. The shared
    // producer and admitter raise nothing.
    EXPECT_EQ(found(SafetyCheck(rules).check(p)),
              std::vector<Found>({{Field::Observer, SafetyRule::LowGroup},
                                  {brigadeField(1), SafetyRule::SmallBrigade},
                                  {Field::EndDate, SafetyRule::TooLong}}));
}

TEST(SafetyCheck, RepeatedNumberNamesTheRecord) {
    JournalTable t;
    const auto rec = [](const char* org, const char* dept, const char* number, const char* start) {
        return test::journalRecord()
            .field(jf::organisation, QString::fromUtf8(org))
            .field(jf::department, QString::fromUtf8(dept))
            .number(QString::fromUtf8(number))
            .start(QString::fromUtf8(start));
    };
    // Start dates have two-digit years; PermitNumbers for 2026 leaves out the 2025 record, and the
    // remark below prints a four-digit year.
    t.append(rec("Центральные сети", "Подразделение 1", "15", "03.02.25")); // the year before
    t.append(rec("Центральные сети", "Подразделение 2", "15", "04.02.26")); // another department
    t.append(rec("Центральные сети", "Подразделение 1", "16", "05.02.26")); // another number
    // Spacing in the organisation, case in the department and spaces around the number are ignored
    // when matching, so this record counts as the same number.
    t.append(rec("Центральные  сети", "подразделение 1", " 15", "06.02.26")); // the same, typed otherwise
    t.append(rec("Центральные сети", "Подразделение 1", "15", "07.02.26")); // a later copy of it
    const PermitNumbers numbers(t, 2026);
    const SafetyCheck check;
    const Permit p = goodPermit();

    // With no record index the permit is compared with all matching records, and the remark names
    // the earliest match, 06.02, not the later copy.
    const std::vector<SafetyRemark> remarks = check.check(p, &numbers);
    ASSERT_EQ(found(remarks), std::vector<Found>({{Field::Number, SafetyRule::RepeatedNumber}}));
    EXPECT_EQ(remarks[0].text,
              "Наряд № 15 этой организации и подразделения уже есть в журнале за 2026 год: запись от 06.02.2026");
    // The record itself is no repetition; a later record repeats it, not it the later one.
    EXPECT_TRUE(check.check(p, &numbers, 3).empty());
    EXPECT_EQ(found(check.check(p, &numbers, 4)), std::vector<Found>({{Field::Number, SafetyRule::RepeatedNumber}}));
    Permit other = p;
    other.setText(Field::Number, QStringLiteral("17"));
    EXPECT_TRUE(check.check(other, &numbers).empty());
    Permit unnumbered = p;
    unnumbered.setText(Field::Number, QString());
    // An empty number is never reported as repeated.
    EXPECT_TRUE(check.check(unnumbered, &numbers).empty());

    // The records of one number find the same, as the permit tab looks them up.
    const PermitNumbers fifteen(t, QStringLiteral(" 15"), 2026);
    EXPECT_EQ(check.check(p, &fifteen), remarks);
    EXPECT_EQ(found(check.check(p, &fifteen, 4)), std::vector<Found>({{Field::Number, SafetyRule::RepeatedNumber}}));
    const PermitNumbers sixteen(t, QStringLiteral("16"), 2026);
    EXPECT_TRUE(check.check(p, &sixteen).empty()) << "the records of another number";
}
