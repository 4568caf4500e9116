/*
 * Builds settings from an administrator file that has a locked section, then opens the settings
 * tab on them. It checks, by object name, which widgets are disabled with a tooltip naming that
 * file and which stay editable. Loading comes before the tab is built, and showSettings() runs on
 * the already loaded Settings.
 */
#include "gui/workspace/settingstab.h"

#include "core/workspace/folders.h"
#include "core/workspace/settings.h"

#include "support/sandbox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace zvq;

// What the administrator locked is shown and cannot be changed; the rest stays the user's.
TEST(SettingsTab, OptionsTheAdministratorLockedAreDisabledWithTheirSource) {
    test::Sandbox box;
    // The file sets and locks datapath and cc; journaldb is set but has no entry under [locked].
    const QString admin = box.write("zolvek.ini", "[main]\r\ndatapath=/srv/zvq/\r\ncc=1\r\n"
                                                  "journaldb=host=db\r\n[locked]\r\ndatapath=1\r\ncc=1\r\n");
    Settings settings;
    loadini(box.path() + "/user.ini", settings, QSize(1920, 1080), admin);
    Folders folders;
    SettingsTab tab(settings, folders);
    tab.showSettings();

    const auto widget = [&](const char* name) {
        QWidget* w = tab.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    for (const char* name : {"edatapath", "sbsearchblank", "breatore", "bapply", "chbhyper"}) {
        EXPECT_FALSE(widget(name)->isEnabled()) << name;
        // The tooltip is the fixed prefix followed by the administrator file's full path, as
        // box.write returned it.
        EXPECT_EQ(widget(name)->toolTip(), QStringLiteral("Задано администратором: ") + admin) << name;
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget("edatapath"))->text(), QStringLiteral("/srv/zvq/"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(widget("chbhyper"))->isChecked());
    // A default that is not locked is only a default.
    for (const char* name : {"rbjournalserver", "ejournaldb", "bjournalapply", "chbnoback", "ezap"})
        EXPECT_TRUE(widget(name)->isEnabled()) << name;
    EXPECT_TRUE(qobject_cast<QRadioButton*>(widget("rbjournalserver"))->isChecked());
}
