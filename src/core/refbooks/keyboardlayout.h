#pragma once

#include <QString>
#include <QStringView>

namespace zvq {

// Reads text typed with the Latin layout as the Cyrillic letters on the same keys of the
// Russian layout ("ljv" -> "дом"). A key's character is looked up at its first place in
// the table, so the punctuation keys always give the lower-case row: "." -> "ю",
// "/" -> ".". Every other character stays as it is.
QString latintocyr(QStringView text);

} // namespace zvq
