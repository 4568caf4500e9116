/*
 * Checks one permit against the safety rules and returns its remarks. `voltageIn` finds voltage
 * figures in free text, and `readPerson` splits a typed person into a name and a group. `check`
 * takes the voltage class from the place, the daily place and the first measures column, then
 * checks who is named, each person's group, the brigade's make-up, persons holding two roles, the
 * permit's length and, given `PermitNumbers`, a number already used. `rules_` supplies every
 * limit. `fieldsRead` lists the fields `check` reads, so a journal review fills only those.
 */
#include "core/safety/safetycheck.h"

#include "core/permit/permitfile.h"

#include <QDateTime>
#include <QStringBuilder>

#include <array>

namespace zvq {
namespace {

// After kilovolts are scaled, only a figure strictly above this gives Above1000; exactly 1000 V
// stays UpTo1000.
constexpr double kLimitVolts = 1000;

bool isKilo(QChar c) { return c == u'к' || c == u'К' || c == u'k' || c == u'K'; }
bool isVolt(QChar c) { return c == u'в' || c == u'В' || c == u'v' || c == u'V'; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar::Nbsp; }
// A number glued to a letter or to another number ("Т2", "ПС110", the "4" of "0.4") starts
// no voltage of its own.
bool joins(QChar c) { return c.isLetterOrNumber() || c == u'.' || c == u','; }

// "гр." or "группа" at the start of a word: where the group's numeral begins, or -1.
qsizetype groupNumeralAt(QStringView text, qsizetype at) {
    // A "г" inside a word, as in "Игорь", starts no group label.
    if (at > 0 && text[at - 1].isLetter())
        return -1;
    const QStringView rest = text.sliced(at);
    if (rest.startsWith(u"группа", Qt::CaseInsensitive)) {
        const qsizetype end = at + 6;
        // "группа" must end the word, so "группами" is no label; a blank or a digit may follow it.
        return end == text.size() || !text[end].isLetter() ? end : -1;
    }
    if (rest.startsWith(u"гр.", Qt::CaseInsensitive))
        return at + 3;
    return -1;
}

std::optional<int> numeralAt(QStringView text, qsizetype at) {
    // Blanks after the label are skipped, and letters and digits are taken together, so the whole
    // numeral word reaches `parseGroupNumeral`.
    while (at < text.size() && isBlank(text[at]))
        ++at;
    qsizetype end = at;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    return parseGroupNumeral(text.sliced(at, end - at));
}

// The name that tells one person in two fields: without blanks and case, and without the
// punctuation that ends it before the group.
QString personKey(QStringView name) {
    // Blanks are dropped and case is folded, so "Иванов И.И." and "иванов и. и." give one key.
    // Trailing ",", ";", "-", "–" and ":" go too, so a name typed with a dash before its group
    // still matches the bare name.
    QString key(name.size(), Qt::Uninitialized);
    QChar* out = key.data();
    qsizetype n = 0;
    for (QChar c : name)
        if (!c.isSpace())
            out[n++] = c.toCaseFolded();
    while (n > 0 && (out[n - 1] == u',' || out[n - 1] == u';' || out[n - 1] == u'-' || out[n - 1] == u'–' ||
                     out[n - 1] == u':'))
        --n;
    key.truncate(n);
    return key;
}

QString calendarDays(qint64 n) {
    // 1, 21 and 101 take "день"; 2–4 and 22–24 take "дня"; 11–14 and the rest take "дней". For 12,
    // tens is 12 and ones is 2, so the middle case is refused and "дней" is used.
    const qint64 tens = n % 100, ones = n % 10;
    if (ones == 1 && tens != 11)
        return QStringLiteral("%1 календарный день").arg(n);
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("%1 календарных дня").arg(n);
    return QStringLiteral("%1 календарных дней").arg(n);
}

// The start or end of the work: the date, with the time when its hour is given.
struct Moment {
    QDate date;
    std::optional<QTime> time;
    QString text() const {
        return formatPermitDate(date) + (time ? time->toString(QStringLiteral(" hh:mm")) : QString());
    }
};

Moment momentOf(QDate date, const QString& hour, const QString& minute) {
    Moment m{date, std::nullopt};
    // A time is kept only when the hour is not blank and both parts pass their checks; otherwise
    // the moment is a date alone.
    if (!hour.trimmed().isEmpty() && isHourValue(hour) && isMinuteValue(minute))
        m.time = QTime(hour.trimmed().toInt(), minute.trimmed().toInt());
    return m;
}

// One person the permit names: in which role and field, and as what.
struct Person {
    SafetyRole role;
    Field field;
    QString text; // as typed, without blanks at either end
    std::optional<int> group;
    QString key;
};

} // namespace

// Returns Above1000 at the first figure above the limit. Otherwise it returns UpTo1000 if any
// figure carried a volt unit, and Unknown if none did.
VoltageClass voltageIn(QStringView text) {
    VoltageClass found = VoltageClass::Unknown;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!text[i].isDigit())
            continue;
        // A run of digits that follows a letter, a digit, a dot or a comma is read but not
        // counted, so "ПС110 кВ" gives nothing.
        const bool free = i == 0 || !joins(text[i - 1]);
        qsizetype j = i;
        double value = 0;
        while (j < n && text[j].isDigit())
            value = value * 10 + text[j++].digitValue();
        // A dot or comma followed by a digit starts a fraction: "0,4 кВ" reads 0.4 and then counts
        // as 400 V.
        if (j + 1 < n && (text[j] == u'.' || text[j] == u',') && text[j + 1].isDigit()) {
            double scale = 0.1;
            for (++j; j < n && text[j].isDigit(); ++j, scale /= 10)
                value += scale * text[j].digitValue();
        }
        // Scanning resumes after the whole number, so the digits inside it never start another
        // figure.
        i = j - 1;
        if (!free)
            continue;
        qsizetype k = j;
        while (k < n && isBlank(text[k]))
            ++k;
        const bool kilo = k < n && isKilo(text[k]);
        if (kilo)
            ++k;
        // The unit must be "в" or "v", optionally after "к" or "k", and it must end the word, so
        // "10 кВт" and "220 вольт" count nothing.
        if (k >= n || !isVolt(text[k]) || (k + 1 < n && text[k + 1].isLetterOrNumber()))
            continue;
        if ((kilo ? value * 1000 : value) > kLimitVolts)
            return VoltageClass::Above1000;
        found = VoltageClass::UpTo1000;
    }
    return found;
}

