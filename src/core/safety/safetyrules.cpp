/*
 * Reads and writes the profile text of the safety rules file. It also holds the role titles and
 * group numerals that the file and the check share. One table of settings drives both directions.
 * Each entry carries a section, a key, a writer and a reader, so toBytes and parseSafetyRules
 * always agree on names and order. Parsing is all or nothing. A bad value, an unknown section or
 * key, or a file without any rule returns the default rules together with a problem text.
 * readSafetyRules adds the file-level failures and wraps every problem in one message.
 */
#include "core/safety/safetyrules.h"

#include "core/base/cp1251.h"
#include "core/base/profile.h"
#include "core/base/savefile.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <functional>
#include <optional>
#include <vector>

namespace zvq {
namespace {

// Nobody writes a rules file this large by hand; anything larger is not one.
constexpr qint64 kMaxRulesBytes = 1024 * 1024;

// This order fixes the order of the group lines in the file. It also decides which way round each
// pair key is written, since a pair is only formed with the earlier role first.
constexpr SafetyRole kRoles[kSafetyRoleCount] = {SafetyRole::Issuer,   SafetyRole::Manager,
                                                 SafetyRole::Admitter, SafetyRole::Producer,
                                                 SafetyRole::Observer, SafetyRole::BrigadeMember};

// These strings are both what the file shows and what parsing looks for. Renaming one makes
// existing files fail with an unknown key or section.
const QString kGroupsSection = QStringLiteral("Группы");
const QString kBrigadeSection = QStringLiteral("Бригада");
const QString kTogetherSection = QStringLiteral("Совмещение");
const QString kTermSection = QStringLiteral("Срок");
const QString kLeastMembersKey = QStringLiteral("Членов кроме производителя не меньше");
const QString kGroupTwoKey = QStringLiteral("С группой II не больше");
const QString kDaysKey = QStringLiteral("Календарных дней не больше");
// A pair value is compared after trimming and lowercasing, so "Да" and " нет " are accepted.
// Anything else is rejected.
const QString kYes = QStringLiteral("да");
const QString kNo = QStringLiteral("нет");

// Example: Producer above 1000 V gives the key "Производитель выше 1000 В".
QString groupKey(SafetyRole role, bool above1000) {
    return roleTitle(role) + (above1000 ? QStringLiteral(" выше 1000 В") : QStringLiteral(" до 1000 В"));
}

// Example: Issuer and Manager give "Выдающий и Отв. руковод.". The reversed text is no key, so a
// file that uses it is rejected as unknown.
QString pairKey(SafetyRole a, SafetyRole b) { return roleTitle(a) + QStringLiteral(" и ") + roleTitle(b); }

// Every setting of the file, in the order it writes them: its section, its key, how its
// value is written and how it is read back into the rules (false: not a value it takes).
struct Setting {
    QString section;
    QString key;
    std::function<QString(const SafetyRules&)> write;
    std::function<bool(SafetyRules&, const QString&)> read;
};

// Example: " 10 " gives 10 for the range 0..10. An input of "11", "-1" or "x" gives nullopt, and
// the caller reports that as a bad value.
std::optional<int> parseCount(const QString& text, int least, int most) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < least || v > most)
        return std::nullopt;
    return v;
}

// Built once on first use. The table holds 12 group lines (each role, above 1000 V before up to
// 1000 V), then 2 brigade counts, then the 15 role pairs, then the day limit, for 30 settings.
// Each section's settings sit together, which lets toBytes write each section header once.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = [] {
        std::vector<Setting> s;
        for (SafetyRole role : kRoles)
            for (bool above : {true, false})
                s.push_back({kGroupsSection, groupKey(role, above),
                             [=](const SafetyRules& r) { return groupNumeral(r.leastGroup(role, above)); },
                             [=](SafetyRules& r, const QString& v) {
                                 // Accepts "iv", "IV" or "4" with surrounding spaces. Any other
                                 // value makes the read fail, and the rules stay as they were.
                                 const std::optional<int> g = parseGroupNumeral(QStringView(v).trimmed());
                                 if (g)
                                     r.setLeastGroup(role, above, *g);
                                 return g.has_value();
                             }});
        // The pointer to member lets one helper read and write any of the three int fields.
        // Capturing s by reference is fine, because the helper only runs while the table is being
        // built.
        const auto count = [&](const QString& section, const QString& key, int SafetyRules::*member,
                               int least, int most) {
            s.push_back({section, key, [=](const SafetyRules& r) { return QString::number(r.*member); },
                         [=](SafetyRules& r, const QString& v) {
                             const std::optional<int> n = parseCount(v, least, most);
                             if (n)
                                 r.*member = *n;
                             return n.has_value();
                         }});
        };
        count(kBrigadeSection, kLeastMembersKey, &SafetyRules::leastBrigadeMembers, 0, 10);
        count(kBrigadeSection, kGroupTwoKey, &SafetyRules::mostGroupTwoMembers, 0, 10);
        // With b always after a, the 6 roles give 15 unordered pairs. A role is never paired with
        // itself.
        for (int a = 0; a < kSafetyRoleCount; ++a)
            for (int b = a + 1; b < kSafetyRoleCount; ++b) {
                const SafetyRole ra = kRoles[a], rb = kRoles[b];
                s.push_back({kTogetherSection, pairKey(ra, rb),
                             [=](const SafetyRules& r) { return r.allowsTogether(ra, rb) ? kYes : kNo; },
                             [=](SafetyRules& r, const QString& v) {
                                 const QString t = v.trimmed().toLower();
                                 if (t != kYes && t != kNo)
                                     return false;
                                 r.setAllowedTogether(ra, rb, t == kYes);
                                 return true;
                             }});
            }
        count(kTermSection, kDaysKey, &SafetyRules::mostDays, 1, 366);
        return s;
    }();
    return all;
}

