/*
 * Writes the fuzz bytes as a settings file and loads it against a 1920 x 1080 screen, then checks
 * the limits. It saves and loads again, checks the limits once more, and requires the window,
 * mode, two fill flags and list size to come back unchanged.
 */
#include "core/workspace/settings.h"

#include "common/fuzzinit.h"

#include <QFile>

#include <cstdint>

using namespace zvq;

// Any bytes as the settings file: what loadini makes of them stays within the limits the
// window and the options have, and saving and loading them again keeps within them too.
namespace {

// The window and list may be no smaller than their minimums. The window may be no larger than the
// screen, unless the minimum is larger. Its right edge must reach x = 300. Each separator may hold
// at most one character.
void check(const Settings& s, const QSize& screen) {
    const bool ok =
        s.mode >= 0 && s.mode < Settings::kModeCount && s.fill.brigadeSeparator.size() <= 1 &&
        s.fill.specialitySeparator.size() <= 1 && s.fill.timeSeparator.size() <= 1 &&
        s.fill.instructionSeparator.size() <= 1 &&
        s.window.width() >= Settings::kMinimumSize.width() &&
        s.window.height() >= Settings::kMinimumSize.height() &&
        s.window.width() <= std::max(screen.width(), Settings::kMinimumSize.width()) &&
        s.window.height() <= std::max(screen.height(), Settings::kMinimumSize.height()) &&
        s.window.top() >= 0 && s.window.left() + s.window.width() >= 300 &&
        s.list.width() >= Settings::kListMinimum.width() &&
        s.list.height() >= Settings::kListMinimum.height();
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = fuzzScratch() + QStringLiteral("/zolvek.ini");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QSize screen(1920, 1080);
    Settings s;
    loadini(file, s, screen);
    check(s, screen);
    if (!saveini(file, s, false, false))
        __builtin_trap();
    Settings again;
    loadini(file, again, screen);
    check(again, screen);
    if (again.window != s.window || again.mode != s.mode || again.fill.noHyphenation != s.fill.noHyphenation ||
        again.fill.dashEmpty != s.fill.dashEmpty || again.list != s.list)
        __builtin_trap();
    return 0;
}