PersonText readPerson(QStringView text) {
    // The first "г" or "Г" that begins a label followed by a numeral ends the name. In "Петров гр.
    // III" the name is "Петров". Without such a label the whole trimmed text is the name, with no
    // group.
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != u'г' && text[at] != u'Г')
            continue;
        const qsizetype numeral = groupNumeralAt(text, at);
        if (numeral < 0)
            continue;
        if (const std::optional<int> group = numeralAt(text, numeral))
            return {text.first(at).trimmed(), group};
    }
    return {text.trimmed(), std::nullopt};
}

const std::vector<Field>& SafetyCheck::fieldsRead() {
    // Built once. The journal review sets only these fields for each record, so every field that
    // `check` reads must be listed here.
    static const std::vector<Field> fields = [] {
        std::vector<Field> f = {Field::Organisation, Field::Department, Field::Number,  Field::Issuer,
                                Field::Manager,      Field::Admitter,   Field::Producer, Field::Observer};
        for (int k = 1; k <= kBrigadeSize; ++k)
            f.push_back(brigadeField(k));
        f.insert(f.end(), {Field::Place, Field::StartDate, Field::StartHour, Field::StartMinute, Field::EndDate,
                           Field::EndHour, Field::EndMinute, Field::DailyPlace});
        // Only column 1 of the measures is listed, the same column `check` looks at.
        for (int r = 1; r <= kMeasureRows; ++r)
            f.push_back(measureField(1, r));
        return f;
    }();
    return fields;
}