// What the file says above each section, for the person who edits it.
QString sectionNote(const QString& section) {
    // Any section other than the first three gets the Term note. The table holds only these four
    // sections.
    if (section == kGroupsSection)
        return QStringLiteral("; Наименьшая группа по электробезопасности (I, II, III, IV, V или 1-5)\n"
                              "; для работ в электроустановках выше 1000 В и до 1000 В.\n");
    if (section == kBrigadeSection)
        return QStringLiteral("; Сколько членов бригады должно быть кроме производителя работ, и сколько\n"
                              "; из них может иметь группу II (и не больше, чем членов с группой III и выше).\n");
    if (section == kTogetherSection)
        return QStringLiteral("; Может ли одно лицо совмещать две роли: да или нет.\n");
    return QStringLiteral("; На сколько календарных дней выдаётся наряд, считая день начала работ.\n");
}

// The section names a text holds, in the form "[name]" at the start of a line.
QStringList sectionsOf(const QString& text) {
    // Example: the line " [ Срок ] ; x" gives "Срок". A line that starts with '[' but has no ']'
    // names no section.
    QStringList names;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.contains(u']'))
            names << line.sliced(1, line.indexOf(u']') - 1).trimmed().toString();
    }
    return names;
}

} // namespace

// BrigadeMember, and any value no case matches, reaches the last return.
QString roleTitle(SafetyRole role) {
    switch (role) {
    case SafetyRole::Issuer:
        return QStringLiteral("Выдающий");
    case SafetyRole::Manager:
        return QStringLiteral("Отв. руковод.");
    case SafetyRole::Admitter:
        return QStringLiteral("Допускающий");
    case SafetyRole::Producer:
        return QStringLiteral("Производитель");
    case SafetyRole::Observer:
        return QStringLiteral("Наблюдающий");
    case SafetyRole::BrigadeMember:
        break;
    }
    return QStringLiteral("Член бригады");
}

const QStringList kNumerals = {"I", "II", "III", "IV", "V"};

// Example: 4 gives "IV". A group outside 1..5 is written as its decimal number.
QString groupNumeral(int group) { return group >= 1 && group <= 5 ? kNumerals[group - 1] : QString::number(group); }

std::optional<int> parseGroupNumeral(QStringView word) {
    // Example: "iii" and "3" both give 3. Inputs such as "33", "0" or "VI" give nullopt.
    for (int g = 1; g <= 5; ++g)
        if (word.compare(kNumerals[g - 1], Qt::CaseInsensitive) == 0 || (word.size() == 1 && word[0] == QChar(u'0' + g)))
            return g;
    return std::nullopt;
}

SafetyRules::SafetyRules() {
    // Stored as {upTo, above}, so index 0 means up to 1000 V and index 1 means above, matching the
    // bool index that leastGroup uses. Example: Admitter becomes {3, 4}, and leastGroup(Admitter,
    // true) gives 4.
    const auto least = [&](SafetyRole role, int above, int upTo) {
        least_[int(role)] = {upTo, above};
    };
    least(SafetyRole::Issuer, 5, 4);
    least(SafetyRole::Manager, 5, 4);
    least(SafetyRole::Admitter, 4, 3);
    least(SafetyRole::Producer, 4, 3);
    least(SafetyRole::Observer, 3, 3);
    least(SafetyRole::BrigadeMember, 2, 2);
    // Only these two pairs are allowed by default. Every other pair stays false, because together_
    // is value-initialised.
    setAllowedTogether(SafetyRole::Issuer, SafetyRole::Manager, true);
    setAllowedTogether(SafetyRole::Manager, SafetyRole::Producer, true);
}

int SafetyRules::leastGroup(SafetyRole role, bool above1000) const { return least_[int(role)][above1000]; }

void SafetyRules::setLeastGroup(SafetyRole role, bool above1000, int group) {
    least_[int(role)][above1000] = group;
}

