#pragma once

#include <QString>

namespace zvq {

// A number of one or two digits with a leading zero: 7 -> "07". The numbered names of the
// permit's fields ("cbbrig07") and of the blank's templates ("07ЧленБр") are built with it.
QString twoDigits(int n);

} // namespace zvq
