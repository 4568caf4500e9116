#include "core/render/persondative.h"

#include "core/render/cyrillic.h"
#include "core/render/padeg.h"
#include "core/render/positiongrammar.h"
#include "core/render/valuetokens.h"
#include "core/render/wordshape.h"

#include <QList>

#include <string_view>
#include <utility>

namespace zvq {

namespace {

using cyrillic::isUpper;
using cyrillic::Shape;
using cyrillic::shapeOf;
using cyrillic::vowelCount;
using padeg::Gender;
using positiongrammar::crewAlone;
using positiongrammar::isHeadNoun;
using positiongrammar::isKnownAdjective;
using positiongrammar::isKnownNoun;
using positiongrammar::nounDative;
using positiongrammar::PositionReading;
using positiongrammar::readPosition;
using valuetokens::Changes;
using valuetokens::rebuilt;
using valuetokens::Token;
using valuetokens::tokensOf;

// ---------------------------------------------------------------------------------------
// Persons.

// "А.", "А.Н.", "А.Н"; anything glued after two initials ("А.Н.,", "А.Н.гр.V") belongs to
// the rest of the value. "И.о." (acting) is not initials.
bool isInitials(QStringView t) {
    if (t.size() < 2 || !isUpper(t[0]) || t[1] != u'.')
        return false;
    if (t.size() == 2)
        return true;
    if (isUpper(t[2]))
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
