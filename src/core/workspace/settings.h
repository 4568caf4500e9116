#pragma once

#include "core/base/profile.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace zvq {

// How a permit is laid onto the blank: the options of the settings tab's group
// "Заполнение наряда" and the banner line.
struct FillOptions {
    QString brigadeSeparator = QStringLiteral(",");     // between brigade members
    QString specialitySeparator = QStringLiteral(":");  // between a member and the speciality
    QString timeSeparator = QStringLiteral("-");        // between hours and minutes
    QString instructionSeparator = QStringLiteral(","); // between separate instructions
    QString banner = QStringLiteral("не работай на незаземленных токоведущих частях - это смертельно");

    bool noHyphenation = false; // "Не расставлять переносы"
    bool noBackSide = false;    // "Не заполнять обратную сторону"
    bool noDeclension = false;  // "Не склонять фамилии"
    bool fourDigitYear = false; // "В датах год - четыре цифры"
    bool dashEmpty = false;     // "Отчеркивать незаполненное"
    bool shrinkUnfitted = false; // "Ужимать не поместившиеся значения"
    // "Вписывать в область печати": a sheet whose ink at its true scale would reach where
    // the printer cannot print is scaled into the printer's printable area. On unless the
    // user wants the true scale whatever the printer cuts off.
    bool fitPrintable = true;
};

// The administrator's settings file: the same section and keys as the user's. Its values
// are what a key is at a user's first start and for as long as the user has not set it; a
// key named with a true value in its section [locked] is the administrator's alone: the
// user's file cannot change it, and the settings tab shows it disabled.
//   [main]
//   datapath=/srv/zvq/ZVQData/
//   [locked]
//   datapath=1
struct AdminDefaults {
    ProfileFile file;

    bool has(QStringView key) const;
    bool isLocked(QStringView key) const;
};
inline const QString kAdminSettingsFile = QStringLiteral("/etc/zolvek/zolvek.ini");

// Every option the settings file keeps. The defaults are the controls' design-time
// states: loading a key that is absent or not a number leaves the current value.
struct Settings {
    QString datapath;
    QString blank;
    QString startdir;
    // Where the journal lives: empty for "Journal.dat" of the working folder, else a libpq
    // connection string of a PostgreSQL server, never with a password in it.
    QString journaldb;
    int mode = 2; // checked view mode 0..3; -1 when none is checked (then not written)

    FillOptions fill;

    QRect window; // main window: frame left/top, client width/height
    QSize list = QSize(283, 237); // the drop-down list window

    AdminDefaults admin; // what loadini read from the administrator's file

    static constexpr int kModeCount = 4;
    static constexpr QSize kDesignSize = QSize(1320, 918);
    static constexpr QSize kMinimumSize = QSize(800, 600);
    static constexpr QSize kListMinimum = QSize(160, 100);
};

// The main window centred on the screen at its design size (rounding toward zero).
QRect centredWindow(const QSize& screen);

// The drop-down list's limits: at least 160 x 100, at most half the screen.
QSize clampListSize(QSize size, const QSize& screen);

// Reads the administrator's file `adminFile` (missing: no defaults) and the user's settings
// file over `s`: a key the user's file has wins unless the administrator locked it. Window
// bounds are clamped to the screen and placed so that at least 300 px of the window stay
// on it horizontally.
void loadini(const QString& file, Settings& s, const QSize& screen,
             const QString& adminFile = kAdminSettingsFile);

// Writes every key the user decides: not the locked ones, and not one the user's file does
// not have yet while it still holds the administrator's value, so that a default the
// administrator changes later reaches the user. The working folder is not written when it
// is a fallback for an unreachable one; the window bounds are not written while the window
// is maximised. The result says whether the file was written, and why not.
SaveResult saveini(const QString& file, const Settings& s, bool datafallback, bool maximized);

} // namespace zvq