std::vector<SafetyRemark> SafetyCheck::check(const Permit& permit, const PermitNumbers* numbers,
                                             qsizetype self) const {
    std::vector<SafetyRemark> remarks;
    const auto remark = [&](Field field, SafetyRule rule, const QString& text) {
        remarks.push_back({field, rule, text});
    };
    const auto filled = [&](Field f) { return !QStringView(permit.text(f)).trimmed().isEmpty(); };

    // The voltage class: from the place of work, the daily place and the installations of
    // the measures; without any, the stricter class.
    VoltageClass voltage = VoltageClass::Unknown;
    const auto look = [&](Field f) {
        // Once Above1000 is found, later fields cannot lower it; otherwise a later field's known
        // class replaces an earlier one.
        if (voltage != VoltageClass::Above1000) {
            const VoltageClass v = voltageIn(permit.text(f));
            if (v != VoltageClass::Unknown)
                voltage = v;
        }
    };
    look(Field::Place);
    look(Field::DailyPlace);
    for (int r = 1; r <= kMeasureRows; ++r)
        look(measureField(1, r));
    const bool above = voltage != VoltageClass::UpTo1000;
    const QString installations =
        above ? QStringLiteral("выше 1000 В") : QStringLiteral("до 1000 В");
    if (voltage == VoltageClass::Unknown)
        remark(Field::Place, SafetyRule::NoVoltage,
               QStringLiteral("Напряжение не указано ни в месте работ, ни в мерах безопасности: наряд "
                              "проверен как для электроустановок выше 1000 В"));

    // Who must be named.
    const auto unnamed = [&](SafetyRole role, Field f, const QString& why) {
        if (!filled(f))
            remark(f, SafetyRule::Unnamed, roleTitle(role) % u" не указан: " % why);
    };
    unnamed(SafetyRole::Issuer, Field::Issuer, QStringLiteral("наряд выдаёт работник, которому это право дано"));
    // A manager is required only above 1000 V, where Unknown also counts.
    if (above)
        unnamed(SafetyRole::Manager, Field::Manager,
                QStringLiteral("в электроустановках выше 1000 В ответственный руководитель назначается"));
    unnamed(SafetyRole::Admitter, Field::Admitter, QStringLiteral("бригаду на рабочее место допускает он"));
    unnamed(SafetyRole::Producer, Field::Producer, QStringLiteral("работой бригады руководит он"));

    // Everyone named, with the group each role needs.
    std::vector<Person> persons;
    // Five single roles plus every brigade slot.
    persons.reserve(5 + kBrigadeSize);
    const auto add = [&](SafetyRole role, Field f) {
        const QString text = permit.text(f).trimmed();
        if (text.isEmpty())
            return;
        const PersonText read = readPerson(text);
        // The key comes from the name before the group, so one person typed with and without a
        // group gives one key.
        persons.push_back({role, f, text, read.group, personKey(read.name)});
    };
    add(SafetyRole::Issuer, Field::Issuer);
    add(SafetyRole::Manager, Field::Manager);
    add(SafetyRole::Admitter, Field::Admitter);
    add(SafetyRole::Producer, Field::Producer);
    add(SafetyRole::Observer, Field::Observer);
    for (int k = 1; k <= kBrigadeSize; ++k)
        add(SafetyRole::BrigadeMember, brigadeField(k));
    // A missing group and a group below the least are separate rules; a group at or above the
    // least draws nothing.
    for (const Person& p : persons) {
        const int least = rules_.leastGroup(p.role, above);
        // Built by concatenation: a journal's review writes hundreds of thousands of these.
        if (!p.group)
            remark(p.field, SafetyRule::NoGroup,
                   roleTitle(p.role) % u' ' % p.text % u": не указана группа по электробезопасности (нужна не ниже " %
                       groupNumeral(least) % u')');
        else if (*p.group < least)
            remark(p.field, SafetyRule::LowGroup,
                   roleTitle(p.role) % u' ' % p.text % u": для работ в электроустановках " % installations %
                       u" нужна группа не ниже " % groupNumeral(least));
    }

    // The brigade: the producer and the members besides. A member who is the producer
    // again is no member besides.
    const Person* producer = nullptr;
    // Only `Field::Producer` is added with this role, so there is at most one producer.
    for (const Person& p : persons)
        if (p.role == SafetyRole::Producer)
            producer = &p;
    // An empty optional compares below any number, so a producer or member with no group counts in
    // neither group tally, though a member still counts in `members`.
    int members = 0, groupTwo = 0, groupThreeUp = producer && producer->group >= 3 ? 1 : 0;
    const Person* firstGroupTwo = nullptr;
    for (const Person& p : persons) {
        // An empty key never matches, so a member with no name before the group is always counted.
        if (p.role != SafetyRole::BrigadeMember || (producer && !p.key.isEmpty() && p.key == producer->key))
            continue;
        ++members;
        if (p.group == 2) {
            ++groupTwo;
            if (!firstGroupTwo)
                firstGroupTwo = &p;
        } else if (p.group >= 3) {
            ++groupThreeUp;
        }
    }
    if (members < rules_.leastBrigadeMembers)
        remark(brigadeField(1), SafetyRule::SmallBrigade,
               QStringLiteral("Членов бригады кроме производителя: %1, а нужно не меньше %2")
                   .arg(members)
                   .arg(rules_.leastBrigadeMembers));
    // Here `groupTwo` exceeds a count of at least zero, so `firstGroupTwo` is set. With a producer
    // of group III and members II, II and III, the counts are 2 and 2 and draw no remark; a third
    // group-II member makes it 3 to 2.
    if (groupTwo > groupThreeUp)
        remark(firstGroupTwo->field, SafetyRule::GroupTwoShare,
               QStringLiteral("Членов бригады с группой II: %1, а с группой III и выше (с производителем): %2; "
                              "с группой II может быть не больше, чем с III и выше")
                   .arg(groupTwo)
                   .arg(groupThreeUp));
    if (groupTwo > rules_.mostGroupTwoMembers)
        remark(firstGroupTwo->field, SafetyRule::GroupTwoCount,
               QStringLiteral("Членов бригады с группой II: %1, а можно не больше %2")
                   .arg(groupTwo)
                   .arg(rules_.mostGroupTwoMembers));

    // One person in two roles; the same member twice in the brigade is no second role.
    for (std::size_t j = 1; j < persons.size(); ++j)
        for (std::size_t i = 0; i < j; ++i) {
            const Person& a = persons[i];
            const Person& b = persons[j];
            // Each pair is tested once, and the remark goes on the later field. Two slots of the
            // same role never count, and pairs that `allowsTogether` accepts are let pass.
            if (b.key.isEmpty() || a.key != b.key || a.role == b.role || rules_.allowsTogether(a.role, b.role))
                continue;
            remark(b.field, SafetyRule::RolesTogether,
                   roleTitle(a.role) % u" и " % roleTitle(b.role) % u" — одно лицо (" % b.text %
                       u"): такое совмещение не допускается");
        }

    // How long the permit runs.
    const Moment start = momentOf(permit.dtp1, permit.text(Field::StartHour), permit.text(Field::StartMinute));
    const Moment end = momentOf(permit.dtp2, permit.text(Field::EndHour), permit.text(Field::EndMinute));
    const bool timed = start.time && end.time;
    // Times are compared only when both are given and the dates are equal. The length counts both
    // ends: from the 1st to the 3rd is 3 days, and it is checked only when the end is not before
    // the start.
    if (end.date < start.date || (timed && end.date == start.date && *end.time < *start.time))
        remark(Field::EndDate, SafetyRule::EndBeforeStart,
               QStringLiteral("Окончание работ (%1) раньше их начала (%2)").arg(end.text(), start.text()));
    else if (const qint64 days = start.date.daysTo(end.date) + 1; days > rules_.mostDays)
        remark(Field::EndDate, SafetyRule::TooLong,
               QStringLiteral("Наряд выдан на %1 (с %2 по %3), а можно не больше чем на %4")
                   .arg(calendarDays(days), formatPermitDate(start.date), formatPermitDate(end.date),
                        calendarDays(rules_.mostDays)));

    // The number given already.
    if (numbers && filled(Field::Number))
        if (const std::optional<PermitNumbers::Entry> e =
                numbers->earlier(permit.text(Field::Organisation), permit.text(Field::Department),
                                 permit.text(Field::Number), permit.dtp1.year(), self))
            remark(Field::Number, SafetyRule::RepeatedNumber,
                   QStringLiteral("Наряд № %1 этой организации и подразделения уже есть в журнале за %2 год: "
                                  "запись от %3")
                       .arg(permit.text(Field::Number).trimmed())
                       .arg(permit.dtp1.year())
                       .arg(formatPermitDate(e->start)));
    // Remarks come in the order of the steps above: voltage, unnamed roles, groups, brigade, roles
    // together, dates and then the number.
    return remarks;
}

} // namespace zvq
