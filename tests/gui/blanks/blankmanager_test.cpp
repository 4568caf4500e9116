/*
 * Tests for the blank manager window, run on a sandboxed data folder. Each test drives the manager
 * with keys, mouse clicks and modal dialogs, then checks the list rows, the files on disk, the
 * emitted signals and the messages shown. The Manager fixture writes the read-only standard blank
 * and some empty blanks, points the manager at the folder and waits for it to become active.
 * MsgboxScript records every message box and answers each one with the answer last set by
 * answer(). whenModal is given the steps to take inside the dialog or menu that the following call
 * opens, so it is always set up before that call.
 */
#include "app/mainwindow.h"
#include "core/blanks/blankfile.h"
#include "core/blanks/standardblank.h"
#include "gui/blanks/blankeditor.h"
#include "gui/blanks/blankmanager.h"
#include "gui/blanks/renamedialog.h"
#include "gui/permit/permittab.h"
#include "gui/kit/msgbox.h"

#include "support/blankelement.h"
#include "support/gui.h"
#include "support/sandbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zvq;
using test::whenModal;

namespace {

// Matched exactly, including the CRLF and the trailing spaces; F2, Delete and F4 on the standard
// blank each expect one of these.
const QString kRenameRefused = QStringLiteral(
    "Невозможно переименовать стандартный бланк.   \r\nНо вы можете создать его копию и работать с ней.   ");
const QString kDeleteRefused = QStringLiteral(
    "Невозможно удалить стандартный бланк.   \r\nНо вы можете создать его копию и работать с ней.   ");
const QString kEditRefused = QStringLiteral(
    "Невозможно редактировать стандартный бланк.   \r\nНо вы можете создать его копию и работать с ней.   ");

// A working folder with the read-only standard blank and a few more, and a manager on it.
struct Manager {
    // Members are initialised in declaration order: datapath needs box already built, and messages
    // exists before the manager can show anything. Destruction runs in reverse, so the manager
    // goes before the folder.
    test::Sandbox box;
    // Ends with a slash because it is handed both to setFolder and to blankpath, which append
    // names to it.
    QString datapath = box.path() + "/data/";
    MsgboxScript messages;
    BlankManager manager;

    // Each name becomes an empty blank next to the standard one. inUse names the blank the manager
    // is told is in use, which is the standard blank unless given.
    explicit Manager(const QStringList& names, const QString& inUse = kStandardBlankName) {
        QFile resource(kStandardBlankResource);
        resource.open(QIODevice::ReadOnly);
        const QString standard = box.write("data/" + kStandardBlankName + kBlankExtension, resource.readAll());
        // The copy is made read-only like a real standard blank; CopiesLandAtTheEndSelected checks
        // that copies made from it are writable again.
        QFile::setPermissions(standard, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        for (const QString& name : names)
            box.write("data/" + name + kBlankExtension, deflateblank({}));
        // Called after all files are written, so the list holds every one of them. Files written
        // later appear only after a refresh (see RefreshReadsTheFolderAgain).
        manager.setFolder(datapath, inUse);
        manager.show();
        manager.activateWindow();
        // Key clicks that trigger window shortcuts need the window to be active; the wait fails
        // the test if it never activates.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&manager));
        manager.list()->setFocus();
    }
    // Maps each row's shown text back to a blank name with blankname, in list order.
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < manager.list()->count(); ++i)
            out << blankname(manager.list()->item(i)->text());
        return out;
    }
    void select(int row) { manager.list()->setCurrentRow(row); }
    void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(manager.list(), Qt::Key(key), mods);
    }
    // Needs at least one shown message, which is why the tests assert on shown() first.
    const ShownMessage& last() const { return messages.shown().back(); }
};

TEST(BlankManager, TheStandardBlankIsNeitherRenamedNorDeletedNorEdited) {
    Manager m({"Акт", "бланк Б"});
    BlankEditor editor;
    m.manager.setEditor(&editor);
    EXPECT_EQ(m.names(), (QStringList{kStandardBlankName, "Акт", "бланк Б"}));
    EXPECT_EQ(m.manager.list()->currentRow(), 0);

    // Each refused key is paired with the exact text its warning must carry.
    const struct {
        int key;
        QString text;
    } refusals[] = {{Qt::Key_F2, kRenameRefused}, {Qt::Key_Delete, kDeleteRefused}, {Qt::Key_F4, kEditRefused}};
    for (const auto& r : refusals) {
        m.key(r.key);
        ASSERT_FALSE(m.messages.shown().empty());
        EXPECT_EQ(m.last().text, r.text);
        EXPECT_EQ(m.last().caption, " Сообщение");
        EXPECT_EQ(m.last().icon, MsgIcon::Warning);
    }
    // Exactly three messages: one per key and nothing else.
    EXPECT_EQ(m.messages.shown().size(), 3u);
    EXPECT_FALSE(editor.document().opened());
    EXPECT_TRUE(QFileInfo::exists(blankpath(m.datapath, kStandardBlankName)));
}

