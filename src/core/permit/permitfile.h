#pragma once

#include "core/base/profile.h"
#include "core/permit/permit.h"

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

enum class PermitFileError {
    None,
    Unreadable, // missing, a folder, or could not be read
    NotAPermit, // read, but without the section "main"
};

struct PermitRead {
    Permit permit;
    PermitFileError error = PermitFileError::None;
    bool ok() const { return error == PermitFileError::None; }
};

// Reads a permit file; unparsable dates become `today`. A failed read says why and never
// passes for an empty permit.
PermitRead readPermitFile(const QString& path, QDate today = QDate::currentDate());
// The permit in a profile already read.
Permit readpermit(const ProfileFile& ini, QDate today = QDate::currentDate());

// Writes the permit into the file, keeping the keys already there that are not the
// permit's. The result says whether the file was written, and why not (the old one stays whole).
SaveResult savepermit(const QString& path, const Permit& permit);

// "dd.mm.yyyy"; parsing accepts one- or two-digit days and months and gives a null date
// for anything else.
QString formatPermitDate(QDate date);
QDate parsePermitDate(const QString& text);

// True when the path names a permit file by its extension (exactly, as the path gives it).
bool isPermitPath(const QString& path);

} // namespace zvq
