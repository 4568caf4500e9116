/*
 * Turns each safety rule into the short Russian title that the review's summary shows. Each title
 * is one fixed phrase.
 */
#include "core/safety/safetyremark.h"

namespace zvq {

// The switch has no default label, so a compiler that warns on unhandled enumerators will flag a
// new SafetyRule that has no title here.
QString ruleTitle(SafetyRule rule) {
    switch (rule) {
    case SafetyRule::NoVoltage:
        return QStringLiteral("напряжение не указано");
    case SafetyRule::NoGroup:
        return QStringLiteral("группа не указана");
    case SafetyRule::LowGroup:
        return QStringLiteral("группа ниже нужной");
    case SafetyRule::SmallBrigade:
        return QStringLiteral("мало членов бригады");
    case SafetyRule::GroupTwoShare:
        return QStringLiteral("с группой II больше, чем с III и выше");
    case SafetyRule::GroupTwoCount:
        return QStringLiteral("слишком много членов бригады с группой II");
    case SafetyRule::RolesTogether:
        return QStringLiteral("недопустимое совмещение");
    case SafetyRule::EndBeforeStart:
        return QStringLiteral("окончание раньше начала");
    case SafetyRule::TooLong:
        return QStringLiteral("срок наряда слишком долгий");
    case SafetyRule::Unnamed:
        return QStringLiteral("лицо не указано");
    case SafetyRule::RepeatedNumber:
        break;
    }
    // Reached from RepeatedNumber, which breaks out of the switch, and from any value that no case
    // matches.
    return QStringLiteral("номер уже есть в журнале");
}

} // namespace zvq
