/*
 * Turns a permit and the fill options into the text of every template name a blank can hold.
 * gatherValues joins the brigade, place and instruction fields into long texts, recording where
 * each source field's part ends, and packs filled brigade names first. TemplateValues then builds
 * the name-to-value table from single fields and those gathered values, with dative forms,
 * fall-backs between people and numbered line families. Exact-name lookups go through an index
 * over the list in insertion order. templateHelp and editorTemplateNames give the blank editor
 * descriptions and the full list of names.
 */
#include "core/render/values.h"

#include "core/base/twodigits.h"
#include "core/render/declension.h"

namespace zvq {
namespace {

const QString kDashPairs12 = QStringLiteral(" - - - - - - - - - - - -");
const QString kNotAssigned = QStringLiteral("не назначается");

// Drops only trailing spaces, unlike trimmed(): leading spaces and other whitespace stay, so "
// Title  " becomes "  Title".
QString trimmedRight(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ')
        --e;
    return s.left(e);
}

QString field(const Permit& p, Field f) {
    // Every field read through here is trimmed at both ends, so a field of spaces counts as empty.
    return p.text(f).trimmed();
}

QString formatDate(QDate d, bool fourDigitYear) {
    return d.toString(fourDigitYear ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yy"));
}

// Gives an empty string for an empty hour or for an hour or minute that fails isTimeValue;
// otherwise it joins hour and minute with sep as typed.
QString formatTime(const Permit& p, Field hour, Field minutes, const QString& sep) {
    const QString h = p.text(hour);
    const QString m = p.text(minutes);
    // A time that cannot be ("30", "75") is left for the hand rather than signed as printed.
    if (h.trimmed().isEmpty() || !isTimeValue(h, kLastHour) || !isTimeValue(m, kLastMinute))
        return {};
    // A missing minute is written as "00": hour "9", empty minute and sep "-" give "9-00".
    return h + sep + (m.trimmed().isEmpty() ? QStringLiteral("00") : m);
}

// One kHelp entry: a name stem and the editor's help text for names containing it.
struct Help {
    const char* stem;
    const char* text;
};

// The lookup order: the first stem contained in a name gives its help.
constexpr Help kHelp[] = {
    {"ОтвРукПроизвНаблВД", "Два варианта: 1. Есть Выдающий, тогда: Ответственный руководитель, если отсутствует, то Производитель, если отсутствует, то Наблюдающий. 2. Нет Выдающего, тогда: Производитель, если отсутствует, то Наблюдающий."},
    {"ОтвРукПроизвНабл", "Ответственный руководитель. Если он отсутствует, то Производитель. Если Производитель отсутствует, то Наблюдающий."},
    {"ОтвРук/прочерк", "Ответственный руководитель. Если отсутствует, то \"---\"."},
    {"ОтвРук-лю", "Ответственный руководитель в родительном падеже. Если отсутствует, то \"не назначается\"."},
    {"ОтвРук", "Ответственный руководитель. Если отсутствует, то пусто."},
    {"НадписьСверху", "Надпись сверху. Если отсутствует, то пусто."},
    {"Организация", "Организация. Если отсутствует, то пусто."},
    {"Подразделение", "Подразделение. Если отсутствует, то пусто."},
    {"Номер", "Номер наряда. Если отсутствует, то пусто."},
    {"Выдающий", "Выдающий. Если отсутствует, то Ответственный руководитель."},
    {"Допускающему", "Допускающий в родительном падеже. Если отсутствует, то \"оперативному персоналу\"."},
    {"ЕжДопускающий", "Если отмечено \"Заполнить таблицу ежедневного допуска\", то Допускающий, иначе пусто."},
    {"Допускающий", "Допускающий. Если отсутствует, то пусто."},
    {"ПроизводительОР", "Если присутствует Ответственный руководитель, то Производитель, иначе пусто."},
    {"Производитель", "Производитель. Если отсутствует, то пусто."},
    {"Производителю", "Производитель в родительном падеже. Если отсутствует, то \"не назначается\"."},
    {"Наблюдающий", "Наблюдающий. Если отсутствует, то пусто."},
    {"Наблюдающему", "Наблюдающий в родительном падеже. Если отсутствует, то \"---\"."},
    {"ЕжПроизвНабл", "Если отмечено \"Заполнить таблицу ежедневного допуска\", то Производитель. Если Производитель отсутствует, то Наблюдающий."},
    {"ПроизвНабл", "Производитель. Если отсутствует, то Наблюдающий."},
    {"РазрешВыдал", "Разрешение выдал. Если отсутствует, то пусто."},
    {"КатегорияРабот", "КатегорияРабот. Если отсутствует, то пусто."},
    {"ДатаНач", "Дата начала работ в формате ДД.ММ.ГГ. Если в настройках указано \"В дате год 4 цифры\", то ДД.ММ.ГГГГ."},
    {"ВремяНач", "Время начала работ в формате ЧЧ-ММ."},
    {"ДатаОконч", "Дата окончания работ в формате ДД.ММ.ГГ. Если в настройках указано \"В дате год 4 цифры\", то ДД.ММ.ГГГГ."},
    {"ВремяОконч", "Время окончания работ в формате ЧЧ-ММ."},
    {"БригадаСп", "Члены бригады со специальностями, объединенные в одну строку."},
    {"ЧленБрОР", "Если присутствует Ответственный руководитель, то Отдельный член бригады, иначе пусто."},
    {"ЧленБр", "Отдельный член бригады."},
    {"ПервДОП", "Специальный шаблон, только для таблицы инструктажа первичного допуска."},
    {"МестСодерж", "Место работ и содержание работ в одну строку."},
    {"ЕжМест", "Если отмечено \"Заполнить таблицу ежедневного допуска\", то место работ и содержание работ в одну строку, иначе пусто."},
    {"ОтдУказ", "Отдельные указания в одну строку, через разделитель, указанный в настройках."},
    {"МерыЭлУст", "Левая часть таблицы мер безопасности - наименования электроустановок."},
    {"МерыЧтоГде", "Правая часть таблицы мер безопасности - что отключить и где заземлить."},
};

} // namespace

// A typed single space is used as is; anything else gets a space appended, so "," gives ", " and
// an empty entry gives " ".
QString listSeparator(const QString& typed) {
    return typed == QStringLiteral(" ") ? typed : typed + u' ';
}

// Blank or whitespace-only input falls back to "-"; anything else is kept untrimmed.
QString timeSeparator(const QString& typed) {
    return typed.trimmed().isEmpty() ? QStringLiteral("-") : typed;
}

PermitValues gatherValues(const Permit& p, const FillOptions& s) {
    PermitValues v;
    const QString memberSep = listSeparator(s.specialitySeparator);
    const QString brigadeSep = listSeparator(s.brigadeSeparator);
    // Each named member is appended after brigadeSep, and its speciality follows after memberSep.
    // Each source entry stores the field and the text length where its part ends. With separators
    // "," and ":", member A with speciality "fitter" and member B without one give "A: fitter, B"
    // and the ends 1, 9 and 12.
    for (int i = 0; i < kBrigadeSize; ++i) {
        const QString name = field(p, brigadeField(i + 1));
        const QString speciality = field(p, brigadeSpecialityField(i + 1));
        v.brigadeNames[i] = name;
        // A member without a name is skipped whole, speciality included. Its empty name stays in
        // brigadeNames until the packing below.
        if (name.isEmpty())
            continue;
        if (!v.brigadeText.isEmpty())
            v.brigadeText += brigadeSep;
        v.brigadeText += name;
        v.brigadeSources.emplace_back(brigadeField(i + 1), v.brigadeText.size());
        if (!speciality.isEmpty()) {
            v.brigadeText += memberSep + speciality;
            v.brigadeSources.emplace_back(brigadeSpecialityField(i + 1), v.brigadeText.size());
        }
    }

    // Filled names first, in their order.
    int to = 0;
    // Stable packing: each filled name swaps into the next free slot, so filled names keep their
    // order and empty ones come last. "", A, "", B becomes A, B, "", "".
    for (int i = 0; i < kBrigadeSize; ++i)
        if (!v.brigadeNames[i].isEmpty())
            std::swap(v.brigadeNames[to++], v.brigadeNames[i]);

    v.dailyPlaceText = field(p, Field::DailyPlace);
    v.placeText = field(p, Field::Place);
    // The place source is recorded even for an empty place, ending at 0.
    v.placeSources.emplace_back(Field::Place, v.placeText.size());
    const QString what = field(p, Field::What);
    // What is joined with " - " only when a place is filled. A What without a place is left out of
    // placeText entirely.
    if (!v.placeText.isEmpty() && !what.isEmpty()) {
        v.placeText += QStringLiteral(" - ") + what;
        v.placeSources.emplace_back(Field::What, v.placeText.size());
    }

    const QString instructionSep = listSeparator(s.instructionSeparator);
    // Instructions are numbered from 1. Empty ones are skipped, so the text never starts with a
    // separator or repeats one.
    for (int i = 1; i <= kInstructionCount; ++i) {
        const QString instruction = field(p, instructionField(i));
        if (instruction.isEmpty())
            continue;
        if (!v.instructionsText.isEmpty())
            v.instructionsText += instructionSep;
        v.instructionsText += instruction;
        v.instructionSources.emplace_back(instructionField(i), v.instructionsText.size());
    }

    // Cells are stored column by column, with the permit's fields numbered from 1 in both
    // directions.
    for (int c = 0; c < kMeasureColumns; ++c)
        for (int r = 0; r < kMeasureRows; ++r)
            v.measureCells[c][r] = field(p, measureField(c + 1, r + 1));
    return v;
}

TemplateValues::TemplateValues(const Permit& p, const FillOptions& s, const PermitValues& v,
                               bool pristine) {
    const QString title = trimmedRight(s.banner);
    const QString manager = field(p, Field::Manager);
    const QString admitter = field(p, Field::Admitter);
    const QString producer = field(p, Field::Producer);
    const QString observer = field(p, Field::Observer);
    // With no issuer typed, the manager stands as issuer.
    const QString issuer = field(p, Field::Issuer).isEmpty() ? manager : field(p, Field::Issuer);
    const bool daily = p.chbdaily;
    // In a pristine render every dative template is empty. An absent person gives the stated
    // placeholder; anyone else goes through declineDative, which also gets the noDeclension
    // setting.
    auto dative = [&](const QString& person, const QString& ifEmpty) {
        if (pristine)
            return QString();
        return person.isEmpty() ? ifEmpty : declineDative(person, s.noDeclension);
    };
    // The observer takes the producer's place when there is no producer or the producer is also
    // the admitter.
    const QString producerOrObserver =
        producer.isEmpty() || producer == admitter ? observer : producer;

    add(kTitleTemplate, title);
    // The number goes in as typed, without trimming, unlike the other fields.
    add(QStringLiteral("Номер"), p.text(Field::Number));
    add(QStringLiteral("Организация"), field(p, Field::Organisation));
    add(QStringLiteral("Подразделение"), field(p, Field::Department));
    add(QStringLiteral("ОтвРук-лю"), dative(manager, kNotAssigned));
    add(QStringLiteral("Допускающему"), dative(admitter, QStringLiteral("оперативному персоналу")));
    add(QStringLiteral("Производителю"), dative(producer, kNotAssigned));
    add(QStringLiteral("Наблюдающему"), dative(observer, kDashPairs12));
    add(QStringLiteral("Выдающий"), issuer);
    add(QStringLiteral("ОтвРук"), manager);
    add(QStringLiteral("Допускающий"), admitter);
    add(QStringLiteral("Производитель"), producer);
    add(QStringLiteral("Наблюдающий"), observer);
    add(QStringLiteral("ПроизвНабл"), producer.isEmpty() ? observer : producer);
    add(QStringLiteral("ОтвРукПроизвНабл"),
        !manager.isEmpty() ? manager : !producer.isEmpty() ? producer : observer);
    // Passes over a manager or producer who is also the issuer. Because the issuer falls back to
    // the manager, with no issuer typed the manager always matches and is passed over: manager A,
    // no issuer and producer B give B.
    add(QStringLiteral("ОтвРукПроизвНаблВД"),
        !manager.isEmpty() && manager != issuer     ? manager
        : !producer.isEmpty() && producer != issuer ? producer
                                                    : observer);
    add(QStringLiteral("РазрешВыдал"), field(p, Field::Permitter));
    // The producer appears here only when a manager is set.
    add(QStringLiteral("ПроизводительОР"), manager.isEmpty() ? QString() : producer);
    // An absent manager becomes the dash placeholder, except in a pristine render, where the value
    // is empty.
    add(QStringLiteral("ОтвРук/прочерк"),
        pristine ? QString() : manager.isEmpty() ? kDashPairs12 : manager);
    add(QStringLiteral("Допускающий/прочерк"), admitter);
    // Dates and times stay empty in a pristine render.
    add(QStringLiteral("ДатаНач"), pristine ? QString() : formatDate(p.dtp1, s.fourDigitYear));
    add(QStringLiteral("ДатаОконч"), pristine ? QString() : formatDate(p.dtp2, s.fourDigitYear));
    const QString sep = timeSeparator(s.timeSeparator);
    add(QStringLiteral("ВремяНач"),
        pristine ? QString() : formatTime(p, Field::StartHour, Field::StartMinute, sep));
    add(QStringLiteral("ВремяОконч"),
        pristine ? QString() : formatTime(p, Field::EndHour, Field::EndMinute, sep));
    // The daily-admission templates hold values only when the daily table is ticked; otherwise
    // they exist with empty text.
    add(QStringLiteral("ЕжДопускающий"), daily ? admitter : QString());
    add(QStringLiteral("ЕжПроизвНабл"), daily ? producerOrObserver : QString());
    add(QStringLiteral("КатегорияРабот"), field(p, Field::Category));

    // First admission: the manager (unless it is the admitter), then the producer or
    // observer, then the brigade as far as eleven entries go.
    QStringList first;
    // The manager is listed only when they are not also the admitter, so no one is counted twice.
    if (!manager.isEmpty() && manager != admitter)
        first << manager;
    if (!producerOrObserver.isEmpty())
        first << producerOrObserver;
    // Brigade names are added until kFirstAdmission entries are reached. brigadeNames is already
    // packed, so members come in order and empty slots fill out the rest: manager M, producer P
    // and brigade A, B give M, P, A, B, then empty entries.
    for (int i = 0; first.size() < kFirstAdmission; ++i)
        first << v.brigadeNames[i];

    // Each family name is its number, made with twoDigits and starting at 1, followed by the stem.
    for (int i = 0; i < kBrigadeSize; ++i)
        add(twoDigits(i + 1) + QStringLiteral("ЧленБр"), v.brigadeNames[i]);
    for (int i = 0; i < kBrigadeSize; ++i)
        add(twoDigits(i + 1) + QStringLiteral("ЧленБрОР"),
            manager.isEmpty() ? QString() : v.brigadeNames[i]);
    for (int i = 0; i < kFirstAdmission; ++i)
        add(twoDigits(i + 1) + QStringLiteral("ПервДОП"), first[i]);
    // One name is added per line in lines. When shown is false, each name still exists but holds
    // empty text, so in Renderer::layout such elements are drawn blank rather than showing their
    // template name.
    auto family = [&](const char* stem, const auto& lines, bool shown) {
        for (int i = 0; i < int(lines.size()); ++i)
            add(twoDigits(i + 1) + QString::fromUtf8(stem), shown ? lines[i] : QString());
    };
    family("БригадаСп", v.brigadeLines, true);
    family("МестСодерж", v.placeLines, true);
    family("ОтдУказ", v.instructionLines, true);
    family("ЕжМест", v.dailyLines, daily);
    family("МерыЭлУст", v.measureLines[0], true);
    family("МерыЧтоГде", v.measureLines[1], true);
    family("МерыОгорЗ", v.measureLines[2], true);
}

// Appends the pair and records its position in the index. value returns pointers into values_.
void TemplateValues::add(const QString& name, const QString& value) {
    index_.insert(name, int(values_.size()));
    values_.emplace_back(name, value);
}

// Gives nullptr for an unknown name. That is how layout tells a template element from one it
// leaves untouched.
const QString* TemplateValues::value(const QString& name) const {
    const auto it = index_.constFind(name);
    return it == index_.constEnd() ? nullptr : &values_[*it].second;
}

// Only text that is exactly a template name is replaced, with its value cut to kPickerMaxLength.
// Text that merely contains a name comes back unchanged.
QString TemplateValues::substituteTemplates(const QString& text) const {
    const auto it = index_.constFind(text);
    if (it == index_.constEnd())
        return text;
    return values_[*it].second.left(kPickerMaxLength);
}

// The first stem in kHelp that the name contains wins. Because "ЧленБрОР" comes before "ЧленБр",
// "03ЧленБрОР" gets its own text rather than the shorter stem's. A name matching no stem comes
// back as it is.
QString templateHelp(const QString& name) {
    for (const Help& h : kHelp)
        if (name.contains(QString::fromUtf8(h.stem)))
            return QString::fromUtf8(h.text);
    return name;
}

// Built once on first use: the single names, then each family's names numbered 1 to n.
const QStringList& editorTemplateNames() {
    static const QStringList names = [] {
        QStringList l = {"НадписьСверху", "Организация", "Подразделение", "Номер", "Выдающий",
                         "ОтвРук", "ОтвРук-лю", "ОтвРук/прочерк", "Допускающий", "Допускающему",
                         "ЕжДопускающий", "Производитель", "Производителю", "ПроизводительОР",
                         "Наблюдающий", "Наблюдающему", "ПроизвНабл", "ЕжПроизвНабл",
                         "ОтвРукПроизвНабл", "ОтвРукПроизвНаблВД", "РазрешВыдал",
                         "КатегорияРабот", "ДатаНач", "ВремяНач", "ДатаОконч", "ВремяОконч"};
        // How many numbered names the editor offers for each family stem; "БригадаСп" with 7 gives
        // seven names.
        const std::pair<const char*, int> families[] = {
            {"БригадаСп", 7},   {"ЧленБр", 10}, {"ЧленБрОР", 10}, {"ПервДОП", 11},
            {"МестСодерж", 10}, {"ЕжМест", 10}, {"ОтдУказ", 10},  {"МерыЭлУст", 23},
            {"МерыЧтоГде", 23}, {"МерыОгорЗ", 23}};
        for (const auto& [stem, n] : families)
            for (int i = 1; i <= n; ++i)
                l << twoDigits(i) + QString::fromUtf8(stem);
        return l;
    }();
    return names;
}

} // namespace zvq
