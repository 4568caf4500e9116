#pragma once

#include "core/permit/catalogue.h"

#include <QString>

namespace zvq {

// The rules a remark can be about; the journal's review counts remarks by them.
enum class SafetyRule {
    NoVoltage,      // no voltage found: checked as above 1000 V
    NoGroup,        // a person without an electrical safety group
    LowGroup,       // a group below the least the role needs
    SmallBrigade,   // too few brigade members besides the producer
    GroupTwoShare,  // more members with group II than with group III or higher
    GroupTwoCount,  // more members with group II than the rules allow
    RolesTogether,  // one person in two roles the rules keep apart
    EndBeforeStart, // the permit ends before it starts
    TooLong,        // the permit runs longer than the rules allow
    Unnamed,        // a person the permit must name is missing
    RepeatedNumber, // the number is in the journal already
};
inline constexpr int kSafetyRuleCount = int(SafetyRule::RepeatedNumber) + 1;

// The rule in a few words, as the review's summary names it.
QString ruleTitle(SafetyRule rule);

// One remark of the check: the field it is about, the rule, and the remark in plain Russian.
struct SafetyRemark {
    Field field;
    SafetyRule rule;
    QString text;
    bool operator==(const SafetyRemark&) const = default;
};

} // namespace zvq
