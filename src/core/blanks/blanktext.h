#pragma once

#include "core/blanks/blankrecord.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zvq {

// A blank as text, one element per line, ten TAB-separated fields:
//   left top width height black kind fontname size bold text
// with backslash, TAB, CR and LF inside the strings written as \\ \t \r \n. Empty lines and
// lines starting with '#' are skipped, so a blank's source can carry comments. The standard
// blank is kept in this form, and `zvq blank dump | build` speak it.

// The line of one record, its numbers as stored.
QString blankTextLine(const BlankRecord& record);

struct BlankText {
    std::vector<BlankRecord> records; // at most 513
    qsizetype errorLine = 0;           // 1-based line of the first error; 0 when none
    QString error;                     // why that line is not a record
    bool tooMany = false;              // a 514th record was met
};

// Reads the text form. The first line that is not a record, or a 514th record, stops the
// reading; a text of any length is read in one pass.
BlankText parseBlankText(QStringView text);

} // namespace zvq
