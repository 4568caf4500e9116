/*
 * Checks how a permit's fields and the fill options become template values. gatherValues builds
 * the joined texts and compacted lists, and TemplateValues, built from the permit, options, those
 * values and the pristine flag, answers whether a name is a template and what it is replaced by.
 * Persons fall back to other persons or to fixed texts, times and dates are checked and formatted,
 * a pristine permit leaves persons, dates and times blank, and the editor's name list and help
 * texts are pinned down.
 */
#include "core/render/values.h"

#include <gtest/gtest.h>

using namespace zvq;

namespace {

const QDate kToday(2026, 12, 12);

// A failed isTemplateName check is recorded but the substitution is still returned, so one wrong
// name does not stop the rest of the test.
QString value(const TemplateValues& t, const QString& name) {
    EXPECT_TRUE(t.isTemplateName(name)) << name.toStdString();
    return t.substituteTemplates(name);
}

// values() copies the options and forces noDeclension on the copy, so the fixture's own options
// stay as the test set them, and gatherValues gets the same copy.
struct Fixture {
    Permit permit{kToday};
    FillOptions options;
    bool pristine = false;

    void set(Field field, const QString& text) { permit.setText(field, text); }
    TemplateValues values() const {
        FillOptions s = options;
        s.noDeclension = true; // names as entered: declension has its own tests
        return TemplateValues(permit, s, gatherValues(permit, s), pristine);
    }
};

} // namespace

