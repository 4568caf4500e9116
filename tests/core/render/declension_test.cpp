/*
 * Tests putting names into the Russian dative case. declineDative works on a permit value, a
 * surname with initials or a position. It declines only the leading surname or phrase and keeps
 * the rest character for character. Its second argument returns the value untouched. The padeg
 * functions decline full names, inferring gender from the given name or patronymic, and single
 * surnames of a known gender. A parameterised test measures dativeSurname over two fixture lists
 * and requires at least 98 percent right for men and for women separately.
 */
#include "core/render/declension.h"
#include "core/render/padeg.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace zvq;
using padeg::Gender;

namespace {

// QString::toStdString gives UTF-8, so failures print readable Cyrillic and the results compare
// directly with the UTF-8 char literals.
std::string u8(const QString& s) {
    return s.toStdString();
}

} // namespace

TEST(DeclineDative, PersonValues) {
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {"Иванов И.И.", "Иванову И.И."},
        {"Петрова А.С.", "Петровой А.С."}, // -а: asked as a woman's name
        {"Петров", "Петрову "},            // a bare surname comes back with a blank
        {"Иванов  И.И.", "Иванову  И.И."}, // the rest is kept exactly, blanks included
        {"Толстой Л.Н.", "Толстому Л.Н."},
        {"Толстая С.А.", "Толстой С.А."},
        {"Глинка М.И.", "Глинке М.И."},
        {"Черных В.А.", "Черных В.А."},
        {"Гоголь Н.В.", "Гоголю Н.В."}, // without -а a man is assumed
        {"Римский-Корсаков Н.А.", "Римскому-Корсакову Н.А."},
        {"ИВАНОВ И.И.", "ИВАНОВУ И.И."},
        {"Кравец П.П. мастер", "Кравцу П.П. мастер"},
        {"Smith J.", "Smith J."},
        {"И.И. Иванов", "И.И. Иванов"}, // initials first: nothing to decline
        {"не назначается", "не назначается"},
        {"оперативный персонал", "оперативному персоналу"},
        {"Оперативный персонал", "Оперативному персоналу"}, // read as a position
        {"оперативный персонал РЭС", "оперативному персоналу РЭС"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(declineDative(QString::fromUtf8(c.value), false)), c.expected) << c.value;
}

TEST(DeclineDative, OptionLeavesEveryValueAsEntered) {
    // With the option on, even values that would be declined come back byte for byte.
    for (const char* v : {"Иванов И.И.", "Петрова", "оперативный персонал", "не назначается"})
        EXPECT_EQ(u8(declineDative(QString::fromUtf8(v), true)), v);
}

TEST(DeclineDative, UntrimmedValueDoesNotBreak) {
    // Callers trim; a leading blank leaves no surname, so the value comes back as it is.
    EXPECT_EQ(u8(declineDative(QStringLiteral(" Иванов"), false)), " Иванов");
}

