#pragma once

#include <QString>
#include <QWidget>

namespace zvq::test {

// Types text the way a keyboard does, one key press and release per character, including
// characters QTest has no key for (Cyrillic, "№").
void typeText(QWidget* widget, const QString& text);

} // namespace zvq::test
