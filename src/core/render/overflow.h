#pragma once

#include "core/permit/catalogue.h"
#include "core/permit/permit.h"
#include "core/render/values.h"

#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace zvq {

// A value the blank does not show whole: a family whose text needed more lines than the
// blank has elements for, or a one-line value wider than its element (or longer than the
// 255 characters an element holds).
struct Overflow {
    QString name;           // the family's stem ("ОтдУказ") or the template name ("Допускающий")
    int lostLines = 0;      // lines of a family's text that no element shows
    int lostCharacters = 0; // characters of a one-line value beyond its element
    QList<Field> fields;    // the input fields the lost text came from

    // "2 строки", "14 символов".
    QString amount() const;
    // What the user knows the value as: "Отдельные указания"; a one-line value by the
    // captions of the fields it came from ("Отв. руковод., Производитель"), by its
    // template name when it came from none.
    QString title() const;
};

// The families of a render whose text holds lines no element shows: lines the family's
// numbered elements are missing for on this blank (`shown` holds the template names drawn
// with their values), and the lines needed after the family's last. The daily place
// counts only when the daily table is filled.
std::vector<Overflow> familyOverflows(const PermitValues& values, const QSet<QString>& shown,
                                      bool daily);

// Whether a template name is a line of a family that is cut to fit its elements; those
// are reported as families, never as single values.
bool isFittedFamilyLine(const QString& name);

// The fields a one-line template's value was taken from.
QList<Field> templateSources(const QString& name, const QString& value, const Permit& permit);

// Whether a lost piece of text holds anything but the blanks and dashes that fill empty room.
bool holdsText(QStringView text);

// Adds a one-line value's loss to the list; a name lost in several elements is one entry
// with the largest loss.
void addOverflow(std::vector<Overflow>& list, Overflow overflow);

} // namespace zvq
