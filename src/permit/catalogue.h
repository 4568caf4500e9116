#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace zvq {

// The permit's fields: the single place that names them. The permit file, the journal
// record, the template values and the input pages all address fields by these names.
enum class FieldKind {
    Picker,  // tmycombo over a reference book; text cut to 255 characters
    Edit,    // one-line edit box
    Time,    // editable combo box of hours or minutes, digits only
    Date,    // date picker
    Check,   // check box
};

enum class FieldHint { None, Start, Stop }; // where Enter / Shift+Enter stop in a picker

struct FieldDef {
    QString name;     // control name, also the file key unless fileKey says otherwise
    FieldKind kind;
    int book;         // reference book 1..10 for pickers (the picker's Tag), else 0
    int page;         // 0 "Лица", 1 "Работы", 2 "Меры"
    int tabOrder;     // within its page (the six time-panel fields share one slot)
    FieldHint hint;
    QString label;    // what the page shows beside it, or what it means
    QString fileKey;  // key in the permit file; empty when the field is not stored there
};

// Every field in component order.
const std::vector<FieldDef>& fieldCatalogue();

// Index in the catalogue, or -1.
int fieldIndex(QStringView name);

inline constexpr int kPickerMaxLength = 255;
inline constexpr int kBrigadeSize = 10;
inline constexpr int kInstructionCount = 12;
inline constexpr int kMeasureRows = 23;

// Items of the drop-down lists of the time boxes.
const QStringList& hourItems();
const QStringList& minuteItems();

} // namespace zvq
