/*
 * Reads and writes the program's options in the [main] section of a profile file, layering the
 * user's file over the administrator's defaults. loadini merges both into one in-memory profile,
 * then reads each field with the current value as fallback, clamping window and list geometry to
 * the screen. saveini writes back only the keys the user owns, skipping locked keys and untouched
 * administrator values. saveini relies on s.admin, which loadini fills, so locks apply on save
 * only after a load.
 */
#include "core/workspace/settings.h"

#include "core/base/profile.h"

#include <algorithm>

namespace zvq {
namespace {
constexpr QStringView kMain = u"main";
constexpr QStringView kLocked = u"locked";
} // namespace

bool AdminDefaults::has(QStringView key) const {
    return file.contains(kMain, key);
}

// Defaults to false, so a key or [locked] section that is absent leaves the key unlocked.
bool AdminDefaults::isLocked(QStringView key) const {
    return file.readBool(kLocked, key, false);
}

// Example: a 1920 x 1080 screen gives (300, 81, 1320, 918). A screen smaller than the design size
// gives a negative origin.
QRect centredWindow(const QSize& screen) {
    const QSize d = Settings::kDesignSize;
    return QRect((screen.width() - d.width()) / 2, (screen.height() - d.height()) / 2, d.width(),
                 d.height());
}

// The upper limit is never below the minimum, so expandedTo followed by boundedTo always lands in
// range. Example: a 200 x 150 screen caps at max(160, 100) by max(100, 75), which is 160 x 100.
QSize clampListSize(QSize size, const QSize& screen) {
    const QSize maxi(std::max(Settings::kListMinimum.width(), screen.width() / 2),
                     std::max(Settings::kListMinimum.height(), screen.height() / 2));
    return size.expandedTo(Settings::kListMinimum).boundedTo(maxi);
}

void loadini(const QString& file, Settings& s, const QSize& screen, const QString& adminFile) {
    s.admin.file = ProfileFile(adminFile);
    // The administrator's values, with the user's over every key not locked.
    ProfileFile ini = s.admin.file;
    const ProfileFile user(file);
    for (const QString& key : user.keys(kMain))
        if (!s.admin.isLocked(key))
            ini.writeString(kMain, key, user.readString(kMain, key));
    s.datapath = ini.readString(kMain, u"datapath", s.datapath);
    s.blank = ini.readString(kMain, u"blank", s.blank);
    s.startdir = ini.readString(kMain, u"startdir", s.startdir);
    s.journaldb = ini.readString(kMain, u"journaldb", s.journaldb);

    // left(1) keeps only the first character; an empty stored value stays empty.
    s.fill.brigadeSeparator = ini.readString(kMain, u"e1", s.fill.brigadeSeparator).left(1);
    s.fill.specialitySeparator = ini.readString(kMain, u"e2", s.fill.specialitySeparator).left(1);
    s.fill.timeSeparator = ini.readString(kMain, u"e4", s.fill.timeSeparator).left(1);
    s.fill.instructionSeparator = ini.readString(kMain, u"e5", s.fill.instructionSeparator).left(1);
    s.fill.banner = ini.readString(kMain, u"banner", s.fill.banner);

    s.fill.noHyphenation = ini.readBool(kMain, u"cc", s.fill.noHyphenation);
    s.fill.noBackSide = ini.readBool(kMain, u"nb", s.fill.noBackSide);
    s.fill.noDeclension = ini.readBool(kMain, u"sk", s.fill.noDeclension);
    s.fill.fourDigitYear = ini.readBool(kMain, u"dt2", s.fill.fourDigitYear);
    s.fill.dashEmpty = ini.readBool(kMain, u"chbcut", s.fill.dashEmpty);
    s.fill.shrinkUnfitted = ini.readBool(kMain, u"shrink", s.fill.shrinkUnfitted);
    s.fill.fitPrintable = ini.readBool(kMain, u"fitprintable", s.fill.fitPrintable);

    // The default, invalid QRect starts from the centred design-size window.
    const QRect cur = s.window.isValid() ? s.window : centredWindow(screen);
    int x = ini.readInteger(kMain, u"x", cur.x());
    int y = ini.readInteger(kMain, u"y", cur.y());
    int w = ini.readInteger(kMain, u"w", cur.width());
    int h = ini.readInteger(kMain, u"h", cur.height());
    // The upper bound uses max so the clamp range stays ordered on a screen smaller than the
    // minimum size.
    w = std::clamp(w, Settings::kMinimumSize.width(), std::max(screen.width(), Settings::kMinimumSize.width()));
    h = std::clamp(h, Settings::kMinimumSize.height(), std::max(screen.height(), Settings::kMinimumSize.height()));
    // Caps x and y so the left and top edges lie at least 300 px before the screen's right and
    // bottom edges.
    x = std::min(x, screen.width() - 300);
    y = std::min(y, screen.height() - 300);
    // Example: w = 800 and x = -600 give x + w = 200, which is not above 299, so x becomes 300 -
    // 800 = -500 and 300 px stay on the screen. A negative y becomes 0.
    s.window = QRect(x + w > 299 ? x : 300 - w, y < 0 ? 0 : y, w, h);

    s.list = clampListSize(QSize(ini.readInteger(kMain, u"tvw", s.list.width()),
                                 ini.readInteger(kMain, u"tvh", s.list.height())),
                           screen);

    // A mode outside the menu's four items keeps the design-time mode.
    const int mode = ini.readInteger(kMain, u"mode", 2);
    // Valid modes are 0 to kModeCount - 1.
    s.mode = mode >= 0 && mode < Settings::kModeCount ? mode : 2;
}

SaveResult saveini(const QString& file, const Settings& s, bool datafallback, bool maximized) {
    ProfileFile ini(file);
    // Example: the administrator sets blank=A, and the user's file has no blank key while the
    // value is still A. Nothing is written, so a later change of the administrator's blank reaches
    // the user.
    const auto put = [&](QStringView key, const QString& value) {
        if (s.admin.isLocked(key))
            return;
        if (!ini.contains(kMain, key) && s.admin.has(key) &&
            s.admin.file.readString(kMain, key) == value)
            return;
        ini.writeString(kMain, key, value);
    };
    const auto putInteger = [&](QStringView key, int value) { put(key, QString::number(value)); };
    const auto putBool = [&](QStringView key, bool value) { putInteger(key, value ? 1 : 0); };
    // A fallback folder is not saved, so the configured path survives until the folder answers
    // again.
    if (!datafallback)
        put(u"datapath", s.datapath);
    put(u"blank", s.blank);
    put(u"startdir", s.startdir);
    put(u"journaldb", s.journaldb);
    // A mode of -1 means no view mode is checked, and the stored key keeps its old value.
    if (s.mode >= 0)
        putInteger(u"mode", s.mode);
    put(u"e1", s.fill.brigadeSeparator);
    put(u"e2", s.fill.specialitySeparator);
    put(u"e4", s.fill.timeSeparator);
    put(u"e5", s.fill.instructionSeparator);
    put(u"banner", s.fill.banner);
    putBool(u"cc", s.fill.noHyphenation);
    putBool(u"nb", s.fill.noBackSide);
    putBool(u"sk", s.fill.noDeclension);
    putBool(u"dt2", s.fill.fourDigitYear);
    putBool(u"chbcut", s.fill.dashEmpty);
    putBool(u"shrink", s.fill.shrinkUnfitted);
    putBool(u"fitprintable", s.fill.fitPrintable);
    // While the window is maximised the file keeps the last normal bounds.
    if (!maximized) {
        putInteger(u"x", s.window.x());
        putInteger(u"y", s.window.y());
        putInteger(u"w", s.window.width());
        putInteger(u"h", s.window.height());
    }
    putInteger(u"tvw", s.list.width());
    putInteger(u"tvh", s.list.height());
    return ini.save();
}

} // namespace zvq