// Without an editor, F4 does nothing and shows nothing, and the sb3 button is disabled.
TEST(BlankManager, EditWaitsForTheEditorAndReportsAVanishedFile) {
    Manager m({"Акт"});
    m.select(1);
    EXPECT_FALSE(m.manager.findChild<QToolButton*>("sb3")->isEnabled());
    m.key(Qt::Key_F4);
    EXPECT_TRUE(m.messages.shown().empty());

    BlankEditor editor;
    m.manager.setEditor(&editor);
    // The file is removed after listing, so the row is still there; F4 then reports the missing
    // file and neither opens the editor nor hides the manager.
    QFile::remove(blankpath(m.datapath, "Акт"));
    m.key(Qt::Key_F4);
    ASSERT_EQ(m.messages.shown().size(), 1u);
    EXPECT_EQ(m.last().text, "Файл не найден!");
    EXPECT_EQ(m.last().caption, " Ошибка");
    EXPECT_EQ(m.last().icon, MsgIcon::Error);

    EXPECT_TRUE(m.manager.isVisible());
    EXPECT_FALSE(editor.isVisible());

    // Written again under the same name, the blank opens: the editor shows it and the manager
    // hides.
    m.box.write("data/Акт.zvqb", deflateblank({}));
    m.key(Qt::Key_F4);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.windowTitle(), " Акт");
    EXPECT_TRUE(editor.holds(blankpath(m.datapath, "Акт")));
    EXPECT_FALSE(m.manager.isVisible());
    editor.close();
}

// No row is selected beforehand, and the list starts on row 0, so both copies are made from the
// standard blank. The first copy gets the plain copy name, and the second gets "(2)" because that
// name is taken. Each copy is appended last and selected, ending at row 3.
TEST(BlankManager, CopiesLandAtTheEndSelected) {
    Manager m({"Акт"});
    m.key(Qt::Key_V, Qt::ControlModifier);
    m.select(0);
    m.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.names(), (QStringList{kStandardBlankName, "Акт", "Копия Стандартный бланк",
                                      "Копия (2) Стандартный бланк"}));
    EXPECT_EQ(m.manager.list()->currentRow(), 3);
    EXPECT_TRUE(QFileInfo(blankpath(m.datapath, "Копия (2) Стандартный бланк")).isWritable());

    // A copy that cannot be written is reported.
    QFile::setPermissions(m.datapath, QFile::ReadOwner | QFile::ExeOwner);
    // The rest runs only if the permission change really made the folder unwritable; the failed
    // copy is reported and the list keeps its four rows.
    if (!QFileInfo(m.datapath).isWritable()) {
        m.select(1);
        m.key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_FALSE(m.messages.shown().empty());
        EXPECT_EQ(m.last().text, "Не удалось сделать копию!");
        EXPECT_EQ(m.names().size(), 4);
    }
    // Write permission comes back before the fixture and its folder are destroyed.
    QFile::setPermissions(m.datapath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Rows: standard, А, Б, В, with Б in use at row 2. The first Delete gets the default No and
// removes nothing.
TEST(BlankManager, DeleteAsksWithNoTheDefaultAndAppliesTheNextWhenTheOneInUseGoes) {
    Manager m({"А", "Б", "В"}, "Б");
    QSignalSpy applied(&m.manager, &BlankManager::blankInUseChanged);
    m.select(2);
    m.key(Qt::Key_Delete); // unanswered: No
    ASSERT_EQ(m.messages.shown().size(), 1u);
    EXPECT_EQ(m.last().text, "Удалить бланк \"Б\"?");
    EXPECT_EQ(m.last().caption, " Подтверждение");
    EXPECT_EQ(m.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(m.last().defaultButton, MsgAnswer::No);
    EXPECT_EQ(m.names().size(), 4);

    // With Yes, Б goes; В slides up to row 2 and, as the next blank, becomes the one in use,
    // announced once by name.
    m.messages.answer(MsgAnswer::Yes);
    m.key(Qt::Key_Delete);
    EXPECT_EQ(m.names(), (QStringList{kStandardBlankName, "А", "В"}));
    EXPECT_FALSE(QFileInfo::exists(blankpath(m.datapath, "Б")));
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].toString(), "В");
    EXPECT_EQ(m.manager.nameInUse(), "В");
    EXPECT_EQ(m.manager.list()->currentRow(), 2);

    // Deleting one before the blank in use keeps it in use.
    m.select(1);
    m.messages.answer(MsgAnswer::Yes);
    m.key(Qt::Key_Delete);
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(m.manager.folder().inUse(), 1);
    EXPECT_EQ(m.manager.nameInUse(), "В");
}

