#include "core/render/persondative.h"

#include "core/render/padeg.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <utility>

namespace zvq {

namespace {

using padeg::Gender;

// ---------------------------------------------------------------------------------------
// Letters and word shapes.

bool isUpperCyrillic(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'А' && u <= u'Я') || u == u'Ё';
}

bool isLowerCyrillic(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'а' && u <= u'я') || u == u'ё';
}

bool isVowel(QChar c) {
    return std::u16string_view(u"аеёиоуыэюяАЕЁИОУЫЭЮЯ").find(c.unicode()) !=
           std::u16string_view::npos;
}

QString folded(QStringView w) {
    QString f = w.toString().toLower();
    f.replace(u'ё', u'е');
    return f;
}

enum class Shape {
    Lower, // мастер, оперативно-выездной
    Title, // Мастер, Римский-Корсаков, Кара-мурза
    Upper, // МАСТЕР, ОДС
    Other, // anything with a digit, a dot, a Latin letter, a bracket…
};

// Cyrillic letters only, in parts joined by single hyphens.
Shape shapeOf(QStringView w) {
    if (w.isEmpty() || w.front() == u'-' || w.back() == u'-')
        return Shape::Other;
    bool anyUpper = false, anyLower = false, innerUpper = false;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        const bool partStart = i == 0 || w[i - 1] == u'-';
        if (c == u'-') {
            if (partStart)
                return Shape::Other; // "--"
        } else if (isUpperCyrillic(c)) {
            anyUpper = true;
            innerUpper |= !partStart;
        } else if (isLowerCyrillic(c)) {
            anyLower = true;
        } else {
            return Shape::Other;
        }
    }
    if (!anyUpper)
        return Shape::Lower;
    if (!anyLower)
        return w.size() > 1 ? Shape::Upper : Shape::Title;
    return isUpperCyrillic(w.front()) && !innerUpper ? Shape::Title : Shape::Other;
}

bool isPlainWord(QStringView w) {
    const Shape s = shapeOf(w);
    return s == Shape::Lower || s == Shape::Title;
}

QStringView lastPart(QStringView w) {
    return w.mid(w.lastIndexOf(u'-') + 1);
}

QStringView firstPart(QStringView w) {
    const qsizetype hyphen = w.indexOf(u'-');
    return hyphen < 0 ? w : w.left(hyphen);
}

// Words separated by single blanks.
QSet<QString> wordSet(std::u16string_view words) {
    QSet<QString> out;
    for (QStringView w : QStringView(words.data(), qsizetype(words.size())).split(u' '))
        out.insert(w.toString());
    return out;
}

// ---------------------------------------------------------------------------------------
// The words positions are made of in electrical networks. A position of these words may
// stand alone or before a bare surname; elsewhere (a position before initials or a full
// name) any noun of the right shape is read as the head. They also tell a position word
// in capitals (МАСТЕР) from an abbreviation (ОДС).

const QSet<QString>& positionNouns() {
    static const QSet<QString> set =
        wordSet(u"электромонтер монтер электромонтажник монтажник "
                u"электрослесарь слесарь мастер прораб начальник заместитель "
                u"помощник инженер диспетчер водитель шофер машинист "
                u"стропальщик электросварщик сварщик электрогазосварщик "
                u"газосварщик техник механик электромеханик энергетик электрик "
                u"бригадир руководитель производитель исполнитель персонал "
                u"оператор специалист технолог лаборант кладовщик тракторист "
                u"крановщик экскаваторщик бульдозерист наладчик "
                u"электроналадчик релейщик линейщик кабельщик испытатель "
                u"контролер инспектор ревизор директор член представитель "
                u"председатель работник сотрудник верхолаз такелажник "
                u"изолировщик аккумуляторщик обходчик связист геодезист "
                u"метролог механизатор моторист грузчик охранник сторож "
                u"вальщик дефектоскопист");
    return set;
}

