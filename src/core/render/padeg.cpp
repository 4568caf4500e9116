#include "core/render/padeg.h"

#include "core/render/cyrillic.h"

#include <QHash>
#include <QSet>

#include <string_view>
#include <utility>

namespace zvq::padeg {

namespace {

// ---------------------------------------------------------------------------------------
// Letters. Rules look at a lower-case copy of the word; ё is kept where it matters (-ёк)
// and folded to е for the word lists.

using cyrillic::folded;
using cyrillic::isVowel;
using cyrillic::vowelCount;

bool isConsonant(QChar c) {
    return cyrillic::isLower(c) && !isVowel(c) && c != u'й' && c != u'ь' && c != u'ъ';
}

bool isHushing(char16_t c) {
    return c == u'ж' || c == u'ш' || c == u'ч' || c == u'щ';
}

// The letter k places from the end (1 = last), or 0 before the word's start.
char16_t fromEnd(QStringView w, qsizetype k) {
    return k <= w.size() ? w[w.size() - k].unicode() : 0;
}

// ---------------------------------------------------------------------------------------
// An ending change: drop `cut` letters, append `add` (written in lower case; the word's
// own case is applied when it is put on).

struct Change {
    qsizetype cut = 0;
    QString add;
};

Change keep() {
    return {};
}
Change ending(qsizetype cut, const char16_t* add) {
    return {cut, QString::fromUtf16(add)};
}

// Nominative → dative pairs, turned into changes by their common beginning so that a word
// written with е or ё both match.
using Pair = std::pair<std::u16string_view, std::u16string_view>;

QHash<QString, Change> changesFrom(std::initializer_list<Pair> pairs) {
    QHash<QString, Change> out;
    for (const auto& [nom, dat] : pairs) {
        const QString n = folded(QString::fromUtf16(nom.data(), qsizetype(nom.size())));
        const QString d = QString::fromUtf16(dat.data(), qsizetype(dat.size()));
        qsizetype common = 0;
        const QString fd = folded(d);
        while (common < n.size() && common < fd.size() && n[common] == fd[common])
            ++common;
        out.insert(n, Change{n.size() - common, d.mid(common)});
    }
    return out;
}

QSet<QString> setOf(std::initializer_list<std::u16string_view> words) {
    QSet<QString> out;
    for (std::u16string_view w : words)
        out.insert(QString::fromUtf16(w.data(), qsizetype(w.size())));
    return out;
}

// Masculine surnames that are nouns losing a vowel of their stem when declined, where the
// general rules below cannot tell them from the many that keep it.
const QHash<QString, Change>& stemChanges() {
    static const QHash<QString, Change> table =
        changesFrom({{u"соловей", u"соловью"},  {u"воробей", u"воробью"}, {u"муравей", u"муравью"},
                     {u"ручей", u"ручью"},      {u"улей", u"улью"},       {u"журавель", u"журавлю"},
                     {u"ремень", u"ремню"},     {u"кремень", u"кремню"},  {u"корень", u"корню"},
                     {u"камень", u"камню"},     {u"пень", u"пню"},        {u"гребень", u"гребню"},
                     {u"орел", u"орлу"},        {u"козел", u"козлу"},     {u"котел", u"котлу"},
                     {u"дятел", u"дятлу"},      {u"пепел", u"пеплу"},     {u"щегол", u"щеглу"},
                     {u"осел", u"ослу"},        {u"узел", u"узлу"},       {u"угол", u"углу"},
                     {u"хохол", u"хохлу"},      {u"заяц", u"зайцу"},      {u"королек", u"корольку"},
                     {u"мотылек", u"мотыльку"}, {u"конек", u"коньку"},    {u"пенек", u"пеньку"},
                     {u"огонек", u"огоньку"},   {u"денек", u"деньку"},    {u"горошек", u"горошку"},
                     {u"орешек", u"орешку"},    {u"ветер", u"ветру"}});
    return table;
}

// Words in -ок whose о belongs to the root and stays (the suffix -ок drops it).
const QSet<QString>& solidOk() {
    static const QSet<QString> set =
        setOf({u"восток", u"поток", u"исток", u"приток", u"пророк", u"урок", u"порок", u"игрок",
               u"ездок", u"едок", u"седок", u"ходок", u"знаток", u"челнок", u"чеснок", u"черток",
               u"отрок", u"наскок", u"подскок"});
    return set;
}

// Nouns in -ой; other surnames in -ой are adjectives (Толстой, Трубецкой).
const QSet<QString>& nounOj() {
    static const QSet<QString> set = setOf(
        {u"прибой", u"разбой", u"герой", u"покой", u"конвой", u"настой", u"постой", u"строй",
         u"забой", u"отбой", u"запой", u"застой", u"удой", u"водопой", u"изгой", u"перегной"});
    return set;
}

// Words in -ий that are nouns (mostly old given names), not adjectives.
const QSet<QString>& nounIj() {
    static const QSet<QString> set =
        setOf({u"анатолий", u"виталий", u"василий", u"аркадий", u"геннадий", u"клавдий", u"леонтий",
               u"евгений", u"арсений", u"игнатий", u"евстафий", u"дионисий", u"октавий", u"флавий",
               u"мефодий", u"юлий", u"вергилий", u"иннокентий", u"маврикий"});
    return set;
}

// Surnames in -а or -я with a stressed final vowel, mostly French, which do not decline.
const QSet<QString>& fixedA() {
    static const QSet<QString> set = setOf({u"дюма", u"золя", u"тома", u"дега", u"петипа"});
    return set;
}

// Nouns in -ова, -ева, -ина that are surnames by themselves (of either gender), not the
// feminine of -ов, -ев, -ин: they decline as nouns (Щербине, not Щербиной).
const QSet<QString>& nounFeminineLike() {
    static const QSet<QString> set = setOf(
        {u"щербина", u"калина", u"малина", u"рябина", u"дубина", u"сова", u"голова", u"основа",
         u"подкова", u"корова", u"вдова", u"глина", u"половина", u"лещина", u"детина", u"кручина"});
    return set;
}

// ---------------------------------------------------------------------------------------
// Dative endings by class.

// Nouns of the first declension: -а and -я.
Change nounInA(const QString& w) {
    const char16_t last = fromEnd(w, 1);
    const char16_t before = fromEnd(w, 2);
    if (fixedA().contains(folded(w)))
        return keep();
    if (last == u'а')
        return isVowel(before) ? keep() : ending(1, u"е"); // Гамсахурдиа does not decline
    if (before == u'и')
        return ending(1, u"и"); // Берия → Берии
    return ending(1, u"е");     // Зозуля → Зозуле, Илья → Илье
}

// Masculine adjectives: -ый, -ий, -ой.
std::optional<Change> masculineAdjective(const QString& w) {
    if (w.size() < 4)
        return std::nullopt;
    if (w.endsWith(u"ый"))
        return ending(2, u"ому");
    if (w.endsWith(u"ой"))
        return nounOj().contains(folded(w)) ? std::nullopt : std::optional(ending(2, u"ому"));
    if (!w.endsWith(u"ий"))
        return std::nullopt;
    if (nounIj().contains(folded(w)))
        return std::nullopt;
    const char16_t stem = fromEnd(w, 3);
    if (stem == u'к' || stem == u'г' || stem == u'х')
        return ending(2, u"ому"); // Горький, Долгий, Тихий, every -ский and -цкий
    if (isHushing(stem) || stem == u'н')
        return ending(2, u"ему"); // Рыжий, Могучий; Синий
    if (stem == u'р' || stem == u'ц' || !isConsonant(stem))
        return std::nullopt;  // Передерий, Гораций decline as nouns
    return ending(2, u"ому"); // Ukrainian hard adjectives: Рудий, Сивий
}

// Masculine nouns ending in a consonant, -ь or -й.
Change masculineNoun(const QString& w) {
    const QString f = folded(w);
    if (auto it = stemChanges().constFind(f); it != stemChanges().constEnd())
        return *it;
    const char16_t last = fromEnd(w, 1);
    const char16_t prev = fromEnd(w, 2);
    if (last == u'ь' || last == u'й')
        return ending(1, u"ю"); // Гоголь, Гайдай, Лакей
    if (last == u'ц' && prev == u'е' && w.size() >= 4) {
        // Fleeting е of -ец: dropped after one consonant that follows a vowel (Кравец →
        // Кравцу, Стрелец → Стрельцу), turned into й after a vowel (Коломиец → Коломийцу),
        // kept after two consonants (Швец, Кузнец, Мудрец).
        const char16_t c = fromEnd(w, 3);
        if (isVowel(c))
            return ending(2, u"йцу");
        if (isConsonant(c) && isVowel(fromEnd(w, 4)))
            return c == u'л' ? ending(2, u"ьцу") : ending(2, u"цу");
        return ending(0, u"у");
    }
    if (last == u'к' && prev == u'ё') // Королёк → Корольку, Паёк → Пайку
        return isVowel(fromEnd(w, 3)) ? ending(2, u"йку") : ending(2, u"ьку");
    // The suffix -ок loses its о (Сверчок → Сверчку, Дубок → Дубку, Коваленок →
    // Коваленку); a root -ок keeps it (Блок, Чеснок), as does -ок after a vowel.
    if (last == u'к' && prev == u'о' && vowelCount(w) >= 2 && !isVowel(fromEnd(w, 3)) &&
        !solidOk().contains(f))
        return ending(2, u"ку");
    return ending(0, u"у");
}

// The dative of one part of a surname (no hyphens). `leading` marks a part before a hyphen,
// which declines only when it is a surname of the Russian kinds (Римский-Корсаков,
// Мамин-Сибиряк) and stays as it is otherwise (Бонч-Бруевич, Кара-Мурза).
Change surnamePart(const QString& w, Gender gender, bool leading) {
    if (w.size() < 2 || !cyrillic::isLower(fromEnd(w, 1)))
        return keep();
    const char16_t last = fromEnd(w, 1);
    const bool german = w.endsWith(u"рих") || w.endsWith(u"лих"); // Дитрих, Фрейндлих
    if ((w.endsWith(u"ых") || w.endsWith(u"их")) && !german)
        return keep(); // Черных, Долгих
    if (gender == Gender::Female) {
        if (last != u'а' && last != u'я')
            return keep(); // Гоголь, Кравец, Ковальчук, Дарвин for a woman
        if (w.size() >= 4 && !nounFeminineLike().contains(folded(w)) &&
            (w.endsWith(u"ова") || w.endsWith(u"ева") || w.endsWith(u"ёва") || w.endsWith(u"ина") ||
             w.endsWith(u"ына")))
            return ending(1, u"ой");
        if (w.size() >= 4 && w.endsWith(u"ая"))
            return isHushing(fromEnd(w, 3)) ? ending(2, u"ей") : ending(2, u"ой");
        if (w.size() >= 4 && w.endsWith(u"яя"))
            return ending(2, u"ей");
        return leading ? keep() : nounInA(w);
    }
    if (last == u'а' || last == u'я')
        return leading ? keep() : nounInA(w);
    if (isVowel(last))
        return keep(); // Шевченко, Гёте, Дюбуа, Шеварднадзе, Ли
    if (auto adj = masculineAdjective(w))
        return *adj;
    if (leading) {
        const bool russian = w.endsWith(u"ов") || w.endsWith(u"ев") || w.endsWith(u"ёв") ||
                             w.endsWith(u"ин") || w.endsWith(u"ын") || w.endsWith(u"ич");
        return russian ? ending(0, u"у") : keep();
    }
    return masculineNoun(w);
}

QString applied(QStringView word, const Change& c) {
    return cyrillic::withEnding(word, c.cut, c.add);
}

bool isFemaleGivenName(const QString& n) {
    static const QSet<QString> maleInA =
        setOf({u"никита", u"илья", u"фома", u"кузьма", u"лука", u"савва", u"данила", u"гаврила",
               u"мина", u"фока", u"иона", u"аникита", u"ермила", u"вавила"});
    static const QSet<QString> femaleInSoft =
        setOf({u"любовь", u"нинель", u"рахиль", u"адель", u"эсфирь", u"асель", u"юдифь", u"руфь",
               u"айгуль", u"гуль", u"изабель"});
    const char16_t last = fromEnd(n, 1);
    if (last == u'а' || last == u'я')
        return !maleInA.contains(folded(n));
    if (last == u'ь')
        return femaleInSoft.contains(folded(n));
    return false;
}

} // namespace

Gender genderOf(QStringView givenName, QStringView patronymic) {
    const QString p = patronymic.toString().toLower();
    if (p.endsWith(u"ич") || p.endsWith(u"ыч") || p == u"оглы" || p == u"улы" || p == u"уулу")
        return Gender::Male;
    if (p.endsWith(u"на") || p == u"кызы" || p == u"гызы" || p == u"кизи")
        return Gender::Female;
    return isFemaleGivenName(givenName.toString().toLower()) ? Gender::Female : Gender::Male;
}

Gender genderOfSurname(QStringView surname) {
    const QChar last = surname.isEmpty() ? QChar() : surname.back();
    return last == u'а' || last == u'я' || last == u'А' || last == u'Я' ? Gender::Female
                                                                        : Gender::Male;
}

QString dativeSurname(QStringView surname, Gender gender) {
    QString out;
    out.reserve(surname.size() + 3);
    qsizetype start = 0;
    while (true) {
        const qsizetype hyphen = surname.indexOf(u'-', start);
        const bool leading = hyphen >= 0;
        const QStringView part = surname.mid(start, leading ? hyphen - start : -1);
        out +=
            applied(part, part.isEmpty() ? Change{}
                                         : surnamePart(part.toString().toLower(), gender, leading));
        if (!leading)
            return out;
        out += u'-';
        start = hyphen + 1;
    }
}

QString dativeGivenName(QStringView name, Gender gender) {
    const QString w = name.toString().toLower();
    if (w.size() < 2 || !cyrillic::isLower(fromEnd(w, 1)))
        return name.toString();
    // Names whose stem changes; Пётр loses its ё with the stress (Петру), so the whole
    // dative is written out rather than an ending.
    static const QHash<QString, QString> irregular = {
        {QStringLiteral("лев"), QStringLiteral("льву")},
        {QStringLiteral("павел"), QStringLiteral("павлу")},
        {QStringLiteral("петр"), QStringLiteral("петру")}};
    const char16_t last = fromEnd(w, 1);
    if (last == u'а' || last == u'я')
        return applied(name, nounInA(w));
    if (gender == Gender::Female)
        return applied(name, last == u'ь' ? ending(1, u"и") : keep());
    if (auto it = irregular.constFind(folded(w)); it != irregular.constEnd()) {
        QString dative = *it;
        if (name.size() > 1 && name[1].isUpper())
            return dative.toUpper();
        if (name.front().isUpper())
            dative[0] = dative[0].toUpper();
        return dative;
    }
    if (last == u'ь' || last == u'й')
        return applied(name, ending(1, u"ю"));
    return applied(name, isVowel(last) ? keep() : ending(0, u"у"));
}

QString dativeMasculineNoun(QStringView noun) {
    const QString w = noun.toString().toLower();
    if (w.size() < 2 || !cyrillic::isLower(fromEnd(w, 1)))
        return noun.toString();
    return applied(noun, masculineNoun(w));
}

QString dativePatronymic(QStringView patronymic) {
    const QString w = patronymic.toString().toLower();
    if (w.endsWith(u"ич") || w.endsWith(u"ыч"))
        return applied(patronymic, ending(0, u"у"));
    if (w.size() > 2 && w.endsWith(u"на"))
        return applied(patronymic, ending(1, u"е"));
    return patronymic.toString();
}

std::optional<QString> dativeFullName(QStringView fullName) {
    if (fullName.isEmpty() || fullName.front() == u' ')
        return std::nullopt;
    const QList<QStringView> words = fullName.split(u' ');
    const QStringView given = words.size() > 1 ? words[1] : QStringView();
    QStringView patronymic = words.size() > 2 ? words[2] : QStringView();
    if (words.size() > 3) // "Алиев Рашид Гасан оглы": the last word tells the gender
        patronymic = words.back();
    const Gender gender = genderOf(given, patronymic);

    QString out = dativeSurname(words[0], gender);
    for (qsizetype i = 1; i < words.size(); ++i) {
        out += u' ';
        if (i == 1)
            out += dativeGivenName(words[i], gender);
        else if (i == 2)
            out += dativePatronymic(words[i]);
        else
            out += words[i];
    }
    return out;
}

} // namespace zvq::padeg