// Return applies the selected blank, passing its name and full path, and leaves the manager open.
TEST(BlankManager, EnterAndDoubleClickApply) {
    Manager m({"Акт"});
    QSignalSpy applied(&m.manager, &BlankManager::blankInUseChanged);
    m.select(1);
    m.key(Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].toString(), "Акт");
    EXPECT_EQ(applied[0][1].toString(), blankpath(m.datapath, "Акт"));
    EXPECT_EQ(m.manager.folder().inUse(), 1);
    EXPECT_TRUE(m.manager.isVisible()); // the manager stays open

    m.select(0);
    QListWidget* lv = m.manager.list();
    const QRect row = lv->visualItemRect(lv->item(0));
    // A single click comes before the double click, as a real mouse delivers them; the double
    // click applies the standard blank at row 0.
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[1][0].toString(), kStandardBlankName);

    // Escape on the list closes the manager.
    QTest::keyClick(lv, Qt::Key_Escape);
    EXPECT_FALSE(m.manager.isVisible());
}

// "Акт" is in use and is renamed. The dialog offers the current name and disables OK for an empty
// or all-space name. It drops typed ? and *, and turns pasted / and : into underscores. OK is
// refused for a name that differs only by letter case, and surrounding spaces are trimmed on OK.
TEST(BlankManager, RenameDialogRefusesWhatAFileNameCannotCarry) {
    Manager m({"Акт", "бланк Б"}, "Акт");
    QSignalSpy applied(&m.manager, &BlankManager::blankInUseChanged);
    QSignalSpy renamed(&m.manager, &BlankManager::blankInUseRenamed);
    m.select(1);
    QString offered;
    // The steps run inside the rename dialog, which the F2 below opens modally.
    whenModal([&] {
        RenameDialog* d = m.manager.renameDialog();
        auto* ename = d->findChild<QLineEdit*>("ename");
        auto* bok = d->findChild<QPushButton*>("bok");
        offered = ename->text();
        EXPECT_EQ(d->windowTitle(), " Переименовать бланк");
        ename->clear();
        EXPECT_FALSE(bok->isEnabled());
        test::typeText(ename, "   ");
        EXPECT_FALSE(bok->isEnabled());
        ename->clear();
        test::typeText(ename, "а?б*");
        EXPECT_EQ(ename->text(), "аб");
        ename->clear();
        QApplication::clipboard()->setText("a/b:c");
        QTest::keyClick(ename, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(ename->text(), "a_b_c");
        // The same name in other letters is taken; the dialog stays.
        ename->setText("БЛАНК б");
        bok->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m.last().text, "Бланк с таким именем уже существует!");
        EXPECT_EQ(m.last().caption, " Невозможно переименовать");
        ename->setText(" a_b_c ");
        bok->click();
    });
    m.key(Qt::Key_F2);
    EXPECT_EQ(offered, "Акт");
    EXPECT_EQ(m.names(), (QStringList{kStandardBlankName, "a_b_c", "бланк Б"}));
    EXPECT_TRUE(QFileInfo::exists(blankpath(m.datapath, "a_b_c")));
    // It was the blank in use: the new name is in use, nothing else is applied.
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed[0][0].toString(), "a_b_c");
    EXPECT_EQ(renamed[0][1].toString(), blankpath(m.datapath, "a_b_c"));
    EXPECT_TRUE(applied.isEmpty());

    // OK on the unchanged name closes with no change.
    bool asked = false;
    // renameSelected opens the same dialog directly; OK on the unchanged name shows the dialog but
    // emits nothing and keeps the name.
    whenModal([&] {
        asked = true;
        m.manager.renameDialog()->findChild<QPushButton*>("bok")->click();
    });
    m.manager.renameSelected();
    EXPECT_TRUE(asked);
    EXPECT_EQ(m.names()[1], "a_b_c");
    EXPECT_EQ(renamed.size(), 1);
}