TEST(Values, SeparatorsGetOneBlank) {
    // A separator gets one trailing blank; an empty or single-blank separator becomes a lone
    // blank, while ", ", which already ends in a blank, still gets another.
    EXPECT_EQ(listSeparator(QStringLiteral(",")), QStringLiteral(", "));
    EXPECT_EQ(listSeparator(QString()), QStringLiteral(" "));
    EXPECT_EQ(listSeparator(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(listSeparator(QStringLiteral(", ")), QStringLiteral(",  "));
    // A blank time separator becomes a hyphen; others are kept as given.
    EXPECT_EQ(timeSeparator(QStringLiteral(" ")), QStringLiteral("-"));
    EXPECT_EQ(timeSeparator(QStringLiteral(".")), QStringLiteral("."));
}

TEST(Values, BrigadeCompactsNamesAndJoinsEntries) {
    Fixture f;
    // The leading and trailing blanks are trimmed, as the names checked below show.
    f.set(brigadeField(2), QStringLiteral(" Белов Ю.К. гр. II "));
    f.set(brigadeSpecialityField(2), QStringLiteral("водитель"));
    f.set(brigadeField(5), QStringLiteral("Орлов В.В."));
    // A speciality whose slot has no member is dropped.
    f.set(brigadeSpecialityField(7), QStringLiteral("стропальщик")); // no member: ignored
    const PermitValues v = gatherValues(f.permit, f.options);
    // A member with a speciality reads as name, colon, speciality; the entries are joined with ",
    // ".
    EXPECT_EQ(v.brigadeText, QStringLiteral("Белов Ю.К. гр. II: водитель, Орлов В.В."));
    EXPECT_EQ(v.brigadeNames[0], QStringLiteral("Белов Ю.К. гр. II"));
    EXPECT_EQ(v.brigadeNames[1], QStringLiteral("Орлов В.В."));
    // Members 2 and 5 are compacted into the first two slots; slots 2 through kBrigadeSize stay
    // empty.
    for (int i = 2; i <= kBrigadeSize; ++i)
        EXPECT_TRUE(v.brigadeNames[i].isEmpty()) << i;
    const TemplateValues t = f.values();
    // The numbered member templates follow the compacted list, not the field numbers.
    EXPECT_EQ(value(t, QStringLiteral("01ЧленБр")), QStringLiteral("Белов Ю.К. гр. II"));
    EXPECT_EQ(value(t, QStringLiteral("02ЧленБр")), QStringLiteral("Орлов В.В."));
    EXPECT_EQ(value(t, QStringLiteral("03ЧленБр")), QString());
    EXPECT_EQ(value(t, QStringLiteral("01ЧленБрОР")), QString()) << "no responsible manager";
}

TEST(Values, PlaceInstructionsAndMeasures) {
    Fixture f;
    f.set(Field::What, QStringLiteral("Текущий ремонт"));
    // Without a place, the work text alone gives no place text.
    EXPECT_EQ(gatherValues(f.permit, f.options).placeText, QString()) << "no place, no content";
    f.set(Field::Place, QStringLiteral("ТП 100"));
    f.set(instructionField(3), QStringLiteral("первое"));
    f.set(instructionField(12), QStringLiteral("второе"));
    f.set(measureField(3, 23), QStringLiteral(" угол "));
    // The separator ";" is expected to come out as "; ", following the same one-blank rule.
    f.options.instructionSeparator = QStringLiteral(";");
    const PermitValues v = gatherValues(f.permit, f.options);
    EXPECT_EQ(v.placeText, QStringLiteral("ТП 100 - Текущий ремонт"));
    EXPECT_EQ(v.instructionsText, QStringLiteral("первое; второе"));
    // Measures column 3, row 23 lands at [2][22]: both indexes are zero-based, and the value is
    // trimmed.
    EXPECT_EQ(v.measureCells[2][22], QStringLiteral("угол"));
}

TEST(Values, PersonsAndTheirFallbacks) {
    Fixture f;
    f.set(Field::Manager, QStringLiteral("Козлов В.М."));
    f.set(Field::Admitter, QStringLiteral("Павлов И.С."));
    f.set(Field::Observer, QStringLiteral("Титов Д.Р."));
    TemplateValues t = f.values();
    EXPECT_EQ(value(t, QStringLiteral("Выдающий")), QStringLiteral("Козлов В.М."));
    // The manager equals the issuer value, the producer is empty: the observer.
    EXPECT_EQ(value(t, QStringLiteral("ОтвРукПроизвНаблВД")), QStringLiteral("Титов Д.Р."));
    EXPECT_EQ(value(t, QStringLiteral("ПроизвНабл")), QStringLiteral("Титов Д.Р."));
    EXPECT_EQ(value(t, QStringLiteral("ОтвРукПроизвНабл")), QStringLiteral("Козлов В.М."));
    EXPECT_EQ(value(t, QStringLiteral("ПроизводительОР")), QString());
    EXPECT_EQ(value(t, QStringLiteral("Производителю")), QStringLiteral("не назначается"));
    EXPECT_EQ(value(t, QStringLiteral("ОтвРук/прочерк")), QStringLiteral("Козлов В.М."));

    // Once the manager, admitter and observer are cleared, these templates fall back to fixed
    // phrases or to a run of dashes instead of going empty.
    f.set(Field::Manager, QString());
    f.set(Field::Admitter, QString());
    f.set(Field::Observer, QString());
    t = f.values();
    EXPECT_EQ(value(t, QStringLiteral("ОтвРук-лю")), QStringLiteral("не назначается"));
    EXPECT_EQ(value(t, QStringLiteral("Допускающему")), QStringLiteral("оперативному персоналу"));
    EXPECT_EQ(value(t, QStringLiteral("Наблюдающему")), QStringLiteral(" - - - - - - - - - - - -"));
    EXPECT_EQ(value(t, QStringLiteral("ОтвРук/прочерк")), QStringLiteral(" - - - - - - - - - - - -"));
}

TEST(Values, FirstAdmissionList) {
    Fixture f;
    f.set(Field::Manager, QStringLiteral("Козлов"));
    f.set(Field::Admitter, QStringLiteral("Козлов"));
    f.set(Field::Producer, QStringLiteral("Павлов"));
    f.set(brigadeField(1), QStringLiteral("Белов"));
    f.set(brigadeField(3), QStringLiteral("Орлов"));
    const TemplateValues t = f.values();
    // The first three entries are the producer, then brigade members 1 and 3 with the gap closed;
    // entry 11 is empty.
    EXPECT_EQ(value(t, QStringLiteral("01ПервДОП")), QStringLiteral("Павлов"));
    EXPECT_EQ(value(t, QStringLiteral("02ПервДОП")), QStringLiteral("Белов"));
    EXPECT_EQ(value(t, QStringLiteral("03ПервДОП")), QStringLiteral("Орлов"));
    EXPECT_EQ(value(t, QStringLiteral("11ПервДОП")), QString());
}

TEST(Values, DatesTimesAndDaily) {
    Fixture f;
    f.permit.dtp1 = QDate(2025, 3, 7);
    f.set(Field::StartHour, QStringLiteral("8"));
    // An empty time separator still gives a hyphen, and a missing minute prints as 00, as 8-00
    // below shows.
    f.options.timeSeparator = QString();
    f.set(Field::EndMinute, QStringLiteral("30"));
    f.set(Field::Admitter, QStringLiteral("Павлов"));
    f.set(Field::Producer, QStringLiteral("Павлов"));
    f.set(Field::Observer, QStringLiteral("Титов"));
    TemplateValues t = f.values();
    EXPECT_EQ(value(t, QStringLiteral("ДатаНач")), QStringLiteral("07.03.25"));
    EXPECT_EQ(value(t, QStringLiteral("ВремяНач")), QStringLiteral("8-00"));
    EXPECT_EQ(value(t, QStringLiteral("ВремяОконч")), QString()) << "minutes without an hour";
    // The daily-admission templates stay empty until chbdaily is set.
    EXPECT_EQ(value(t, QStringLiteral("ЕжДопускающий")), QString());
    f.options.fourDigitYear = true;
    f.permit.chbdaily = true;
    t = f.values();
    EXPECT_EQ(value(t, QStringLiteral("ДатаНач")), QStringLiteral("07.03.2025"));
    EXPECT_EQ(value(t, QStringLiteral("ЕжДопускающий")), QStringLiteral("Павлов"));
    EXPECT_EQ(value(t, QStringLiteral("ЕжПроизвНабл")), QStringLiteral("Титов")) << "producer is the admitter";
}

TEST(Values, ATimeThatCannotBeIsNotPrinted) {
    const struct {
        const char* hour;
        const char* minute;
        const char* printed;
    } cases[] = {{"23", "59", "23-59"}, {"0", "", "0-00"}, {"24", "00", ""},
                 {"30", "", ""},        {"08", "60", ""}, {"123", "1", ""}};
    for (const auto& c : cases) {
        Fixture f;
        f.set(Field::StartHour, QString::fromLatin1(c.hour));
        f.set(Field::StartMinute, QString::fromLatin1(c.minute));
        EXPECT_EQ(value(f.values(), QStringLiteral("ВремяНач")), QString::fromLatin1(c.printed))
            << c.hour << ':' << c.minute;
    }
}

TEST(Values, PristinePermitLeavesPersonsDatesAndTimesBlank) {
    Fixture f;
    f.pristine = true;
    f.set(Field::Admitter, QStringLiteral("Павлов"));
    f.set(Field::StartHour, QStringLiteral("8"));
    const TemplateValues t = f.values();
    // In a pristine permit each of these person, date and time templates is empty even though the
    // admitter and start hour are set, while the plain Допускающий template below still gives the
    // name.
    for (const char* name : {"Допускающему", "ОтвРук-лю", "Производителю", "Наблюдающему",
                             "ОтвРук/прочерк", "ДатаНач", "ДатаОконч", "ВремяНач", "ВремяОконч"})
        EXPECT_EQ(value(t, QString::fromUtf8(name)), QString()) << name;
    EXPECT_EQ(value(t, QStringLiteral("Допускающий")), QStringLiteral("Павлов"));
}

TEST(Values, SubstitutionIsExactAndCut) {
    Fixture f;
    f.options.banner = QStringLiteral("  осторожно   ");
    f.set(Field::Number, QString(300, QChar(u'7')));
    const TemplateValues t = f.values();
    // A name matches only exactly: a trailing blank or a different letter case leaves the text
    // unchanged.
    EXPECT_EQ(t.substituteTemplates(QStringLiteral("ДатаНач ")), QStringLiteral("ДатаНач "));
    EXPECT_EQ(t.substituteTemplates(QStringLiteral("датанач")), QStringLiteral("датанач"));
    // The banner keeps its leading blanks and loses its trailing ones.
    EXPECT_EQ(t.substituteTemplates(kTitleTemplate), QStringLiteral("  осторожно"));
    // A 300-character number is cut to 255 characters.
    EXPECT_EQ(t.substituteTemplates(QStringLiteral("Номер")).size(), 255);
    // Speciality slot 10 exists as a template, while member slot 11 does not.
    EXPECT_TRUE(t.isTemplateName(QStringLiteral("10БригадаСп")));
    EXPECT_TRUE(t.isTemplateName(QStringLiteral("Допускающий/прочерк")));
    EXPECT_FALSE(t.isTemplateName(QStringLiteral("11ЧленБр")));
}

TEST(Values, EditorListAndHelp) {
    const QStringList& names = editorTemplateNames();
    // The editor offers 163 names; the speciality names stop before 08, and the list ends with
    // measures entry 23.
    EXPECT_EQ(names.size(), 163);
    EXPECT_EQ(names[26], QStringLiteral("01БригадаСп"));
    EXPECT_EQ(names[33], QStringLiteral("01ЧленБр"));
    EXPECT_EQ(names.last(), QStringLiteral("23МерыОгорЗ"));
    EXPECT_FALSE(names.contains(QStringLiteral("08БригадаСп")));
    // A name ending in /прочерк shares its base name's help, and a name without its own help text
    // returns itself.
    EXPECT_EQ(templateHelp(QStringLiteral("Допускающий/прочерк")),
              templateHelp(QStringLiteral("Допускающий")));
    EXPECT_EQ(templateHelp(QStringLiteral("05МерыОгорЗ")), QStringLiteral("05МерыОгорЗ"));
    EXPECT_EQ(templateHelp(QStringLiteral("03ЧленБрОР")),
              QStringLiteral("Если присутствует Ответственный руководитель, то Отдельный член бригады, иначе пусто."));
    EXPECT_EQ(templateHelp(QStringLiteral("ЕжДопускающий")),
              QStringLiteral("Если отмечено \"Заполнить таблицу ежедневного допуска\", то Допускающий, иначе пусто."))
        << "the longer stem is looked up before the stem it contains";
}
