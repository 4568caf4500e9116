#pragma once

#include <QStringView>

namespace zvq::cyrillic {

enum class Shape {
    Lower, // мастер, оперативно-выездной
    Title, // Мастер, Римский-Корсаков, Кара-мурза
    Upper, // МАСТЕР, ОДС
    Other, // anything with a digit, a dot, a Latin letter, a bracket…
};

// Cyrillic letters only, in parts joined by single hyphens.
Shape shapeOf(QStringView w);

} // namespace zvq::cyrillic