// A blank that cannot be read is neither taken into use nor opened: the user is told,
// and the manager stays as it was.
TEST(BlankManager, ADamagedBlankIsNeitherAppliedNorEdited) {
    // Three kinds of unreadable file: arbitrary bytes, a valid blank cut to its first 30 bytes,
    // and an empty file.
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"random bytes", QByteArray::fromHex("8f3a11c2d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f6")},
        {"truncated", deflateblank(std::vector<BlankRecord>(40, test::BlankElement(1, 2, 30, 40).text("обрыв"))).left(30)},
        {"empty", QByteArray()},
    };
    // A fresh fixture for each case, so the message count starts from zero; refresh is needed
    // because the bad file is written after listing.
    for (const auto& d : damaged) {
        Manager m({"Акт"}, "Акт");
        m.box.write(QStringLiteral("data/Битый.zvqb"), d.bytes);
        m.manager.refresh();
        BlankEditor editor;
        m.manager.setEditor(&editor);
        QSignalSpy applied(&m.manager, &BlankManager::blankInUseChanged);
        ASSERT_EQ(m.names(), (QStringList{kStandardBlankName, "Акт", "Битый"})) << d.what;
        m.select(2);
        // Return on the bad blank shows a read error and applies nothing; "Акт" stays in use at
        // row 1.
        m.key(Qt::Key_Return);
        ASSERT_EQ(m.messages.shown().size(), 1u) << d.what;
        EXPECT_EQ(m.last().text, "Не удалось прочитать бланк!") << d.what;
        EXPECT_EQ(m.last().icon, MsgIcon::Error) << d.what;
        EXPECT_TRUE(applied.isEmpty()) << d.what;
        EXPECT_EQ(m.manager.nameInUse(), "Акт") << d.what;
        EXPECT_EQ(m.manager.folder().inUse(), 1) << d.what;

        // F4 gets the same error, and the manager stays visible with the editor hidden.
        m.key(Qt::Key_F4);
        ASSERT_EQ(m.messages.shown().size(), 2u) << d.what;
        EXPECT_EQ(m.last().text, "Не удалось прочитать бланк!") << d.what;
        EXPECT_TRUE(m.manager.isVisible()) << d.what;
        EXPECT_FALSE(editor.isVisible()) << d.what;
    }
}

// The blank open in the editor: renamed, the editor saves under the new name; deleting it
// is refused while the editor shows it.
TEST(BlankManager, TheBlankOpenInTheEditorIsFollowedAndNotDeleted) {
    Manager m({"Акт", "Бланк"});
    BlankEditor editor;
    m.manager.setEditor(&editor);
    m.box.write("data/Акт.zvqb", deflateblank(std::vector<BlankRecord>{test::BlankElement(10, 10, 100, 20).text("а")}));
    // The editor opens "Акт" with one white element; the manager is then activated again so its
    // list gets the keys.
    ASSERT_TRUE(editor.openBlank("Акт", blankpath(m.datapath, "Акт")));
    m.manager.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m.manager));
    m.manager.list()->setFocus();

    m.select(1);
    // Yes is preset, yet only the refusal is shown: a blank held by the editor is refused before
    // any confirmation.
    m.messages.answer(MsgAnswer::Yes);
    m.key(Qt::Key_Delete);
    ASSERT_EQ(m.messages.shown().size(), 1u);
    EXPECT_EQ(m.last().text, "Бланк \"Акт\" открыт в редакторе.\r\nЗакройте редактор, чтобы удалить бланк.");
    EXPECT_TRUE(QFileInfo::exists(blankpath(m.datapath, "Акт")));
    EXPECT_EQ(m.names().size(), 3);

    // Renamed while open, the editor follows: title and path change, and saving writes the new
    // file while the old name stays gone. Reading it back shows the toggled element as black.
    whenModal([&] {
        RenameDialog* d = m.manager.renameDialog();
        d->findChild<QLineEdit*>("ename")->setText("Акт 2");
        d->findChild<QPushButton*>("bok")->click();
    });
    m.key(Qt::Key_F2);
    ASSERT_EQ(editor.windowTitle(), " Акт 2");
    EXPECT_TRUE(editor.holds(blankpath(m.datapath, "Акт 2")));
    editor.document().select(editor.document().elementList()[0]);
    editor.toggleBlack();
    editor.save();
    EXPECT_FALSE(QFileInfo::exists(blankpath(m.datapath, "Акт")));
    auto table = std::make_unique<BlankTable>();
    ASSERT_EQ(loadblank(blankpath(m.datapath, "Акт 2"), *table).count, 1);
    EXPECT_EQ(table->records[0].black, 1);

    // Closed, the editor no longer holds the blank back.
    editor.close();
    m.select(1);
    m.messages.answer(MsgAnswer::Yes);
    m.manager.deleteSelected();
    EXPECT_FALSE(QFileInfo::exists(blankpath(m.datapath, "Акт 2")));
}

