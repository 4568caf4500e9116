/*
 * Builds, once, the catalogue of every permit field in component order, with its control name,
 * kind, reference book, page, tab place, Enter-walk hint, label, file key and journal slot. The
 * order of the add calls gives each field its id, so it must match the Field enum. The journal
 * order then fills in the slots. The file also checks time-box values and supplies the hour and
 * minute items.
 */
#include "core/permit/catalogue.h"

#include "core/base/twodigits.h"

namespace zvq {
namespace {

// The journal record keeps only the first 15 rows of the first two measure columns.
constexpr int kJournalMeasureRows = 15;

// The fields a journal record holds, in the order of its fields 0..104.
std::vector<Field> journalOrder() {
    // Slots 0..8 hold the people; Banner is absent, so its slot stays -1.
    std::vector<Field> o = {Field::Organisation, Field::Department, Field::Number,
                            Field::Issuer,       Field::Manager,    Field::Admitter,
                            Field::Producer,     Field::Observer,   Field::Permitter};
    for (int k = 1; k <= kBrigadeSize; ++k)
        o.push_back(brigadeField(k));
    for (int k = 1; k <= kBrigadeSize; ++k)
        o.push_back(brigadeSpecialityField(k));
    // Brigade members take slots 9..18 and specialities 19..28, so these ten work fields land at
    // 29..38.
    o.insert(o.end(),
             {Field::Place, Field::What, Field::StartDate, Field::StartHour, Field::StartMinute,
              Field::EndDate, Field::EndHour, Field::EndMinute, Field::Daily, Field::DailyPlace});
    // Instructions 1..11 take slots 39..49; the twelfth is held back until after the measures.
    for (int k = 1; k < kInstructionCount; ++k)
        o.push_back(instructionField(k));
    // The first 15 rows of columns 1 and 2 take slots 50..79; rows 16..23 of those columns keep
    // slot -1.
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= kJournalMeasureRows; ++r)
            o.push_back(measureField(c, r));
    // Instruction 12 takes slot 80, Category 81, and the 23 cells of column 3 take 82..104, giving
    // 105 slots in all.
    o.push_back(instructionField(kInstructionCount));
    o.push_back(Field::Category);
    for (int r = 1; r <= kMeasureRows; ++r)
        o.push_back(measureField(3, r));
    return o;
}

std::vector<FieldDef> build() {
    std::vector<FieldDef> f;
    f.reserve(kFieldCount);
    // Fields are added in component order, so each one's id is its place.
    auto add = [&](const QString& name, FieldKind kind, int book, int page, int tab, FieldHint hint,
                   const QString& label, const QString& fileKey) {
        // The id is the current size, so a call out of enum order would silently misnumber every
        // later field; journalSlot starts at -1.
        f.push_back({Field(f.size()), name, kind, book, page, tab, hint, label, fileKey, -1});
    };
    auto stored = [&](const QString& name, FieldKind kind, int book, int page, int tab,
                      FieldHint hint, const QString& label) {
        // A stored field uses its control name as its file key.
        add(name, kind, book, page, tab, hint, label, name);
    };
    using K = FieldKind;
    using H = FieldHint;

    // "Лица"
    add(QStringLiteral("cbmain01"), K::Edit, 0, 0, 0, H::None,
        QStringLiteral("Надпись сверху (сохраняется для всех нарядов)"), QString());
    // Banner has an empty file key, so permit files do not hold it and Permit::setText ignores it.
    stored(QStringLiteral("cbmain03"), K::Picker, 1, 0, 1, H::Start, QStringLiteral("Организация"));
    stored(QStringLiteral("cbmain04"), K::Picker, 1, 0, 2, H::None,
           QStringLiteral("Подразделение"));
    add(QStringLiteral("cbmain02"), K::Edit, 0, 0, 3, H::None, QStringLiteral("Номер наряда"),
        QStringLiteral("num"));
    const char* persons[] = {"Выдающий",      "Отв. руковод.", "Допускающий",
                             "Производитель", "Наблюдающий",   "Разреш. выдал"};
    // The person pickers become cbmain05..cbmain10, all from book 2, at tab places 4..9.
    for (int k = 0; k < 6; ++k)
        stored(QStringLiteral("cbmain") + twoDigits(k + 5), K::Picker, 2, 0, 4 + k, H::None,
               QString::fromUtf8(persons[k]));
    for (int k = 1; k <= kBrigadeSize; ++k)
        stored(QStringLiteral("cbbrig") + twoDigits(k), K::Picker, 2, 0, 9 + k, H::None,
               QStringLiteral("Бригада %1").arg(k));
    // The specialities come from book 3 at tab places 20..29; only the last one is a Stop.
    for (int k = 1; k <= kBrigadeSize; ++k)
        stored(QStringLiteral("cbbrigs1") + twoDigits(k), K::Picker, 3, 0, 19 + k,
               k == kBrigadeSize ? H::Stop : H::None, QStringLiteral("Специальность %1").arg(k));

    // "Работы"
    stored(QStringLiteral("cbplace"), K::Picker, 4, 1, 0, H::Start,
           QStringLiteral("Поручается - место работ"));
    stored(QStringLiteral("cbwhat"), K::Picker, 5, 1, 1, H::None,
           QStringLiteral("Поручается - содержание работ"));
    // The six time-panel fields share tab place 2.
    stored(QStringLiteral("dtp1"), K::Date, 0, 1, 2, H::None, QStringLiteral("Работу начать:"));
    stored(QStringLiteral("cbh1"), K::Time, 0, 1, 2, H::None, QStringLiteral("Час начала"));
    stored(QStringLiteral("cbm1"), K::Time, 0, 1, 2, H::None, QStringLiteral("Минуты начала"));
    stored(QStringLiteral("dtp2"), K::Date, 0, 1, 2, H::None, QStringLiteral("Закончить:"));
    stored(QStringLiteral("cbh2"), K::Time, 0, 1, 2, H::None, QStringLiteral("Час окончания"));
    stored(QStringLiteral("cbm2"), K::Time, 0, 1, 2, H::None, QStringLiteral("Минуты окончания"));
    stored(QStringLiteral("chbdaily"), K::Check, 0, 1, 3, H::None,
           QStringLiteral("Заполнить таблицу ежедневного допуска"));
    stored(QStringLiteral("cbdplace"), K::Picker, 4, 1, 4, H::None,
           QStringLiteral("Место работ в таблице ежедневного допуска"));
    stored(QStringLiteral("cbcat"), K::Picker, 9, 1, 5, H::None, QStringLiteral("Категория работ"));
    // Instructions sit at tab places 6..17 after the category's 5; the twelfth is the page's Stop.
    for (int k = 1; k <= kInstructionCount; ++k)
        stored(QStringLiteral("cbou") + twoDigits(k), K::Picker, 6, 1, 5 + k,
               k == kInstructionCount ? H::Stop : H::None,
               QStringLiteral("Отдельные указания %1").arg(k));

    // "Меры": column by column
    const int books[kMeasureColumns] = {7, 8, 10};
    const char* columns[kMeasureColumns] = {"Где нужны меры безопасности",
                                            "Что должно быть отключено и где заземлено",
                                            "Что должно быть изолировано (ограждено)"};
    // Cells are named by two-digit column and row with tab places running on through the columns:
    // column 2, row 3 is cbmer0203 at place 25, from book 8.
    for (int c = 1; c <= kMeasureColumns; ++c)
        for (int r = 1; r <= kMeasureRows; ++r)
            stored(QStringLiteral("cbmer") + twoDigits(c) + twoDigits(r), K::Picker, books[c - 1],
                   2, (c - 1) * kMeasureRows + r - 1, c == 1 && r == 1 ? H::Start : H::None,
                   QString::fromUtf8(columns[c - 1]) + QStringLiteral(", строка %1").arg(r));
    // The assertion checks only the count, not that each id matches its enum value.
    Q_ASSERT(f.size() == std::size_t(kFieldCount));

    const std::vector<Field> journal = journalOrder();
    for (std::size_t slot = 0; slot < journal.size(); ++slot)
        f[std::size_t(journal[slot])].journalSlot = int(slot);
    return f;
}

} // namespace

// The static is built on the first call only; C++ guarantees that initialisation runs once even
// with concurrent callers.
const std::vector<FieldDef>& fieldCatalogue() {
    static const std::vector<FieldDef> all = build();
    return all;
}

bool isTimeValue(const QString& text, int last) {
    const QString t = text.trimmed();
    // An empty box, or one holding only spaces, counts as valid.
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int v = t.toInt(&ok);
    // At most two characters: "07" passes as 7, while "007" fails though its value is 7.
    return ok && t.size() <= 2 && v >= 0 && v <= last;
}

const QStringList& hourItems() {
    static const QStringList items = [] {
        QStringList l;
        // Eighteen items, "06" through "23".
        for (int h = 6; h <= 23; ++h)
            l << twoDigits(h);
        return l;
    }();
    return items;
}

const QStringList& minuteItems() {
    // A fixed list for the drop-down; isMinuteValue still accepts any value up to 59 typed outside
    // it.
    static const QStringList items = {"00", "15", "20", "25", "30", "35", "40", "45", "50", "55"};
    return items;
}

} // namespace zvq
