#pragma once

#include "base/profile.h"
#include "permit/permit.h"

#include <QString>

namespace zvq {

// Permit files: INI files in cp1251 with one section "main" (".zvqp"; ".zvqo" from the
// earlier program generation, where five person fields could be switched off).
//
// A value the profile format cannot carry as it is comes back exactly: one with blanks at
// either end or wholly enclosed in quotes is written inside double quotes (which every
// profile reader drops); one with line breaks is written with \r, \n and \\ escapes inside
// double quotes, and its key is listed in the key "multiline" so that only those values
// are unescaped on reading.
inline const QString kPermitExtension = QStringLiteral(".zvqp");
inline const QString kOldPermitExtension = QStringLiteral(".zvqo");

// Reads a permit; an unreadable file gives an empty permit, unparsable dates `today`.
Permit loadpermit(const QString& path, QDate today = QDate::currentDate());
// The same from a profile already read.
Permit readpermit(const ProfileFile& ini, QDate today = QDate::currentDate());

// Writes the permit into the file, keeping the keys already there that are not the
// permit's. Returns false when the file could not be written (the old one stays whole).
bool savepermit(const QString& path, const Permit& permit);

// "dd.mm.yyyy"; parsing accepts one- or two-digit days and months and gives a null date
// for anything else.
QString formatPermitDate(QDate date);
QDate parsePermitDate(const QString& text);

// True when the path names a permit file by its extension (exactly, as the path gives it).
bool isPermitPath(const QString& path);

} // namespace zvq