TEST(Padeg, FullNamesInTheDative) {
    struct Case {
        const char* full;
        const char* expected;
    } cases[] = {
        {"Иванов Иван Иванович", "Иванову Ивану Ивановичу"},
        {"Петрова Марья Ивановна", "Петровой Марье Ивановне"},
        {"Гоголь Анна Петровна", "Гоголь Анне Петровне"}, // a woman's consonant surname
        {"Гоголь Николай Васильевич", "Гоголю Николаю Васильевичу"},
        {"Кравец Ольга Сергеевна", "Кравец Ольге Сергеевне"},
        {"Толстой Лев Николаевич", "Толстому Льву Николаевичу"},
        {"Петров Пётр Петрович", "Петрову Петру Петровичу"}, // the ё goes with the stress
        {"ПЕТРОВ ПЁТР ПЕТРОВИЧ", "ПЕТРОВУ ПЕТРУ ПЕТРОВИЧУ"},
        {"Берия Лаврентий Павлович", "Берии Лаврентию Павловичу"},
        {"Шевченко Тарас Григорьевич", "Шевченко Тарасу Григорьевичу"},
        {"Соловьёв Илья Петрович", "Соловьёву Илье Петровичу"},
        {"Петросян Мария Игоревна", "Петросян Марии Игоревне"},
        {"Смирнова Любовь Орловна", "Смирновой Любови Орловне"},
        {"Мамедов Рашид Гасан оглы", "Мамедову Рашиду Гасан оглы"},
        {"Алиева Лейла Гасан кызы", "Алиевой Лейле Гасан кызы"},
        {"Никитин Никита", "Никитину Никите"}, // no patronymic: the given name tells
        {"Гоголь Анна", "Гоголь Анне"},
        {"Дюма Александр", "Дюма Александру"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> out = padeg::dativeFullName(QString::fromUtf8(c.full));
        ASSERT_TRUE(out) << c.full;
        EXPECT_EQ(u8(*out), c.expected) << c.full;
    }
    // An empty name and one with a leading blank give no result at all, rather than an unchanged
    // copy.
    EXPECT_FALSE(padeg::dativeFullName(u""));
    EXPECT_FALSE(padeg::dativeFullName(u" Иван Иванович"));
}

TEST(Padeg, HardEndings) {
    struct Case {
        const char* nom;
        Gender gender;
        const char* dat;
    } cases[] = {
        {"Заяц", Gender::Male, "Зайцу"},
        {"Соловей", Gender::Male, "Соловью"},
        {"Швец", Gender::Male, "Швецу"},
        {"Стрелец", Gender::Male, "Стрельцу"},
        {"Коломиец", Gender::Male, "Коломийцу"},
        {"Сверчок", Gender::Male, "Сверчку"},
        {"Королёк", Gender::Male, "Корольку"},
        {"Королек", Gender::Male, "Корольку"},
        {"Чеснок", Gender::Male, "Чесноку"},
        {"Блок", Gender::Male, "Блоку"},
        {"Орёл", Gender::Male, "Орлу"},
        {"Гайдай", Gender::Male, "Гайдаю"},
        {"Цой", Gender::Male, "Цою"},
        {"Трубецкой", Gender::Male, "Трубецкому"},
        {"Синий", Gender::Male, "Синему"},
        {"Рыжий", Gender::Male, "Рыжему"},
        {"Синяя", Gender::Female, "Синей"},
        {"Рыжая", Gender::Female, "Рыжей"},
        {"Дитрих", Gender::Male, "Дитриху"},
        {"Гамсахурдиа", Gender::Male, "Гамсахурдиа"},
        {"Окуджава", Gender::Male, "Окуджаве"},
        {"Щербина", Gender::Female, "Щербине"},
        {"Бонч-Бруевич", Gender::Male, "Бонч-Бруевичу"},
        {"Римская-Корсакова", Gender::Female, "Римской-Корсаковой"},
        {"Кара-Мурза", Gender::Male, "Кара-Мурзе"},
        {"КРАВЕЦ", Gender::Male, "КРАВЦУ"},
        {"Иванов-", Gender::Male, "Иванову-"},
        {"-", Gender::Male, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(padeg::dativeSurname(QString::fromUtf8(c.nom), c.gender)), c.dat) << c.nom;
}

// Accuracy over real surnames of every ending class, men's and women's forms. The
// development list is what the rules were tuned on; the held-out list was written
// separately and only measured, so it shows how the rules do on names they have not seen.
class SurnameList : public ::testing::TestWithParam<const char*> {};

// Each fixture line is "gender surname dative" separated by single blanks, with ж marking a woman;
// blank lines and lines starting with # are skipped.
TEST_P(SurnameList, AtLeast98PercentRight) {
    QFile file(QStringLiteral(ZVQ_FIXTURES "/") + QString::fromUtf8(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam();
    // Indexed by the woman flag: 0 holds men, 1 holds women.
    int total[2] = {}, right[2] = {};
    QStringList misses;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.trimmed().split(u' ');
        // A line with a different field count stops the test, so a malformed fixture cannot pass
        // quietly.
        ASSERT_EQ(f.size(), 3) << u8(line);
        const bool woman = f[0] == u"ж";
        const QString got = padeg::dativeSurname(f[1], woman ? Gender::Female : Gender::Male);
        ++total[woman];
        if (got == f[2])
            ++right[woman];
        else
            misses << QStringLiteral("%1 %2 → %3 (нужно %4)").arg(f[0], f[1], got, f[2]);
    }
    for (int g : {0, 1}) {
        // Both genders must be present, else the share would divide by zero.
        ASSERT_GT(total[g], 0);
        const double share = 100.0 * right[g] / total[g];
        EXPECT_GE(share, 98.0) << (g ? "women: " : "men: ") << u8(misses.join(u"; "));
        // The share is stored as a test property, so each run's accuracy shows in the test report
        // even when it passes.
        RecordProperty(g ? "women_percent" : "men_percent", std::to_string(share));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SurnameList,
                         ::testing::Values("surnames-dev.txt", "surnames-heldout.txt"));
