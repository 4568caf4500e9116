#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace zvq {

// The persons a permit makes answerable for the safety of the work, as the rules name them.
enum class SafetyRole { Issuer, Manager, Admitter, Producer, Observer, BrigadeMember };
inline constexpr int kSafetyRoleCount = 6;

// "Выдающий", "Отв. руковод.", "Допускающий", "Производитель", "Наблюдающий", "Член бригады":
// the words of the permit's page, which the rules file uses as well.
QString roleTitle(SafetyRole role);

// The electrical safety group as the rules write it: "I" .. "V".
QString groupNumeral(int group);
// A group written as a Roman numeral I..V (in any case) or a digit 1..5.
std::optional<int> parseGroupNumeral(QStringView word);

// The rules a permit is checked against: the least group of each role above 1000 V and up
// to 1000 V, how a brigade may be made up, which roles one person may hold at once and how
// long a permit may run. The defaults are those of the rules for work in electrical
// installations; an organisation with stricter instructions edits the file in its working
// folder, which every workstation reads.
class SafetyRules {
public:
    SafetyRules();

    int leastGroup(SafetyRole role, bool above1000) const;
    void setLeastGroup(SafetyRole role, bool above1000, int group);
    // Whether one person may hold both roles; a role with itself is no pair.
    bool allowsTogether(SafetyRole a, SafetyRole b) const;
    void setAllowedTogether(SafetyRole a, SafetyRole b, bool allowed);

    int leastBrigadeMembers = 1; // besides the producer
    int mostGroupTwoMembers = 3;
    int mostDays = 15; // calendar days, the day of the start included

    bool operator==(const SafetyRules&) const = default;

    // The file: cp1251 profile text, commented for the person who edits it.
    QByteArray toBytes() const;

private:
    std::array<std::array<int, 2>, kSafetyRoleCount> least_{}; // [role][above1000]
    std::array<std::array<bool, kSafetyRoleCount>, kSafetyRoleCount> together_{};
};

// The rules file of a working folder.
inline const QString kSafetyRulesFileName = QStringLiteral("SafetyRules.ini");

struct SafetyRulesRead {
    SafetyRules rules;
    // Empty when the rules were read; otherwise what is wrong, and the rules are the
    // defaults: a damaged file never half applies.
    QString problem;
};

// Reads rules from any bytes. A line the file does not have keeps its default; a value that
// cannot be read, a key or section name the rules do not know, or a file without any
// rule gives the defaults and the problem.
SafetyRulesRead parseSafetyRules(QByteArrayView bytes);
// Reads the rules file; a missing file gives the defaults without a problem.
SafetyRulesRead readSafetyRules(const QString& path);
// Writes the default rules file into the working folder when there is none; an existing
// file is never touched.
void extractrules(const QString& datapath);

} // namespace zvq