// Adjectives that are a position by themselves ("Дежурный Ильин Т.С.").
const QSet<QString>& positionAdjectiveNouns() {
    static const QSet<QString> set =
        wordSet(u"дежурный рабочий разнорабочий допускающий наблюдающий "
                u"выдающий заведующий управляющий ответственный уполномоченный");
    return set;
}

// Adjectives that lead a position ("старший мастер"), for telling them in capitals.
const QSet<QString>& positionAdjectives() {
    static const QSet<QString> set =
        wordSet(u"старший младший главный ведущий оперативный сменный "
                u"технический первый второй ремонтный выездной линейный "
                u"кабельный участковый районный сетевой командированный "
                u"диспетчерский обслуживающий эксплуатационный "
                u"производственный электротехнический");
    return set;
}

// Abbreviated adjectives before the head noun ("Ст. мастер", "Эл. монтер").
const QSet<QString>& adjectiveAbbreviations() {
    static const QSet<QString> set = wordSet(u"ст. стар. гл. вед. мл. эл. ген. тех. дежурн. опер.");
    return set;
}

// Words of a consonant shape that never head a position.
const QSet<QString>& functionWords() {
    static const QSet<QString> set = wordSet(u"под над без через перед");
    return set;
}

bool isKnownNoun(QStringView w) {
    const QString f = folded(firstPart(w));
    return positionNouns().contains(f) || (f.startsWith(u"электро") && f.size() > 8);
}

bool isKnownAdjective(QStringView w) {
    const QString f = folded(lastPart(w));
    return positionAdjectives().contains(f) || positionAdjectiveNouns().contains(f);
}

int vowelCount(QStringView w) {
    int n = 0;
    for (QChar c : w)
        n += isVowel(c);
    return n;
}

// A part shorter than three letters: a word cut short with a hyphen ("Нач-к", "зам-ль")
// or a word too short to be a position ("по", "Не").
bool hasShortPart(QStringView w) {
    qsizetype start = 0;
    while (true) {
        const qsizetype hyphen = w.indexOf(u'-', start);
        if ((hyphen < 0 ? w.size() : hyphen) - start < 3)
            return true;
        if (hyphen < 0)
            return false;
        start = hyphen + 1;
    }
}

// A word a position may be made of: in small letters or capitalised; in capitals when it
// is a known position word or too long for an abbreviation (ЭКОНОМИСТ, not ОДС or СДТУ).
bool isPositionWord(QStringView w) {
    const Shape s = shapeOf(w);
    if (s == Shape::Other || hasShortPart(w))
        return false;
    return s != Shape::Upper || isKnownNoun(w) || isKnownAdjective(w) ||
           (w.size() >= 6 && vowelCount(w) >= 2);
}

bool isAdjective(QStringView w) {
    if (!isPositionWord(w))
        return false;
    const QStringView last = lastPart(w);
    const QString f = last.toString().toLower();
    return last.size() >= 4 && (f.endsWith(u"ый") || f.endsWith(u"ий") || f.endsWith(u"ой"));
}

// A masculine noun in the nominative: ends in a consonant, -ь, or -й after a vowel
// (adjectives in -ый, -ий, -ой are told apart before).
bool isNounPart(QStringView part) {
    if (part.size() < 3 || functionWords().contains(folded(part)))
        return false;
    const QChar last = part.back().toLower();
    if (last == u'ь')
        return true;
    if (last == u'й')
        return isVowel(part[part.size() - 2]);
    return isLowerCyrillic(last) && !isVowel(last) && last != u'ъ';
}

bool isHeadNoun(QStringView w) {
    return isPositionWord(w) && isNounPart(firstPart(w));
}

// Masculine adjective: -ый, -ой → -ому; -ий → -ому after к, г, х, else -ему. In a
// hyphenated adjective only the last part declines (оперативно-выездной →
// оперативно-выездному).
QString adjectiveDative(QStringView w) {
    const QStringView last = lastPart(w);
    const QString f = folded(last);
    QString ending = QStringLiteral("ому");
    if (f == u"третий") {
        ending = QStringLiteral("ьему");
    } else if (f.endsWith(u"ий")) {
        const QChar stem = f[f.size() - 3];
        if (stem != u'к' && stem != u'г' && stem != u'х')
            ending = QStringLiteral("ему");
    }
    const bool upper = last[last.size() - 1].isUpper() && last[last.size() - 2].isUpper();
    return w.left(w.size() - 2).toString() + (upper ? ending.toUpper() : ending);
}