// The new file is not listed until F5; after the refresh it is listed and row 0 is current again.
TEST(BlankManager, RefreshReadsTheFolderAgain) {
    Manager m({"Акт"});
    m.box.write("data/Новый.zvqb", deflateblank({}));
    EXPECT_EQ(m.names().size(), 2);
    m.key(Qt::Key_F5);
    EXPECT_EQ(m.names(), (QStringList{kStandardBlankName, "Акт", "Новый"}));
    EXPECT_EQ(m.manager.list()->currentRow(), 0);
}

// With nothing selected, the popup menu's actions lpop1 to lpop4 are disabled while N1 stays
// enabled. menu->exec blocks, so the checks run inside it and then close it so exec returns.
TEST(BlankManager, MenuItemsNeedASelection) {
    Manager m({"Акт"});
    m.manager.list()->clearSelection();
    auto* menu = m.manager.findChild<QMenu*>("lpop");
    whenModal([&] {
        for (const char* name : {"lpop1", "lpop2", "lpop3", "lpop4"})
            EXPECT_FALSE(m.manager.findChild<QAction*>(name)->isEnabled()) << name;
        EXPECT_TRUE(m.manager.findChild<QAction*>("N1")->isEnabled());
        menu->close();
    });
    menu->exec(QPoint(100, 100));
}

// The main window started as the program starts, on the sandbox's folders.
void startOn(MainWindow& w, const test::Sandbox& box) {
    StartOptions options;
    options.programPath = box.path() + "/bin/zolvek";
    w.start(options);
    w.show();
}

// The blank button of the main window opens the manager; applying a blank renders the
// permit with it at once and keeps its name in the settings.
TEST(BlankManager, AppliedFromThePermitTabTheBlankShowsAtOnce) {
    test::Sandbox box;
    MsgboxScript messages;
    MainWindow w;
    startOn(w, box);
    const QString datapath = w.folders().datapath;
    // A blank that paints the top left of the front page black.
    QFile black(datapath + "Чёрный.zvqb");
    ASSERT_TRUE(black.open(QIODevice::WriteOnly));
    const std::vector<BlankRecord> records{test::BlankElement(0, 0, 300, 300).black()};
    black.write(deflateblank(records));
    black.close();
    auto* cbblank = w.findChild<QToolButton*>("cbblank");
    ASSERT_TRUE(cbblank->isEnabled());
    EXPECT_NE(w.permitTab()->renderer().frontPage().pixelColor(100, 100), QColor(Qt::black));

    whenModal([&] {
        BlankManager* manager = w.permitTab()->blankManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->isModal());
        QListWidget* lv = manager->list();
        ASSERT_EQ(lv->count(), 2);
        lv->setCurrentRow(1);
        QTest::keyClick(lv, Qt::Key_Return);
        manager->close();
    });
    cbblank->click();
    EXPECT_EQ(cbblank->text(), "Чёрный");
    EXPECT_EQ(w.settings().blank, "Чёрный");
    EXPECT_EQ(w.permitTab()->renderer().frontPage().pixelColor(100, 100), QColor(Qt::black));

    // Renamed, the blank in use shows its new name in brackets and stays in use.
    whenModal([&] {
        BlankManager* manager = w.permitTab()->blankManager();
        whenModal([&] {
            RenameDialog* d = manager->renameDialog();
            d->findChild<QLineEdit*>("ename")->setText("Угольный");
            d->findChild<QPushButton*>("bok")->click();
        });
        manager->renameSelected();
        manager->close();
    });
    cbblank->click();
    EXPECT_EQ(cbblank->text(), "[ Угольный ]");
    EXPECT_EQ(w.settings().blank, "Угольный");
    EXPECT_EQ(w.permitTab()->renderer().frontPage().pixelColor(100, 100), QColor(Qt::black));
}

} // namespace

