#pragma once

// The main window of a fresh home at the design size, showing the filled permit, on the
// plain screen or on the one with a device pixel ratio of 2; and keystrokes into its
// fields. Shared by the benchmarks of the pause that follows a keystroke.
#include "app/mainwindow.h"
#include "gui/permit/permitpages.h"
#include "gui/permit/permittab.h"
#include "gui/refbooks/picker.h"
#include "permitfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <memory>

namespace zvq::bench {

struct PermitWindow {
    QTemporaryDir home;
    std::unique_ptr<MainWindow> w;

    explicit PermitWindow(bool hidpi = false) {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
        w = std::make_unique<MainWindow>();
        StartOptions o;
        o.programPath = home.path() + "/zolvek";
        w->start(o);
        w->resize(1320, 918);
        w->show();
        QApplication::processEvents();
        if (hidpi) {
            for (QScreen* s : QGuiApplication::screens())
                if (s->name() == QStringLiteral("screen2"))
                    w->windowHandle()->setScreen(s);
            QApplication::processEvents();
        }
        tab()->pages()->setPermit(filledPermit());
        tab()->renderPermit();
        tab()->buildPreview();
    }
    PermitTab* tab() const { return w->permitTab(); }

    // The text box of a field the user types into.
    QLineEdit* textBox(Field field) const {
        QWidget* widget = tab()->pages()->findChild<QWidget*>(fieldDef(field).name);
        if (auto* picker = qobject_cast<Picker*>(widget))
            return picker->textBox();
        return qobject_cast<QLineEdit*>(widget);
    }
};

// A keystroke into a field, then the next one taking it back: one value changes each time.
class Keystrokes {
public:
    explicit Keystrokes(QLineEdit* box) : box_(box), before_(box->text()), after_(before_ + u'7') {}
    void type() { box_->setText((typed_ = !typed_) ? after_ : before_); }

private:
    QLineEdit* box_;
    QString before_;
    QString after_;
    bool typed_ = false;
};

// The pause after a keystroke into `field`, timed: the render and the preview built from
// it. The keystroke itself is out of the timing.
inline void pauseToPreview(benchmark::State& state, PermitWindow& window, Field field) {
    Keystrokes keys(window.textBox(field));
    for (auto _ : state) {
        state.PauseTiming();
        keys.type();
        state.ResumeTiming();
        window.tab()->renderPermit();
        window.tab()->buildPreview();
    }
}

} // namespace zvq::bench