// Every noun part of a compound declines (инженер-электрик → инженеру-электрику).
QString nounDative(QStringView w) {
    QString out;
    qsizetype start = 0;
    while (true) {
        const qsizetype hyphen = w.indexOf(u'-', start);
        const QStringView part = w.mid(start, hyphen < 0 ? -1 : hyphen - start);
        out += isNounPart(part) ? padeg::dativeMasculineNoun(part) : part.toString();
        if (hyphen < 0)
            return out;
        out += u'-';
        start = hyphen + 1;
    }
}

// ---------------------------------------------------------------------------------------
// Persons.

// "А.", "А.Н.", "А.Н"; anything glued after two initials ("А.Н.,", "А.Н.гр.V") belongs to
// the rest of the value. "И.о." (acting) is not initials.
bool isInitials(QStringView t) {
    if (t.size() < 2 || !isUpperCyrillic(t[0]) || t[1] != u'.')
        return false;
    if (t.size() == 2)
        return true;
    if (isUpperCyrillic(t[2]))
        return t.size() == 3 || t[3] == u'.';
    return t.size() == 3 && (t[2] == u',' || t[2] == u';');
}

// A capitalised word; in capitals it must look like a name rather than an abbreviation
// (КУЛИКОВ, not ОДС or РЭС).
bool isNameWord(QStringView w) {
    switch (shapeOf(w)) {
    case Shape::Title:
        return true;
    case Shape::Upper:
        return w.size() >= 4 && vowelCount(w) >= 2;
    default:
        return false;
    }
}

bool hasSurnameEnding(QStringView w) {
    static const std::u16string_view endings[] = {
        u"ов",  u"ев", u"ёв", u"ин", u"ын", u"ий", u"ой", u"ова", u"ева",   u"ёва", u"ина",
        u"ына", u"ая", u"ко", u"ук", u"юк", u"ич", u"ян", u"дзе", u"швили", u"их",  u"ых"};
    const QString f = w.toString().toLower();
    for (std::u16string_view e : endings)
        if (f.endsWith(QStringView(e.data(), qsizetype(e.size()))))
            return true;
    return false;
}

// In a full name the patronymic vouches for the name, so any capitalised word will do.
bool isFullNameWord(QStringView w) {
    const Shape s = shapeOf(w);
    return s == Shape::Title || s == Shape::Upper;
}

bool isPatronymic(QStringView w) {
    if (!isFullNameWord(w))
        return false;
    const QString f = w.toString().toLower();
    return (f.size() >= 5 && f.endsWith(u"ич")) ||
           (f.size() >= 6 && (f.endsWith(u"вна") || f.endsWith(u"чна")));
}

bool isTurkicPatronymicMark(QStringView w) {
    const QString f = w.toString().toLower();
    return f == u"оглы" || f == u"кызы" || f == u"улы" || f == u"гызы";
}

// ---------------------------------------------------------------------------------------
// The value as blank-separated tokens, so that it is rebuilt with its own blanks.

struct Token {
    qsizetype start = 0;
    QStringView text;
    QStringView core; // without a trailing comma, semicolon or colon

    QString withTrail(const QString& declinedCore) const {
        return declinedCore + text.mid(core.size()).toString();
    }
};

