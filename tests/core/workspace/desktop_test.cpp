/*
 * Tests desktop integration: desktopExec builds the Exec value of a desktop entry from a program
 * path, and registerfiletypes writes a MIME package and an entry under the sandbox's .local/share,
 * after which isassociated recognises that exact program path.
 */
#include "core/workspace/desktop.h"

#include "support/sandbox.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvq;

TEST(Desktop, ExecQuotesThePathAsDesktopEntriesRequire) {
    struct Case {
        QString program;
        QString exec;
    } cases[] = {
        {QStringLiteral("/opt/zolvek"), QStringLiteral("\"/opt/zolvek\" %f")},
        {QStringLiteral("/home/u/Мои программы/zolvek"),
         QStringLiteral("\"/home/u/Мои программы/zolvek\" %f")},
        // ", `, $ and \ are escaped inside the quotes, then backslashes doubled for the key.
        {QStringLiteral("/a\"b`c$d\\e"), QStringLiteral("\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\" %f")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopExec(c.program), c.exec) << c.program.toStdString();
}

TEST(Desktop, RegistrationMakesTheProgramAssociatedForThisPathOnly) {
    test::Sandbox box;
    const QString program = box.path() + "/bin/zolvek";
    EXPECT_FALSE(isassociated(program));
    registerfiletypes(program);
    EXPECT_TRUE(isassociated(program));
    // The association holds only for the exact path registered, not for a path that merely starts
    // with it.
    EXPECT_FALSE(isassociated(program + "2"));
    EXPECT_TRUE(QFileInfo::exists(box.path() + "/.local/share/mime/packages/zolvek-zvqp.xml"));
    const QByteArray entry = test::readAll(box.path() + "/.local/share/applications/" + kDesktopEntryName);
    EXPECT_TRUE(entry.contains("MimeType=application/x-zvqp;"));
}
