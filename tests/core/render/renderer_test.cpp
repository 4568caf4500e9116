#include "core/render/renderer.h"

#include "support/blankelement.h"

#include <gtest/gtest.h>

using namespace zvq;

namespace {

BlankRecord box(int left, int top, int w, int h, bool black, int kind, const QString& text) {
    test::BlankElement e(left, top, w, h);
    if (black)
        e.black();
    return e.kind(kind).text(text);
}

bool hasInk(const QImage& img, QRect r, QColor colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == colour)
                return true;
    return false;
}

bool hasDarkInk(const QImage& img, QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100)
                return true;
        }
    return false;
}

} // namespace

TEST(Renderer, SubstitutesDrawsAndKeepsTheBlankUntouched) {
    auto blank = std::make_unique<RenderTable>();
    const BlankRecord elements[] = {
        box(0, 0, 777, 60, true, 0, QString()),
        box(10, 10, 300, 20, false, 2, kTitleTemplate),
        box(10, 35, 300, 20, false, 2, QStringLiteral("Номер")),
        box(10, 1111, 300, 20, false, 2, QStringLiteral("Номер")),      // back page at y = 1
        box(10, 1110, 300, 20, true, 0, QString()),                     // front, below the page
        box(400, 1130, 300, 20, false, 0, QStringLiteral("Текст")),
    };
    for (const BlankRecord& e : elements)
        blank->table.records[blank->count++] = e;

    Permit permit;
    permit.setText(Field::Number, QStringLiteral("1234567"));
    FillOptions options;
    Renderer r;
    r.dorender(*blank, permit, options, false);
    EXPECT_FALSE(r.renderBusy());
    EXPECT_EQ(blank->table.records[2].textString(), QStringLiteral("Номер"));
    EXPECT_EQ(r.workingCopy()[2].textString(), QStringLiteral("1234567"));
    EXPECT_EQ(r.workingCopy()[1].kind, 3);

    const QImage& front = r.frontPage();
    const QImage& back = r.backPage();
    EXPECT_EQ(front.size(), QSize(777, 1095));
    EXPECT_EQ(front.pixelColor(5, 5), QColor(Qt::black)) << "ruling";
    EXPECT_TRUE(hasDarkInk(front, QRect(11, 10, 290, 18))) << "the title in black";
    EXPECT_FALSE(hasInk(front, QRect(11, 10, 290, 18), QColor(0, 0, 255)));
    EXPECT_TRUE(hasInk(front, QRect(11, 35, 290, 18), QColor(0, 0, 255))) << "values in blue";
    EXPECT_TRUE(hasInk(back, QRect(11, 1, 290, 18), QColor(0, 0, 255)));
    EXPECT_FALSE(hasInk(front, QRect(0, 1090, 777, 5), QColor(Qt::black)));
    EXPECT_TRUE(hasDarkInk(back, QRect(400, 20, 300, 18)));

    // "Не заполнять обратную сторону": back templates empty, fixed texts stay.
    options.noBackSide = true;
    r.dorender(*blank, permit, options, false);
    EXPECT_FALSE(hasInk(r.backPage(), QRect(11, 1, 290, 18), QColor(0, 0, 255)));
    EXPECT_TRUE(hasDarkInk(r.backPage(), QRect(400, 20, 300, 18)));
    EXPECT_TRUE(hasInk(r.frontPage(), QRect(11, 35, 290, 18), QColor(0, 0, 255)));
}

TEST(Renderer, EmptyBlankGivesWhitePages) {
    RenderTable blank;
    Renderer r;
    r.dorender(blank, Permit(), FillOptions(), true);
    EXPECT_FALSE(hasInk(r.frontPage(), QRect(0, 0, 777, 1095), QColor(Qt::black)));
    EXPECT_FALSE(r.renderBusy());
}
