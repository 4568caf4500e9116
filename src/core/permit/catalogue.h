#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace zvq {

inline constexpr int kPickerMaxLength = 255;
inline constexpr int kBrigadeSize = 10;
inline constexpr int kInstructionCount = 12;
inline constexpr int kMeasureColumns = 3;
inline constexpr int kMeasureRows = 23;

// The permit's fields in component order: the single place that names them. The permit
// file, the journal record, the template values and the input pages all address a field
// by its id; only data read from outside (file keys, widget object names) uses the names.
// The numbered families are reached through brigadeField() and the functions below it.
enum class Field : int {
    Banner, // "Надпись сверху": a setting shown among the fields, not part of a permit
    Organisation, // the rest of the "Лица" page in its order
    Department,
    Number,
    Issuer,    // "Выдающий"
    Manager,   // "Отв. руковод."
    Admitter,  // "Допускающий"
    Producer,  // "Производитель"
    Observer,  // "Наблюдающий"
    Permitter, // "Разреш. выдал"
    FirstBrigadeMember,
    FirstBrigadeSpeciality = FirstBrigadeMember + kBrigadeSize,
    Place = FirstBrigadeSpeciality + kBrigadeSize, // the "Работы" page
    What,
    StartDate,
    StartHour,
    StartMinute,
    EndDate,
    EndHour,
    EndMinute,
    Daily, // "Заполнить таблицу ежедневного допуска"
    DailyPlace,
    Category,
    FirstInstruction,
    FirstMeasure = FirstInstruction + kInstructionCount, // the "Меры" page, column by column
};
inline constexpr int kFieldCount = int(Field::FirstMeasure) + kMeasureColumns * kMeasureRows;

// Brigade member k (1..10) and the speciality in the same row.
constexpr Field brigadeField(int k) {
    Q_ASSERT(k >= 1 && k <= kBrigadeSize);
    return Field(int(Field::FirstBrigadeMember) + k - 1);
}
constexpr Field brigadeSpecialityField(int k) {
    Q_ASSERT(k >= 1 && k <= kBrigadeSize);
    return Field(int(Field::FirstBrigadeSpeciality) + k - 1);
}
// Separate instruction k (1..12).
constexpr Field instructionField(int k) {
    Q_ASSERT(k >= 1 && k <= kInstructionCount);
    return Field(int(Field::FirstInstruction) + k - 1);
}
// The cell of the safety-measures table in column 1..3, row 1..23.
constexpr Field measureField(int column, int row) {
    Q_ASSERT(column >= 1 && column <= kMeasureColumns && row >= 1 && row <= kMeasureRows);
    return Field(int(Field::FirstMeasure) + (column - 1) * kMeasureRows + row - 1);
}

enum class FieldKind {
    Picker, // a reference book's picker; text cut to 255 characters
    Edit,   // one-line edit box
    Time,   // editable combo box of hours or minutes, digits only
    Date,   // date picker
    Check,  // check box
};

// Where walking the fields with Enter stops in a picker: Shift+Enter stays in a Start
// field, Enter stays in a Stop field.
enum class FieldHint { None, Start, Stop };

struct FieldDef {
    Field id;
    QString name; // control name: the widget's object name
    FieldKind kind;
    int book;         // reference book 1..10 for pickers, else 0
    int page;         // 0 "Лица", 1 "Работы", 2 "Меры"
    int tabOrder;     // within its page; the six fields of the time panel share one place
    FieldHint hint;
    QString label;    // what the page shows beside it, or what it means
    QString fileKey;  // key in the permit file; empty when the file does not hold the field
    int journalSlot;  // the field of a journal record that holds it, or -1
};

// Every field in component order: fieldCatalogue()[int(f)].id == f.
const std::vector<FieldDef>& fieldCatalogue();
inline const FieldDef& fieldDef(Field f) {
    return fieldCatalogue()[std::size_t(f)];
}

// A time box value that can stand on the permit as it is: empty, or a number of at most
// `last` (23 for hours, 59 for minutes).
inline constexpr int kLastHour = 23;
inline constexpr int kLastMinute = 59;
bool isTimeValue(const QString& text, int last);
inline bool isHourValue(const QString& text) { return isTimeValue(text, kLastHour); }
inline bool isMinuteValue(const QString& text) { return isTimeValue(text, kLastMinute); }

// Items of the drop-down lists of the time boxes.
const QStringList& hourItems();
const QStringList& minuteItems();

} // namespace zvq
