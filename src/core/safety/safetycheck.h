#pragma once

#include "core/permit/permit.h"
#include "core/safety/permitnumbers.h"
#include "core/safety/safetyremark.h"
#include "core/safety/safetyrules.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace zvq {

enum class VoltageClass { Unknown, UpTo1000, Above1000 };

// The voltages a text names ("110 кВ", "0,4 кВ", "0.4 КВ", "380 В", in any case): above
// 1000 V when one of them is, up to 1000 V when all of them are, Unknown without any.
VoltageClass voltageIn(QStringView text);

// A person as the staff book writes one: "Кузнецова Т.В. гр. IV". The group follows "гр."
// or "группа" as a Roman numeral I..V or a digit 1..5; `name` is what stands before it,
// which tells the same person in two fields.
struct PersonText {
    QStringView name;
    std::optional<int> group;
};
PersonText readPerson(QStringView text);

// Checks a permit against the safety rules: who is named, with which groups for the
// voltage of the installation, how the brigade is made up, who holds two roles, how long
// the permit runs and whether its number was given already. A remark per fault found,
// in the order of the rules; none for a permit as the rules ask.
class SafetyCheck {
public:
    explicit SafetyCheck(SafetyRules rules = SafetyRules()) : rules_(rules) {}

    const SafetyRules& rules() const { return rules_; }
    // The fields check() reads; the others may be left empty.
    static const std::vector<Field>& fieldsRead();

    // `numbers`: the journal's numbers, when the repeated number is to be looked for; `self`:
    // the record of that journal the permit is, or -1 for a permit not in it.
    std::vector<SafetyRemark> check(const Permit& permit, const PermitNumbers* numbers = nullptr,
                                    qsizetype self = -1) const;

private:
    SafetyRules rules_;
};

} // namespace zvq