QList<Token> tokensOf(QStringView value) {
    QList<Token> out;
    qsizetype i = 0;
    while (i < value.size()) {
        if (value[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < value.size() && value[j] != u' ')
            ++j;
        Token t;
        t.start = i;
        t.text = value.mid(i, j - i);
        qsizetype end = t.text.size();
        while (end > 0 &&
               (t.text[end - 1] == u',' || t.text[end - 1] == u';' || t.text[end - 1] == u':'))
            --end;
        t.core = t.text.left(end);
        out << t;
        i = j;
    }
    return out;
}

using Changes = QList<std::pair<qsizetype, QString>>; // token index → new text

QString rebuilt(QStringView value, const QList<Token>& tokens, Changes changes) {
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out;
    out.reserve(value.size() + 16);
    qsizetype done = 0;
    for (const auto& [index, text] : changes) {
        const Token& t = tokens[index];
        out += value.mid(done, t.start - done);
        out += text;
        done = t.start + t.text.size();
    }
    out += value.mid(done);
    return out;
}

// Brackets and quotes: what they hold is kept as written.
class Enclosure {
public:
    // True when the token is inside or touches brackets or quotes.
    bool holds(QStringView token) {
        bool touched = depth_ > 0 || quoted_;
        for (QChar c : token) {
            switch (c.unicode()) {
            case u'(':
            case u'[':
            case u'«':
            case u'„':
            case u'“':
                ++depth_;
                touched = true;
                break;
            case u')':
            case u']':
            case u'»':
            case u'”':
                depth_ = depth_ > 0 ? depth_ - 1 : 0;
                touched = true;
                break;
            case u'"':
                quoted_ = !quoted_;
                touched = true;
                break;
            default:
                break;
            }
        }
        return touched;
    }

private:
    int depth_ = 0;
    bool quoted_ = false;
};

struct PositionReading {
    Changes changes;
    bool known = false; // the head (or the adjective standing for it) is a known position word
    // A capitalised adjective of no position ("Жуковский мастер"): as likely a surname
    // followed by a position.
    bool strangeAdjective = false;
};

// Reads tokens [0, end) as a position: leading adjectives and the head noun decline, the
// rest of the position stays. Empty when the words do not start like a position (a
// feminine or plural word first: "Бригада Иванова И.И." is someone's brigade).
std::optional<PositionReading> readPosition(const QList<Token>& tokens, qsizetype end) {
    PositionReading r;
    bool beforeHead = true, sawAdjective = false, sawKept = false, knownAdjective = false;
    Enclosure enclosure;
    for (qsizetype i = 0; i < end; ++i) {
        const Token& t = tokens[i];
        if (enclosure.holds(t.text)) {
            sawKept = true;
            continue;
        }
        if (!beforeHead)
            continue;
        const QStringView w = t.core;
        if (isAdjective(w)) {
            r.changes.append({i, t.withTrail(adjectiveDative(w))});
            sawAdjective = true;
            knownAdjective = positionAdjectiveNouns().contains(folded(lastPart(w)));
            r.strangeAdjective |= shapeOf(w) != Shape::Lower && !isKnownAdjective(w);
            continue;
        }
        if (isHeadNoun(w)) {
            r.changes.append({i, t.withTrail(nounDative(w))});
            r.known = isKnownNoun(w);
            beforeHead = false;
            continue;
        }
        // "Ст.мастер", "эл.слесарь": an abbreviation glued to the head noun.
        const qsizetype dot = w.lastIndexOf(u'.');
        if (dot > 0 && dot + 1 < w.size()) {
            const QStringView tail = w.mid(dot + 1);
            if (shapeOf(tail) == Shape::Lower && isNounPart(firstPart(tail))) {
                r.changes.append({i, t.withTrail(w.left(dot + 1).toString() + nounDative(tail))});
                r.known = isKnownNoun(tail);
                beforeHead = false;
                continue;
            }
        }
        if (adjectiveAbbreviations().contains(folded(w))) {
            sawKept = true;
            continue;
        }
        if (isPlainWord(w) && !hasShortPart(w)) {
            // A complement or a preposition after adjectives or abbreviations ("Дежурный
            // по ПС", "Зам. начальника"); anything else is not a position we can read.
            if (!sawAdjective && !sawKept)
                return std::nullopt;
            beforeHead = false;
            continue;
        }
        // An abbreviation, number, group mark or foreign word. Cut short it stands for the
        // head noun itself ("Зам.", "Нач-к", "И.о."); otherwise (ОДС, 110, IV) the head may
        // still follow.
        sawKept = true;
        if (w.contains(u'.') || (shapeOf(w) != Shape::Other && hasShortPart(w)))
            beforeHead = false;
    }
    if (beforeHead && sawAdjective)
        r.known = knownAdjective;
    return r;
}

std::optional<QString> positionAndName(QStringView value, const QList<Token>& tokens,
                                       qsizetype nameStart, Changes nameChanges) {
    Changes changes = std::move(nameChanges);
    if (nameStart > 0) {
        const std::optional<PositionReading> position = readPosition(tokens, nameStart);
        if (!position)
            return std::nullopt;
        changes += position->changes;
    }
    return rebuilt(value, tokens, std::move(changes));
}

// "ДОЛЖНОСТЬ Фамилия И.О. …": the surname is the name word right before the first
// initials. Its index, 0 for the surname-first form; empty when there are no initials
// after a name word.
std::optional<qsizetype> surnameBeforeInitials(const QList<Token>& tokens) {
    for (qsizetype k = 1; k < tokens.size(); ++k)
        if (isInitials(tokens[k].text) && isNameWord(tokens[k - 1].core) &&
            tokens[k - 1].core.size() == tokens[k - 1].text.size())
            return k - 1;
    return std::nullopt;
}

struct FullName {
    qsizetype start = 0; // the first word of the name
    qsizetype surname = 0;
    qsizetype given = 0;
    qsizetype patronymic = 0; // the word that tells the gender
    bool turkic = false;      // "Гасан оглы": the father's name and the mark stay
};

// "Фамилия Имя Отчество" or "Имя Отчество Фамилия", the patronymic known by its ending, or
// "Фамилия Имя Отец оглы". A name word on both sides of "Имя Отчество" cannot be placed.
std::optional<FullName> fullNameIn(const QList<Token>& tokens) {
    const auto nameAt = [&](qsizetype i) {
        return i >= 0 && i < tokens.size() && isFullNameWord(tokens[i].text) &&
               !isKnownNoun(tokens[i].text) && !isKnownAdjective(tokens[i].text);
    };
    for (qsizetype p = 1; p < tokens.size(); ++p) {
        // The three words are written alike: in "службы РЗА Абрамович Роман" the capitals
        // are an abbreviation, not a given name.
        const auto alike = [&](qsizetype a, qsizetype b) {
            return shapeOf(tokens[a].core) == shapeOf(tokens[b].core);
        };
        if (isPatronymic(tokens[p].core) && nameAt(p - 1) && alike(p - 1, p)) {
            const bool surnameFirst = nameAt(p - 2) && alike(p - 2, p);
            const bool surnameLast = nameAt(p + 1) && alike(p + 1, p);
            if (surnameFirst && surnameLast)
                return std::nullopt;
            if (surnameFirst)
                return FullName{p - 2, p - 2, p - 1, p, false};
            if (surnameLast)
                return FullName{p - 1, p + 1, p - 1, p, false};
        }
        if (isTurkicPatronymicMark(tokens[p].core) && nameAt(p - 1) && nameAt(p - 2) &&
            nameAt(p - 3))
            return FullName{p - 3, p - 3, p - 2, p, true};
    }
    return std::nullopt;
}

// A crew rather than a person: "Оперативно-выездная бригада" → "Оперативно-выездной
// бригаде". Feminine adjectives, then the crew noun; the rest stays.
std::optional<Changes> crewAlone(const QList<Token>& tokens) {
    static const QSet<QString> crews = wordSet(u"бригада смена");
    Changes changes;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const QStringView w = t.core;
        if (shapeOf(w) == Shape::Other)
            return std::nullopt;
        const bool upper = w.size() >= 2 && w[w.size() - 1].isUpper() && w[w.size() - 2].isUpper();
        const auto put = [&](qsizetype cut, const QString& ending) {
            changes.append({i, t.withTrail(w.left(w.size() - cut).toString() +
                                           (upper ? ending.toUpper() : ending))});
        };
        const QString f = folded(lastPart(w));
        if (crews.contains(f)) {
            put(1, QStringLiteral("е"));
            return changes;
        }
        if (f.size() < 4 || !(f.endsWith(u"ая") || f.endsWith(u"яя")))
            return std::nullopt;
        const QChar stem = f[f.size() - 3];
        const bool soft =
            f.endsWith(u"яя") || stem == u'ж' || stem == u'ш' || stem == u'ч' || stem == u'щ';
        put(2, soft ? QStringLiteral("ей") : QStringLiteral("ой"));
    }
    return std::nullopt;
}

