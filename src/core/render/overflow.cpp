/*
 * Turns the cut records left by fitting into reports of text the blank cannot show, and names the
 * fields that text came from. familyOverflows counts the lines that run past a family, plus the
 * lines whose numbered element is not in `shown`. It then uses the fields' end offsets in
 * TextSources to find where the loss begins. templateSources attributes a single template's value
 * to fields, and addOverflow merges reports that share a name. amount and title produce the
 * user-facing wording.
 */
#include "core/render/overflow.h"

#include "core/base/twodigits.h"

#include <algorithm>

namespace zvq {
namespace {

// 1 строка, 2 строки, 5 строк.
QString counted(int n, const char* one, const char* few, const char* many) {
    const int tens = n % 100;
    const int units = n % 10;
    // Russian plural choice: 1 gives "1 строка", 22 gives "22 строки", and 11, 12 and 112 give
    // "строк", because the teens 11–14 take the many form.
    const char* word = units == 1 && tens != 11                            ? one
                       : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? few
                                                                             : many;
    return QString::number(n) + u' ' + QString::fromUtf8(word);
}

const char* const kFittedStems[] = {"БригадаСп", "МестСодерж", "ОтдУказ",  "ЕжМест",
                                    "МерыЭлУст", "МерыЧтоГде", "МерыОгорЗ"};
const char* const kMeasureStems[kMeasureColumns] = {"МерыЭлУст", "МерыЧтоГде", "МерыОгорЗ"};

// The fields whose parts of the text end after `from`: what was lost begins in them.
QList<Field> sourcesFrom(const TextSources& sources, qsizetype from) {
    QList<Field> fields;
    for (const auto& [field, end] : sources)
        if (end > from)
            fields << field;
    return fields;
}

} // namespace

QString Overflow::amount() const {
    // Lost lines take precedence; the character count is reported only when no whole line was
    // lost.
    return lostLines > 0 ? counted(lostLines, "строка", "строки", "строк")
                         : counted(lostCharacters, "символ", "символа", "символов");
}

QString Overflow::title() const {
    static const std::pair<const char*, const char*> kTitles[] = {
        {"БригадаСп", "Бригада"},
        {"МестСодерж", "Место и содержание работ"},
        {"ОтдУказ", "Отдельные указания"},
        {"ЕжМест", "Место работ в таблице ежедневного допуска"},
        {"МерыЭлУст", "Меры: наименование электроустановок"},
        {"МерыЧтоГде", "Меры: что отключено и где заземлено"},
        {"МерыОгорЗ", "Меры: что изолировано (ограждено)"},
    };
    for (const auto& [stem, title] : kTitles)
        if (name == QString::fromUtf8(stem))
            return QString::fromUtf8(title);
    // A template's name is the blank's business; the user knows the fields it shows.
    QStringList captions;
    // Captions are deduplicated in field order; with no fields, the template name itself is the
    // title.
    for (const Field f : fields)
        if (const QString& caption = fieldDef(f).label; !captions.contains(caption))
            captions << caption;
    return captions.isEmpty() ? name : captions.join(QStringLiteral(", "));
}

bool holdsText(QStringView text) {
    // A line of only blanks and hyphens, such as dash filling, holds no text.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c != u' ' && c != u'-'; });
}

bool isFittedFamilyLine(const QString& name) {
    // "01БригадаСп" qualifies, but "1БригадаСп" and names with other stems do not.
    if (name.size() < 3 || !name[0].isDigit() || !name[1].isDigit())
        return false;
    const QStringView stem = QStringView(name).mid(2);
    return std::any_of(std::begin(kFittedStems), std::end(kFittedStems),
                       [&](const char* s) { return stem == QString::fromUtf8(s); });
}

std::vector<Overflow> familyOverflows(const PermitValues& v, const QSet<QString>& shown, bool daily) {
    std::vector<Overflow> out;
    auto family = [&](const char* stem, const FamilyCut& cut, const TextSources& sources) {
        const QString name = QString::fromUtf8(stem);
        // Lines past the family start the count, and beyondFrom is where their text begins.
        int lost = cut.linesBeyond;
        qsizetype from = lost > 0 ? cut.beyondFrom : -1;
        for (int i = 0; i < kLineCount; ++i)
            if (cut.starts[i] >= 0 && !shown.contains(twoDigits(i + 1) + name)) {
                ++lost;
                from = from < 0 ? cut.starts[i] : std::min(from, cut.starts[i]);
            }
        if (lost > 0)
            out.push_back({name, lost, 0, sourcesFrom(sources, from)});
    };
    family("БригадаСп", v.brigadeCut, v.brigadeSources);
    family("МестСодерж", v.placeCut, v.placeSources);
    family("ОтдУказ", v.instructionCut, v.instructionSources);
    if (daily)
        family("ЕжМест", v.dailyCut, {{Field::DailyPlace, v.dailyPlaceText.size()}});

    for (int c = 0; c < kMeasureColumns; ++c) {
        const QString name = QString::fromUtf8(kMeasureStems[c]);
        // Rows beyond the 23 lines come first, then the shown lines whose elements are missing.
        std::vector<int> rows = v.measureCut.rowsBeyond[c];
        for (int i = 0; i < kMeasureLines; ++i)
            if (v.measureCut.rows[c][i] >= 0 && !shown.contains(twoDigits(i + 1) + name))
                rows.push_back(v.measureCut.rows[c][i]);
        if (rows.empty())
            continue;
        // The count is taken before duplicates are removed, so it counts lines, not rows. Rows {3,
        // 3, 5} give 3 lines and the fields of rows 4 and 6, since measureField is 1-based.
        Overflow o{name, int(rows.size()), 0, {}};
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (const int r : rows)
            o.fields << measureField(c + 1, r + 1);
        out.push_back(o);
    }
    return out;
}

QList<Field> templateSources(const QString& name, const QString& value, const Permit& p) {
    // The people a template may take its value from; of several, the one whose text the
    // value is.
    QList<Field> candidates;
    // An empty list remains for any name not matched here.
    if (name == kTitleTemplate)
        candidates = {Field::Banner};
    else if (name == u"Номер")
        candidates = {Field::Number};
    else if (name == u"Организация")
        candidates = {Field::Organisation};
    else if (name == u"Подразделение")
        candidates = {Field::Department};
    else if (name == u"РазрешВыдал")
        candidates = {Field::Permitter};
    else if (name == u"КатегорияРабот")
        candidates = {Field::Category};
    else if (name == u"Выдающий")
        candidates = {Field::Issuer, Field::Manager};
    else if (name.startsWith(u"ОтвРук-") || name.startsWith(u"ОтвРук/") || name == u"ОтвРук")
        candidates = {Field::Manager};
    else if (name.contains(u"Допускающ"))
        candidates = {Field::Admitter};
    else if (name.startsWith(u"Производител"))
        candidates = {Field::Producer};
    else if (name.startsWith(u"Наблюдающ"))
        candidates = {Field::Observer};
    else if (name.contains(u"ПроизвНабл"))
        candidates = {Field::Manager, Field::Producer, Field::Observer};
    else if (name.endsWith(u"ЧленБр") || name.endsWith(u"ЧленБрОР") || name.endsWith(u"ПервДОП")) {
        // The brigade members follow the three leaders, so a value shared by several people lists
        // every field that holds it.
        candidates = {Field::Manager, Field::Producer, Field::Observer};
        for (int k = 1; k <= kBrigadeSize; ++k)
            candidates << brigadeField(k);
    }
    // A single candidate is returned without comparing its text to the value.
    if (candidates.size() == 1)
        return candidates;
    QList<Field> fields;
    for (const Field f : candidates)
        if (p.text(f).trimmed() == value)
            fields << f;
    return fields;
}

void addOverflow(std::vector<Overflow>& list, Overflow overflow) {
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const Overflow& o) { return o.name == overflow.name; });
    if (same == list.end()) {
        list.push_back(std::move(overflow));
        return;
    }
    // Merging keeps the existing lost-line count, takes the larger character count and appends new
    // fields in order.
    same->lostCharacters = std::max(same->lostCharacters, overflow.lostCharacters);
    for (const Field f : overflow.fields)
        if (!same->fields.contains(f))
            same->fields << f;
}

} // namespace zvq