// A role paired with itself gives false whatever the table holds.
bool SafetyRules::allowsTogether(SafetyRole a, SafetyRole b) const { return a != b && together_[int(a)][int(b)]; }

void SafetyRules::setAllowedTogether(SafetyRole a, SafetyRole b, bool allowed) {
    // Both cells are set, so the order of the arguments never matters, even though the file only
    // names each pair one way round.
    together_[int(a)][int(b)] = allowed;
    together_[int(b)][int(a)] = allowed;
}

// Writes the header comment, then each setting as "key=value" under its section. Each section gets
// a blank line and its note first. Example: the default Admitter line is "Допускающий выше 1000
// В=IV".
QByteArray SafetyRules::toBytes() const {
    QString text = QStringLiteral(
        "; Правила, по которым Зольвеко QZ проверяет наряд-допуск перед печатью и в журнале.\n"
        "; Файл общий для всех рабочих мест этой рабочей папки; программа читает его при запуске.\n"
        "; Строка, которой нет, берёт значение по умолчанию. Если файл не читается (неверное\n"
        "; значение, незнакомая строка), наряды проверяются по правилам по умолчанию,\n"
        "; и программа говорит об этом.\n");
    QString section;
    for (const Setting& s : settings()) {
        if (s.section != section) {
            section = s.section;
            text += u'\n' + sectionNote(section) + u'[' + section + QStringLiteral("]\n");
        }
        text += s.key + u'=' + s.write(*this) + u'\n';
    }
    // Line endings become CRLF before the text is encoded as cp1251.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return cp1251::encode(text);
}

// Starts from the defaults, so a setting the file lacks keeps its default value.
SafetyRulesRead parseSafetyRules(QByteArrayView bytes) {
    ProfileFile ini;
    ini.setBytes(bytes);
    SafetyRules rules;
    QSet<QString> known;
    bool any = false;
    for (const Setting& s : settings()) {
        // Each known entry is stored as the case-folded section and key joined by a newline, so
        // the later lookups ignore case.
        known.insert(s.section.toCaseFolded() + u'\n' + s.key.toCaseFolded());
        if (!ini.contains(s.section, s.key))
            continue;
        any = true;
        const QString value = ini.readString(s.section, s.key);
        // The first value that cannot be read stops parsing. The defaults are returned, and values
        // read before it are dropped.
        if (!s.read(rules, value))
            return {SafetyRules(), QStringLiteral("в разделе [%1] строка «%2=%3»: такого значения нет")
                                       .arg(s.section, s.key, value)};
    }
    // Sections come from the raw text, not from the settings. Every section the file has must be
    // known, and so must every key under it. By this point the set of known keys is complete,
    // because the loop above ran to its end.
    const QStringList sections = sectionsOf(cp1251::decode(bytes));
    for (const QString& section : sections) {
        const bool knownSection = std::any_of(settings().begin(), settings().end(), [&](const Setting& s) {
            return s.section.compare(section, Qt::CaseInsensitive) == 0;
        });
        if (!knownSection)
            return {SafetyRules(), QStringLiteral("незнакомый раздел [%1]").arg(section)};
        for (const QString& key : ini.keys(section))
            if (!known.contains(section.toCaseFolded() + u'\n' + key.toCaseFolded()))
                return {SafetyRules(), QStringLiteral("в разделе [%1] незнакомая строка «%2»").arg(section, key)};
    }
    // A file that holds only comments or empty known sections applies nothing, so it is reported.
    if (!any)
        return {SafetyRules(), QStringLiteral("в нём нет ни одного правила")};
    return {rules, {}};
}

SafetyRulesRead readSafetyRules(const QString& path) {
    // A missing file gives default rules with an empty problem, which callers treat as success.
    if (!QFileInfo::exists(path))
        return {};
    // Reads at most 1 MiB. A longer file comes back truncated and is refused rather than parsed in
    // part.
    const FileBytes file = readFileBounded(path, kMaxRulesBytes);
    SafetyRulesRead read;
    if (!file.ok)
        read.problem = QStringLiteral("он не читается");
    else if (file.truncated)
        read.problem = QStringLiteral("он больше 1 МБ");
    else
        read = parseSafetyRules(file.data);
    // Whatever failed, the rules are reset to the defaults, and the message names the path and the
    // cause.
    if (!read.problem.isEmpty()) {
        read.rules = SafetyRules();
        read.problem = QStringLiteral("Файл правил проверки %1 не применён: %2. Наряды проверяются по "
                                      "правилам по умолчанию.")
                           .arg(path, read.problem);
    }
    return read;
}

void extractrules(const QString& datapath) {
    // The file name is appended directly, so datapath must already end with a separator.
    const QString path = datapath + kSafetyRulesFileName;
    if (!QFileInfo::exists(path))
        saveFileAtomically(path, SafetyRules().toBytes());
}

} // namespace zvq