// A known position alone or before a bare surname: "Мастер участка", "Мастер Иванов",
// "Старший мастер Волков гр. V".
std::optional<QString> positionAlone(QStringView value, const QList<Token>& tokens) {
    // The surname: the last word, when it is a capitalised word (in capitals, one with a
    // surname's ending: МАСТЕР УЧАСТКА is no name) followed only by abbreviations or group
    // marks.
    qsizetype surname = -1;
    for (qsizetype i = tokens.size() - 1; i >= 1; --i) {
        const QStringView w = tokens[i].core;
        const Shape shape = shapeOf(w);
        if (shape == Shape::Other)
            continue;
        if ((shape == Shape::Title || (shape == Shape::Upper && hasSurnameEnding(w))) &&
            !isKnownNoun(w) && !isKnownAdjective(w))
            surname = i;
        break;
    }
    // Two name words in a row ("Мастер Иванов Иван") are a name we cannot read.
    if (surname > 0) {
        const QStringView before = tokens[surname - 1].core;
        if (isNameWord(before) && !isKnownNoun(before) && !isKnownAdjective(before))
            return std::nullopt;
    }
    const std::optional<PositionReading> position =
        readPosition(tokens, surname > 0 ? surname : tokens.size());
    if (!position || !position->known || position->strangeAdjective) {
        if (surname > 0)
            return std::nullopt;
        const std::optional<Changes> crew = crewAlone(tokens);
        return crew ? std::optional(rebuilt(value, tokens, *crew)) : std::nullopt;
    }
    Changes changes = position->changes;
    if (surname > 0) {
        const Token& t = tokens[surname];
        changes.append(
            {surname, t.withTrail(padeg::dativeSurname(t.core, padeg::genderOfSurname(t.core)))});
    }
    return rebuilt(value, tokens, std::move(changes));
}

} // namespace

