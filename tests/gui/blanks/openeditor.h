#pragma once

#include "core/blanks/blankfile.h"
#include "gui/blanks/blankcanvas.h"
#include "gui/blanks/blankeditor.h"
#include "gui/kit/msgbox.h"

#include "support/gui.h"
#include "support/sandbox.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace zvq::test {

// A blank on disk opened in a shown editor, the focus on its sheet.
struct OpenEditor {
    Sandbox box;
    QString path;
    MsgboxScript messages;
    BlankEditor editor;

    explicit OpenEditor(const std::vector<BlankRecord>& records) {
        path = box.write("Акт.zvqb", deflateblank(records));
        editor.openBlank("Акт", path);
        editor.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        canvas()->setFocus();
    }
    BlankCanvas* canvas() const { return editor.canvas(); }
    BlankDocument& doc() { return editor.document(); }
    // The records of the blank file as it is on disk now.
    std::vector<BlankRecord> saved() const {
        auto table = std::make_unique<BlankTable>();
        const BlankRead read = loadblank(path, *table);
        return {table->records.begin(), table->records.begin() + read.count};
    }
};

} // namespace zvq::test