namespace {

// Edit from the manager opens the editor on the blank; saving the blank in use shows in the
// permit at once, saving another blank leaves the permit as it was.
TEST(BlankManager, EditedBlankInUseShowsInThePermitOnSave) {
    // Two blanks, each with one white element covering the sampled pixel, listed after the
    // standard blank at rows 1 and 2.
    test::Sandbox box;
    MsgboxScript messages;
    MainWindow w;
    startOn(w, box);
    const QString datapath = w.folders().datapath;
    for (const char* name : {"Мой", "Чужой"}) {
        QFile file(datapath + QString::fromUtf8(name) + ".zvqb");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::vector<BlankRecord> records{test::BlankElement(0, 0, 300, 300)};
        file.write(deflateblank(records));
    }
    auto* cbblank = w.findChild<QToolButton*>("cbblank");
    // Opens the manager through cbblank, optionally applies the row with Return, then edits it
    // with sb3.
    const auto openAndEdit = [&](int row, bool apply) {
        whenModal([&, row, apply] {
            BlankManager* manager = w.permitTab()->blankManager();
            QListWidget* lv = manager->list();
            lv->setCurrentRow(row);
            if (apply)
                QTest::keyClick(lv, Qt::Key_Return);
            auto* sb3 = manager->findChild<QToolButton*>("sb3");
            EXPECT_TRUE(sb3->isEnabled());
            sb3->click();
            manager->close(); // already closed by Edit, unless it failed
        });
        cbblank->click();
    };
    // True when the sampled front-page pixel, inside the 300 by 300 element, is black.
    const auto blackInPermit = [&] {
        return w.permitTab()->renderer().frontPage().pixelColor(100, 100) == QColor(Qt::black);
    };

    // Listed: standard, Мой, Чужой. "Мой" is applied, then edited.
    openAndEdit(1, true);
    EXPECT_EQ(w.settings().blank, "Мой");
    BlankEditor* editor = w.permitTab()->blankEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), " Мой");
    EXPECT_FALSE(w.permitTab()->blankManager()->isVisible());
    BlankDocument& doc = editor->document();
    ASSERT_EQ(doc.count(), 1);
    doc.select(doc.elementList()[0]);
    editor->toggleBlack();
    EXPECT_FALSE(blackInPermit());
    editor->save();
    EXPECT_TRUE(blackInPermit());

    // "Чужой" saved white: the permit keeps the black blank in use.
    openAndEdit(2, false);
    EXPECT_EQ(editor->windowTitle(), " Чужой");
    doc.select(doc.elementList()[0]);
    editor->toggleBlack();
    editor->toggleBlack();
    editor->save();
    EXPECT_FALSE(doc.element(doc.elementList()[0]).black);
    EXPECT_EQ(w.settings().blank, "Мой");
    EXPECT_TRUE(blackInPermit());
    editor->close();
}

} // namespace

namespace {

// Closing the program first lets the editor ask about its changes; Cancel keeps both open.
TEST(BlankManager, ClosingTheProgramAsksTheEditorFirst) {
    // The editor holds an unsaved change when the program closes. Cancel in the editor's save
    // prompt makes w.close() fail with both windows open. Yes saves and lets it close, and the
    // file read back holds the black element.
    test::Sandbox box;
    MsgboxScript messages;
    MainWindow w;
    startOn(w, box);
    QFile file(w.folders().datapath + "Мой.zvqb");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<BlankRecord> records{test::BlankElement(0, 0, 300, 300)};
    file.write(deflateblank(records));
    file.close();
    whenModal([&] {
        BlankManager* manager = w.permitTab()->blankManager();
        manager->list()->setCurrentRow(1);
        manager->findChild<QToolButton*>("sb3")->click();
        manager->close();
    });
    w.findChild<QToolButton*>("cbblank")->click();
    BlankEditor* editor = w.permitTab()->blankEditor();
    ASSERT_NE(editor, nullptr);
    editor->document().select(editor->document().elementList()[0]);
    editor->toggleBlack();

    messages.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "В бланке есть изменения. Сохранить?   ");
    EXPECT_TRUE(editor->isVisible());

    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(w.close());
    auto table = std::make_unique<BlankTable>();
    ASSERT_EQ(loadblank(file.fileName(), *table).count, 1);
    EXPECT_EQ(table->records[0].black, 1);
}

} // namespace