std::optional<QString> dativeOfWholePerson(QStringView value) {
    const QList<Token> tokens = tokensOf(value);
    if (tokens.size() < 2) {
        // A compound position alone ("Инженер-электрик") declines in both parts; like any
        // single word it comes back with a blank after it.
        if (tokens.size() == 1 && tokens[0].text.size() == value.size() && value.contains(u'-') &&
            isHeadNoun(value) && isKnownNoun(value))
            return nounDative(value) + u' ';
        return std::nullopt;
    }

    if (const std::optional<qsizetype> surname = surnameBeforeInitials(tokens)) {
        if (*surname == 0)
            return std::nullopt;
        const QStringView s = tokens[*surname].text;
        return positionAndName(value, tokens, *surname,
                               {{*surname, padeg::dativeSurname(s, padeg::genderOfSurname(s))}});
    }

    if (const std::optional<FullName> name = fullNameIn(tokens)) {
        const Token& patronymic = tokens[name->patronymic];
        const Gender gender = padeg::genderOf(tokens[name->given].core, patronymic.core);
        Changes changes = {
            {name->surname, padeg::dativeSurname(tokens[name->surname].core, gender)},
            {name->given, padeg::dativeGivenName(tokens[name->given].core, gender)}};
        if (!name->turkic)
            changes.append(
                {name->patronymic, patronymic.withTrail(padeg::dativePatronymic(patronymic.core))});
        return positionAndName(value, tokens, name->start, std::move(changes));
    }

    return positionAlone(value, tokens);
}

} // namespace zvq
