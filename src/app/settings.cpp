/*
 * Loads and saves the program's settings in the "main" section of an INI profile. loadini reads
 * each key with the field's current value as its default, so a missing or unparsable key leaves
 * the field as it was. It then fits the window rectangle and the list size to the given screen.
 * saveini writes the fields back, skips some of them depending on its flags, and reports whether
 * the file could be written.
 */
#include "app/settings.h"

#include "base/profile.h"

#include <algorithm>

namespace zvq {
namespace {
constexpr QStringView kMain = u"main";
} // namespace

// Integer halving centres the design size on the screen; for example, a 1920-wide screen and an
// 800-wide design size give x = 560. A screen smaller than the design size gives negative
// coordinates.
QRect centredWindow(const QSize& screen) {
    const QSize d = Settings::kDesignSize;
    return QRect((screen.width() - d.width()) / 2, (screen.height() - d.height()) / 2, d.width(),
                 d.height());
}

// The upper bound is half the screen, but never less than kListMinimum, so the bound is never
// below the minimum. For example, a 1000x600 screen and a requested 900x100 give a width of 500,
// and the height rises to the minimum height.
QSize clampListSize(QSize size, const QSize& screen) {
    const QSize maxi(std::max(Settings::kListMinimum.width(), screen.width() / 2),
                     std::max(Settings::kListMinimum.height(), screen.height() / 2));
    return size.expandedTo(Settings::kListMinimum).boundedTo(maxi);
}

void loadini(const QString& file, Settings& s, const QSize& screen) {
    const ProfileFile ini(file);
    s.datapath = ini.readString(kMain, u"datapath", s.datapath);
    s.blank = ini.readString(kMain, u"blank", s.blank);
    s.startdir = ini.readString(kMain, u"startdir", s.startdir);

    // Only the first character of these four values is kept, whatever the file holds.
    s.e1 = ini.readString(kMain, u"e1", s.e1).left(1);
    s.e2 = ini.readString(kMain, u"e2", s.e2).left(1);
    s.e4 = ini.readString(kMain, u"e4", s.e4).left(1);
    s.e5 = ini.readString(kMain, u"e5", s.e5).left(1);
    s.banner = ini.readString(kMain, u"banner", s.banner);

    s.cc = ini.readBool(kMain, u"cc", s.cc);
    s.nb = ini.readBool(kMain, u"nb", s.nb);
    s.sk = ini.readBool(kMain, u"sk", s.sk);
    s.dt2 = ini.readBool(kMain, u"dt2", s.dt2);
    s.chbcut = ini.readBool(kMain, u"chbcut", s.chbcut);

    // Position keys missing from the file fall back to the current window, or to the centred
    // design rectangle if that window is invalid.
    const QRect cur = s.window.isValid() ? s.window : centredWindow(screen);
    int x = ini.readInteger(kMain, u"x", cur.x());
    int y = ini.readInteger(kMain, u"y", cur.y());
    int w = ini.readInteger(kMain, u"w", cur.width());
    int h = ini.readInteger(kMain, u"h", cur.height());
    // The max() keeps the upper bound at or above the lower one, as std::clamp requires.
    w = std::clamp(w, Settings::kMinimumSize.width(), std::max(screen.width(), Settings::kMinimumSize.width()));
    h = std::clamp(h, Settings::kMinimumSize.height(), std::max(screen.height(), Settings::kMinimumSize.height()));
    // The left and top edges may start at most 300 px before the screen's right and bottom edges.
    x = std::min(x, screen.width() - 300);
    y = std::min(y, screen.height() - 300);
    // A window whose right edge would lie left of x = 300 is moved so that the edge sits at 300.
    // For example, w = 500 and x = -400 become x = -200. A negative y becomes 0.
    s.window = QRect(x + w > 299 ? x : 300 - w, y < 0 ? 0 : y, w, h);

    s.list = clampListSize(QSize(ini.readInteger(kMain, u"tvw", s.list.width()),
                                 ini.readInteger(kMain, u"tvh", s.list.height())),
                           screen);

    // A mode outside the menu's four items keeps the design-time mode.
    const int mode = ini.readInteger(kMain, u"mode", 2);
    s.mode = mode >= 0 && mode < Settings::kModeCount ? mode : 2;
}

bool saveini(const QString& file, const Settings& s, bool datafallback, bool maximized) {
    ProfileFile ini(file);
    // With datafallback set, any datapath line already in the file is left untouched.
    if (!datafallback)
        ini.writeString(kMain, u"datapath", s.datapath);
    ini.writeString(kMain, u"blank", s.blank);
    ini.writeString(kMain, u"startdir", s.startdir);
    if (s.mode >= 0)
        ini.writeInteger(kMain, u"mode", s.mode);
    ini.writeString(kMain, u"e1", s.e1);
    ini.writeString(kMain, u"e2", s.e2);
    ini.writeString(kMain, u"e4", s.e4);
    ini.writeString(kMain, u"e5", s.e5);
    ini.writeString(kMain, u"banner", s.banner);
    ini.writeBool(kMain, u"cc", s.cc);
    ini.writeBool(kMain, u"nb", s.nb);
    ini.writeBool(kMain, u"sk", s.sk);
    ini.writeBool(kMain, u"dt2", s.dt2);
    ini.writeBool(kMain, u"chbcut", s.chbcut);
    // When maximized, the x, y, w and h lines already in the file keep their earlier values.
    if (!maximized) {
        ini.writeInteger(kMain, u"x", s.window.x());
        ini.writeInteger(kMain, u"y", s.window.y());
        ini.writeInteger(kMain, u"w", s.window.width());
        ini.writeInteger(kMain, u"h", s.window.height());
    }
    ini.writeInteger(kMain, u"tvw", s.list.width());
    ini.writeInteger(kMain, u"tvh", s.list.height());
    return ini.save();
}

} // namespace zvq
