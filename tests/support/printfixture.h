#pragma once

#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "core/output/permitsheets.h"
#include "core/permit/permitfile.h"

#include <memory>

namespace zvq::test {

inline const QString kPermitFile = QStringLiteral(ZVQ_SUPPORT_FIXTURES "/permit.zvqp");

// The standard blank and a filled permit under its document name, as the permit tab
// hands them to the print command.
struct PrintFixture {
    std::unique_ptr<RenderTable> blank = std::make_unique<RenderTable>();
    PermitSource source;

    PrintFixture() {
        readblank(kStandardBlankResource, *blank);
        source.blank = blank.get();
        source.permit = readPermitFile(kPermitFile).permit;
        source.docname = QStringLiteral("Наряд 274");
    }
};

// Texts that the standard blank puts on one side of this permit only: the front names
// the number, the place and the persons in the dative; the back the persons as they sign.
inline const QStringList kFrontTexts = {QStringLiteral("НАРЯД - ДОПУСК № 274"),
                                        QStringLiteral("Южные электрические сети"),
                                        QStringLiteral("Степанову Г.Д. гр. V"),
                                        QStringLiteral("Лебедеву О.С. гр. IV"),
                                        QStringLiteral("Панов Р.Е. гр. III: электрослесарь"),
                                        QStringLiteral("Замена трансформатора тока"),
                                        QStringLiteral("03.02.27"),
                                        QStringLiteral("9-30"),
                                        QStringLiteral("Работать в диэлектрических перчатках")};
inline const QStringList kBackTexts = {QStringLiteral("Рабочие места подготовлены"),
                                       QStringLiteral("Кузнецова Т.В. гр. IV"),
                                       QStringLiteral("Изменения в составе бригады")};

} // namespace zvq::test
