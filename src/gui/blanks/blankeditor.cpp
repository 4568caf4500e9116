/*
 * Ties one BlankDocument to the widgets that show and change it: a scroll area holding the canvas,
 * an in-place text editor over the canvas, a status bar, a template list, a font dialog, a toolbar
 * and a context menu. Most commands call into the document, repaint the canvas and then run
 * afterChange, which brings the group panel, status bar, menu states and in-place editor up to
 * date with the document. Key, wheel and mouse events of the canvas, scroll area, in-place editor
 * and group key catcher all pass through eventFilter. There a shown group takes the keys, arrows
 * move or resize the selection, and typing on a white text element starts the in-place editor.
 * Before another blank is opened or the window closes, settleChanges finishes typing, drags and
 * floating groups and asks whether to save.
 */
#include "gui/blanks/blankeditor.h"

#include "gui/blanks/blankcanvas.h"
#include "gui/blanks/editorstatusbar.h"
#include "gui/blanks/fontdialog.h"
#include "gui/blanks/grouppanel.h"
#include "gui/blanks/inplaceeditor.h"
#include "gui/blanks/templatelist.h"
#include "core/render/values.h"
#include "gui/kit/msgbox.h"
#include "gui/kit/toolbutton.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace zvq {
namespace {

// Height of the toolbar strip; resizeEvent places the scroll area directly below it.
constexpr int kToolsHeight = 45;
// Pixels the vertical bar moves for one arrow key or one wheel notch; kPageStep is the move for
// PageUp and PageDown.
constexpr int kScrollStep = 50;
constexpr int kPageStep = 250;

// Maps the arrow keys, and the digits 4, 6, 8 and 2 only when they come from the keypad, to a
// direction; any other key gives nullopt. For example keypad 8 gives up, while the 8 on the top
// row gives nullopt and stays free for typing.
std::optional<BlankDocument::Arrow> arrowOf(const QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Left: return BlankDocument::Arrow::left;
    case Qt::Key_Right: return BlankDocument::Arrow::right;
    case Qt::Key_Up: return BlankDocument::Arrow::up;
    case Qt::Key_Down: return BlankDocument::Arrow::down;
    case Qt::Key_4: return keypad ? std::optional(BlankDocument::Arrow::left) : std::nullopt;
    case Qt::Key_6: return keypad ? std::optional(BlankDocument::Arrow::right) : std::nullopt;
    case Qt::Key_8: return keypad ? std::optional(BlankDocument::Arrow::up) : std::nullopt;
    case Qt::Key_2: return keypad ? std::optional(BlankDocument::Arrow::down) : std::nullopt;
    default: return std::nullopt;
    }
}

} // namespace

// The canvas, the in-place editor and the status bar are all handed doc_, so every view works on
// the same document that this window owns.
BlankEditor::BlankEditor(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Teditor"));
    setWindowTitle(QStringLiteral(" Бланки нарядов"));
    setMinimumSize(320, 120);
    resize(821, 543);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("ptools"));
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("fsb"));
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setBackgroundRole(QPalette::NoRole);
    scrollArea_->viewport()->setAutoFillBackground(true);
    QPalette grey = scrollArea_->viewport()->palette();
    grey.setColor(QPalette::Window, BlankCanvas::kSheetColour);
    scrollArea_->viewport()->setPalette(grey);
    canvas_ = new BlankCanvas(doc_);
    // The canvas DPI is the screen's logical horizontal DPI rounded to an integer, or 96 while the
    // widget has no screen yet.
    canvas_->setDpi(int(std::lround(screen() ? screen()->logicalDotsPerInchX() : 96)));
    scrollArea_->setWidget(canvas_);
    // The canvas keeps its own size, so its size alone sets the scroll range.
    scrollArea_->setWidgetResizable(false);
    inplace_ = new InPlaceEditor(doc_, canvas_);

    statusBar_ = new EditorStatusBar(doc_, this);

    // buildMenu binds shortcuts to scrollArea_, so the scroll area must exist before it runs.
    buildToolbar();
    buildMenu();
    // The list is a child of the scroll area, so openTemplateList computes its rectangle in the
    // area's coordinates.
    templateList_ = new TemplateList(scrollArea_);
    canvas_->setTemplateList(templateList_);
    connect(templateList_, &TemplateList::chosen, this, &BlankEditor::chooseTemplate);
    connect(templateList_, &TemplateList::closeRequested, this, &BlankEditor::closeTemplateList);
    fonts_ = new FontDialog(this);

    connect(canvas_, &BlankCanvas::changed, this, &BlankEditor::afterChange);
    // A press anywhere on the sheet closes the template list and ends typing.
    connect(canvas_, &BlankCanvas::pressed, this, [this] {
        closeTemplateList();
        inplace_->finish();
    });
    connect(canvas_, &BlankCanvas::templateListRequested, this, &BlankEditor::openTemplateList);
    connect(canvas_, &BlankCanvas::textPressed, this, &BlankEditor::typeAt);
    // The document says what changed; the windows follow.
    connect(&doc_, &BlankDocument::reloaded, this, [this] {
        inplace_->finish();
        canvas_->update();
        afterChange();
    });
    connect(&doc_, &BlankDocument::stepsChanged, this, &BlankEditor::afterChange);
    // popupAt_ keeps the sheet point where the menu was asked for, so a "new element" chosen from
    // it lands there; updateStates runs first so the items match the current selection.
    connect(canvas_, &BlankCanvas::menuRequested, this, [this](QPoint sheet, QPoint global) {
        popupAt_ = sheet;
        updateStates();
        elementMenu_->popup(global);
    });
    GroupPanel* group = canvas_->groupPanel();
    connect(group, &GroupPanel::changed, this, &BlankEditor::afterChange);
    connect(group, &GroupPanel::menuRequested, this, [this](QPoint sheet, QPoint global) {
        popupAt_ = sheet;
        updateStates();
        elementMenu_->popup(global);
    });
    // These are exactly the widgets whose keys, wheel or mouse events eventFilter looks at.
    for (QObject* o : {static_cast<QObject*>(canvas_), static_cast<QObject*>(scrollArea_),
                       static_cast<QObject*>(scrollArea_->viewport()), static_cast<QObject*>(inplace_),
                       static_cast<QObject*>(inplace_->viewport()), static_cast<QObject*>(group->keyCatcher())})
        o->installEventFilter(this);
    // Tracking lets button-less moves reach inplaceMouse, which copies the sheet's pointer shape
    // onto the text box.
    inplace_->viewport()->setMouseTracking(true);
    // Sets the menu and status states before any blank is opened.
    afterChange();
}

BlankEditor::~BlankEditor() = default;

// Buttons are laid out 50 px apart from x = 4, so the third one sits at x = 104; the save button
// is kept apart and placed at the right edge by resizeEvent.
void BlankEditor::buildToolbar() {
    struct Command {
        const char* name;
        const char* hint;
        const char* icon;
        void (BlankEditor::*run)();
    };
    const Command commands[] = {
        {"sb1", "Новый элемент", "document-new", &BlankEditor::newElement},
        {"sb2", "Клонировать выделенное [Ctrl+V]", "edit-copy", &BlankEditor::cloneSelected},
        {"sb3", "Удалить выделенное [Ctrl+Del]", "edit-delete", &BlankEditor::deleteSelected},
        {"sb4", "Тип элемента (черный, белый)", "color-select", &BlankEditor::toggleBlack},
        {"sb5", "Включить шаблон [F8]", "insert-text", &BlankEditor::toggleTemplate},
        {"sb6", "Шрифт выделенного элемента или группы", "preferences-desktop-font", &BlankEditor::chooseFont},
        {"sb7", "На передний план", "go-top", &BlankEditor::bringToFront},
        {"sb8", "На задний план", "go-bottom", &BlankEditor::sendToBack},
        {"sb9", "Перейти на элемент позади [Esc]", "go-down", &BlankEditor::goBehind},
        {"sb10", "Откат до последнего сохранения", "document-revert", &BlankEditor::revert},
        {"sb12", "Выстроить окна для просмотра изменений", "view-dual", &BlankEditor::arrangeWindows},
    };
    int x = 4;
    for (const Command& c : commands) {
        QToolButton* b = toolButton(toolbar_, c.name, QString::fromUtf8(c.hint), QString::fromUtf8(c.icon));
        b->move(x, 4);
        b->setFocusPolicy(Qt::NoFocus);
        x += 50;
        connect(b, &QToolButton::clicked, this, c.run);
        // Go-behind, revert and arrange stay usable on a read-only blank; every other button, and
        // save below, goes into changeButtons_, which openBlank turns off for read-only blanks.
        if (c.run != &BlankEditor::goBehind && c.run != &BlankEditor::revert && c.run != &BlankEditor::arrangeWindows)
            changeButtons_ << b;
    }
    saveButton_ = toolButton(toolbar_, "sb11", QStringLiteral("Сохранить [Ctrl+S]"), QStringLiteral("document-save"));
    saveButton_->setFocusPolicy(Qt::NoFocus);
    changeButtons_ << saveButton_;
    connect(saveButton_, &QToolButton::clicked, this, &BlankEditor::save);
}

// Builds the one context menu shared by the canvas and the group panel, along with the window-wide
// undo, redo and save keys.
void BlankEditor::buildMenu() {
    elementMenu_ = new QMenu(this);
    elementMenu_->setObjectName(QStringLiteral("epop"));
    // Undo and redo keys work wherever the focus is in the window, the in-place editor
    // included (it has no undo of its own), but not while a group floats.
    undoAction_ = elementMenu_->addAction(QStringLiteral("Отменить"));
    undoAction_->setObjectName(QStringLiteral("pen_undo"));
    undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction_ = elementMenu_->addAction(QStringLiteral("Повторить"));
    redoAction_->setObjectName(QStringLiteral("pen_redo"));
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Added to the window itself with window context, so the keys fire from any child widget;
    // eventFilter stops the in-place editor from claiming them first.
    for (QAction* a : {undoAction_, redoAction_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(undoAction_, &QAction::triggered, this, &BlankEditor::undo);
    connect(redoAction_, &QAction::triggered, this, &BlankEditor::redo);
    QAction* revertAction = elementMenu_->addAction(QStringLiteral("Откат до последнего сохранения"));
    revertAction->setObjectName(QStringLiteral("pen_revert"));
    connect(revertAction, &QAction::triggered, this, &BlankEditor::revert);
    elementMenu_->addSeparator();
    // Adds one menu action; when keys are given they are bound to the scroll area with
    // widget-with-children context, so they act only while focus is inside the sheet's area.
    const auto item = [this](const char* name, const char* caption, QKeySequence keys, void (BlankEditor::*run)()) {
        QAction* a = elementMenu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty()) {
            // The keys act while the focus is in the sheet's area.
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            scrollArea_->addAction(a);
        }
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    frontAction_ = item("pen_front", "На передний план", {}, &BlankEditor::bringToFront);
    backAction_ = item("pen_back", "На задний план", {}, &BlankEditor::sendToBack);
    elementMenu_->addSeparator();
    behindAction_ = item("Esc1", "Перейти на элемент позади", QKeySequence(Qt::Key_Escape), &BlankEditor::goBehind);
    elementMenu_->addSeparator();
    blackAction_ = item("pen_black", "Тип элемента (черный, белый)", {}, &BlankEditor::toggleBlack);
    fontAction_ = item("pen_font", "Шрифт", {}, &BlankEditor::chooseFont);
    elementMenu_->addSeparator();
    templateAction_ = item("pen_label", "Включить шаблон", QKeySequence(Qt::Key_F8), &BlankEditor::toggleTemplate);
    // Checkable so updateStates can show whether the selected element is a template.
    templateAction_->setCheckable(true);
    elementMenu_->addSeparator();
    newElementAction_ = item("pen_newblock", "Новый элемент", {}, &BlankEditor::newElement);
    cloneAction_ = item("pen_clone", "Клонировать", QKeySequence(Qt::CTRL | Qt::Key_V), &BlankEditor::cloneSelected);
    deleteAction_ = item("pen_del", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete), &BlankEditor::deleteSelected);
    // Saving works wherever the focus is in the window, but not while a group floats: its
    // keys are the group's.
    auto* saveKeys = new QAction(this);
    saveKeys->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveKeys->setShortcutContext(Qt::WindowShortcut);
    addAction(saveKeys);
    // This action has no menu entry; it only carries the key, and the handler refuses while a
    // group floats.
    connect(saveKeys, &QAction::triggered, this, [this] {
        if (!doc_.groupShown())
            save();
    });
}

// The order matters: pending changes are settled first, so a Cancel leaves everything untouched,
// and the new path is stored only after a successful read.
bool BlankEditor::openBlank(const QString& name, const QString& path) {
    if (!settleChanges())
        return false;
    closeTemplateList();
    const BlankRead read = doc_.open(path);
    if (read.error != BlankError::none) {
        // Nothing is loaded: the editor keeps what it had and is not shown on this blank.
        msgbox(isVisible() ? this : QApplication::activeWindow(),
               read.error == BlankError::missing ? QStringLiteral("Файл не найден!")
                                                  : QStringLiteral("Не удалось прочитать бланк!"),
               QStringLiteral("Ошибка"), MsgIcon::Error);
        return false;
    }
    doc_.setCurrentPath(path);
    // A read-only blank disables the canvas and the change buttons; the menu actions are not
    // touched here.
    canvas_->setEnabled(!doc_.readOnly());
    for (QToolButton* b : changeButtons_)
        b->setEnabled(!doc_.readOnly());
    setWindowTitle(QStringLiteral(" ") + name);
    // Every blank opens with the view at its top-left corner.
    scrollArea_->verticalScrollBar()->setValue(0);
    scrollArea_->horizontalScrollBar()->setValue(0);
    canvas_->update();
    afterChange();
    show();
    raise();
    activateWindow();
    // The cut warning comes after raise and activate, so it appears over the editor, with the
    // record count and kBlankSlots filled in.
    if (read.cut)
        msgbox(this,
               QStringLiteral("В бланке %1 записей, а редактор вмещает не больше %2. Бланк открыт только для "
                              "просмотра: сохранение обрезало бы его до %2 записей.")
                   .arg(read.records)
                   .arg(kBlankSlots),
               QStringLiteral("Бланк"), MsgIcon::Warning);
    return true;
}

// False whenever nothing is open, even if the stored path matches.
bool BlankEditor::holds(const QString& path) const { return doc_.opened() && doc_.currentPath() == path; }

// The title is rebuilt with a leading space, the same way openBlank builds it.
void BlankEditor::followRename(const QString& name, const QString& path) {
    doc_.moveTo(path);
    setWindowTitle(QStringLiteral(" ") + name);
}

QString BlankEditor::coordsText() const { return statusBar_->coordsText(); }

QWidget* BlankEditor::templateList() const { return templateList_; }

GroupPanel* BlankEditor::groupPanel() const { return canvas_->groupPanel(); }

// Enables each command from three facts: the selected index, whether a group is formed, and the
// undo stack. For example, with a black element selected and no group, front, back, behind and
// black are on, while font and template are off because neither applies to a black element. New
// element is off because something is selected, and clone is on unless a group clone exists.
void BlankEditor::updateStates() {
    const int s = doc_.selected();
    const bool selected = s >= 0;
    const bool white = selected && !doc_.element(s).black;
    const bool group = doc_.groupFormed();
    frontAction_->setEnabled(selected);
    backAction_->setEnabled(selected);
    behindAction_->setEnabled(selected);
    blackAction_->setEnabled(selected);
    fontAction_->setEnabled(white || group);
    templateAction_->setEnabled(white);
    templateAction_->setChecked(white && doc_.element(s).isTemplate());
    newElementAction_->setEnabled(!selected && !group);
    cloneAction_->setEnabled((selected || group) && !doc_.groupCloned());
    deleteAction_->setEnabled(selected || group);
    const QUndoStack& steps = doc_.undoStack();
    // Undo and redo are off while a group floats, matching the guards in undo() and redo().
    undoAction_->setEnabled(steps.canUndo() && !doc_.groupShown());
    undoAction_->setText(steps.canUndo() ? QStringLiteral("Отменить: ") + steps.undoText() : QStringLiteral("Отменить"));
    redoAction_->setEnabled(steps.canRedo() && !doc_.groupShown());
    redoAction_->setText(steps.canRedo() ? QStringLiteral("Повторить: ") + steps.redoText()
                                         : QStringLiteral("Повторить"));
}

// The in-place editor is handled last. If the element being typed is no longer the selected one,
// or has lost its slot (elementSlot < 0), typing ends. Otherwise the text box is moved onto the
// element's current rect in canvas coordinates, so a move or resize by keys carries the box along.
void BlankEditor::afterChange() {
    canvas_->groupPanel()->follow();
    statusBar_->follow();
    updateStates();
    const int typing = inplace_->element();
    if (typing >= 0) {
        if (typing != doc_.selected() || doc_.elementSlot(typing) < 0)
            inplace_->finish();
        else
            inplace_->setGeometry(canvas_->toCanvas(doc_.element(typing).rect));
    }
}

// `before` must be captured before the change, so the canvas can repaint both the old and the new
// rect of the selection.
void BlankEditor::repaintSelected(const QRect& before) {
    if (doc_.selected() >= 0)
        canvas_->elementMoved(before, doc_.element(doc_.selected()).rect);
    afterChange();
}

void BlankEditor::refuseFull() {
    msgbox(this,
           QStringLiteral("В бланке уже %1 элементов - больше не помещается.").arg(BlankDocument::kMaxElements),
           QStringLiteral("Бланк"), MsgIcon::Warning);
}

// The element goes at popupAt_, the last point where a menu was asked for; before any menu that is
// the default QPoint, (0, 0).
void BlankEditor::newElement() {
    // Not beside a floating group: a selection and a group are never shown together.
    if (!doc_.opened() || doc_.groupShown())
        return;
    // A false result is taken to mean the blank has no room left.
    if (!doc_.newElementAt(popupAt_)) {
        refuseFull();
        return;
    }
    inplace_->finish();
    canvas_->update();
    afterChange();
}

// Does nothing unless a group is shown; otherwise the group panel puts the group down.
void BlankEditor::dropGroup() {
    if (!doc_.groupShown())
        return;
    canvas_->groupPanel()->drop();
    afterChange();
}

// Only the full result is reported; the repaint and afterChange run in every case.
void BlankEditor::cloneGroup() {
    if (canvas_->groupPanel()->cloneGroup() == BlankDocument::GroupClone::full)
        msgbox(this,
               QStringLiteral("Копии группы не поместятся в бланк: в нем может быть не больше %1 элементов.")
                   .arg(BlankDocument::kMaxElements),
               QStringLiteral("Бланк"), MsgIcon::Warning);
    canvas_->update();
    afterChange();
}

void BlankEditor::deleteGroup() {
    if (msgbox(this, QStringLiteral("Удалить группу элементов?   "), QStringLiteral("Подтверждение"),
               MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    canvas_->groupPanel()->deleteGroup();
    afterChange();
}

// The group's current font is the dialog's starting point; with none, or when the dialog returns
// nothing, nothing changes.
void BlankEditor::chooseGroupFont() {
    const std::optional<BlankDocument::Font> first = doc_.groupFont();
    if (!first)
        return;
    const std::optional<BlankDocument::Font> chosen = fonts_->chooseForGroup(*first, this);
    if (!chosen)
        return;
    doc_.setGroupFont(*chosen); // and the group is put down
    canvas_->update();
    afterChange();
}

// A formed group comes before a single selection.
void BlankEditor::cloneSelected() {
    if (doc_.groupFormed()) {
        cloneGroup();
        return;
    }
    if (doc_.selected() < 0)
        return;
    if (!doc_.cloneElement()) {
        refuseFull();
        return;
    }
    inplace_->finish();
    canvas_->update();
    afterChange();
}

// A formed group comes before a single selection. Typing ends before the deletion, so the text box
// is never left over an element that has been removed.
void BlankEditor::deleteSelected() {
    if (doc_.groupFormed()) {
        deleteGroup(); // with a group shown nothing is selected
        return;
    }
    if (doc_.selected() < 0)
        return;
    if (msgbox(this, QStringLiteral("Удалить выделенный элемент?   "), QStringLiteral("Подтверждение"),
               MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    inplace_->finish();
    doc_.deleteSelected();
    canvas_->update();
    afterChange();
}

// Changes the document, repaints, then refreshes the dependent widgets, the same three steps most
// commands below follow.
void BlankEditor::toggleBlack() {
    doc_.toggleBlack();
    canvas_->update();
    afterChange();
}

void BlankEditor::toggleTemplate() {
    if (doc_.selected() < 0)
        return;
    // Typing ends before the element's kind changes.
    inplace_->finish();
    doc_.toggleTemplate();
    canvas_->update();
    afterChange();
}

// Black elements have no font, so only a white selection or a formed group gets a dialog. The
// callback handed to the dialog only repaints the canvas.
void BlankEditor::chooseFont() {
    if (doc_.groupFormed()) {
        chooseGroupFont();
        return;
    }
    const int id = doc_.selected();
    if (id < 0 || doc_.element(id).black)
        return;
    inplace_->finish();
    fonts_->choose(doc_, id, this, [this] { canvas_->update(); });
    canvas_->update();
    afterChange();
}

void BlankEditor::bringToFront() {
    doc_.bringToFront();
    canvas_->update();
    afterChange();
}

void BlankEditor::sendToBack() {
    doc_.sendToBack();
    canvas_->update();
    afterChange();
}

void BlankEditor::goBehind() {
    if (doc_.selected() < 0)
        return;
    inplace_->finish();
    doc_.goBehind();
    canvas_->update();
    afterChange();
}

// Pending typing and a floating group are committed first so they are part of what is written.
// Only a successful write refreshes the states and emits saved; on either failure the method
// returns early, and settleChanges then checks modified() to tell whether the save went through.
void BlankEditor::save() {
    if (!doc_.opened())
        return;
    inplace_->finish();
    dropGroup();
    const QString path = doc_.currentPath();
    const BlankSaveResult written = doc_.save(path);
    switch (written.status) {
    case BlankSave::saved: break;
    case BlankSave::noAccess:
        // A reason, when given, is shown on its own line under the general message.
        msgbox(this,
               written.reason.isEmpty()
                   ? QStringLiteral("Невозможно сохранить - нет доступа!   ")
                   : QStringLiteral("Невозможно сохранить бланк!\r\n") + written.reason,
               QStringLiteral("Ошибка"), MsgIcon::Error);
        return;
    case BlankSave::readOnly:
        msgbox(this, QStringLiteral("Бланк открыт только для просмотра: сохранение обрезало бы его."),
               QStringLiteral("Бланк"), MsgIcon::Warning);
        return;
    }
    afterChange();
    emit saved(path);
}

// Asks first, then clears typing, the template list and any floating group before reloading; only
// a failed reload is reported here.
void BlankEditor::revert() {
    if (!doc_.opened())
        return;
    if (msgbox(this, QStringLiteral("Вернуться к последнему сохранению?"), QStringLiteral("Подтверждение"),
               MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    inplace_->finish();
    closeTemplateList();
    dropGroup();
    if (doc_.revert().error != BlankError::none)
        msgbox(this,
               QStringLiteral("Не удалось вернуться к последнему сохранению: файл бланка не найден или "
                              "поврежден."),
               QStringLiteral("Ошибка"), MsgIcon::Error);
}

// Refused while a group floats, like the action itself; the template list closes first so it does
// not stay open over a changed element.
void BlankEditor::undo() {
    if (doc_.groupShown())
        return;
    closeTemplateList();
    doc_.undo();
}

void BlankEditor::redo() {
    if (doc_.groupShown())
        return;
    closeTemplateList();
    doc_.redo();
}

// Splits the screen's available area into halves: the editor takes the left half and the main
// window the right. For an area 1920 wide starting at x 0, half is 960, the editor spans x 0 to
// 959 and the main window starts at 960. A width of 1365 gives 682.5, which rounds to the even
// value 682.
void BlankEditor::arrangeWindows() {
    if (msgbox(this, QStringLiteral("Выстроить окна для просмотра изменений?"), QStringLiteral("Бланк"),
               MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s->availableGeometry();
    const int half = int(std::nearbyint(area.width() / 2.0)); // ties to even
    setGeometry(area.left(), area.top(), half, area.height());
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        main->showNormal();
        main->setGeometry(half, area.top(), half, area.height());
    }
}

// Starts only for the selected element and only if it is white text; the text box gets the
// element's rect in canvas coordinates and the font the canvas draws it with.
void BlankEditor::startTyping(int id) {
    if (id < 0 || id != doc_.selected() || !doc_.element(id).isWhiteText())
        return;
    closeTemplateList();
    const BlankDocument::Element& e = doc_.element(id);
    inplace_->start(id, canvas_->toCanvas(e.rect), canvas_->elementFont(e));
}

// The caret is placed only if typing really started on this element. The sheet point is turned
// into canvas coordinates through a 1×1 rect's top-left.
void BlankEditor::typeAt(int id, QPoint sheet) {
    startTyping(id);
    if (inplace_->element() == id)
        inplace_->placeCaret(canvas_->toCanvas(QRect(sheet, QSize(1, 1))).topLeft());
}

// Returns true when the event is taken from the text box and sent to the canvas instead. The
// canvas position is recomputed from the global position, because the event's own position is
// relative to the text box.
bool BlankEditor::inplaceMouse(QMouseEvent* event) {
    const int id = inplace_->element();
    const QPoint onCanvas = canvas_->mapFromGlobal(event->globalPosition().toPoint());
    const auto forward = [&] {
        QMouseEvent copy(event->type(), QPointF(onCanvas), event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QApplication::sendEvent(canvas_, &copy);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (id < 0)
            return false;
        // The element's move and resize zones belong to the sheet, as its pointer shows.
        const QPoint local = canvas_->toSheet(onCanvas) - doc_.element(id).rect.topLeft();
        // A press goes to the sheet when it is not the left button, falls outside the text, or
        // lands where the sheet's pointer is not an arrow, that is, in a move or resize zone.
        forwardingMouse_ = event->button() != Qt::LeftButton || !doc_.textAt(id, local) ||
                           doc_.pointer(id) != BlankDocument::Pointer::arrow;
        if (!forwardingMouse_)
            return false;
        forward();
        return true;
    }
    case QEvent::MouseMove:
        // Moves without a button are always forwarded, so the canvas can update its pointer, but
        // they return false so the text box still sees them. Over plain text the canvas arrow is
        // shown as an I-beam.
        if (forwardingMouse_ || event->buttons() == Qt::NoButton) {
            // The sheet keeps the pointer's shape up to date, and drags while forwarding.
            forward();
            inplace_->viewport()->setCursor(canvas_->cursor().shape() == Qt::ArrowCursor ? QCursor(Qt::IBeamCursor)
                                                                                        : canvas_->cursor());
            return forwardingMouse_;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (!forwardingMouse_)
            return false;
        // The release ends forwarding and still goes to the canvas, so the drag it began ends
        // there too.
        forwardingMouse_ = false;
        forward();
        return true;
    default: return false;
    }
}

// Only a selected template element gets the list. Horizontally, the list's right edge is lined up
// 2 px inside the element's right edge. For example, with the sheet corner at x 10 and an element
// spanning x 100 to 300, left is 308 − kWidth, then clamped to the area. Vertically, the list
// opens below the element's top when that point is at least 100 px above the area's bottom.
// Otherwise it hangs from y 10 with a height of at least 40.
void BlankEditor::openTemplateList() {
    const int id = doc_.selected();
    if (id < 0 || !doc_.element(id).isTemplate())
        return;
    doc_.release();
    canvas_->setCursor(Qt::PointingHandCursor);
    const QRect e = doc_.element(id).rect;
    const int w = scrollArea_->width(), h = scrollArea_->height();
    const QPoint sheet = canvas_->pos() + BlankCanvas::kOrigin; // the sheet's corner in the area
    int left = sheet.x() + e.left() + e.width() - TemplateList::kWidth - 2;
    if (left < 0)
        left = 2;
    if (left > w - TemplateList::kWidth - 20)
        left = w - TemplateList::kWidth - 22;
    const int vscroll = scrollArea_->verticalScrollBar()->value();
    const int t = e.top() - vscroll + 20;
    const QRect area = t < h - 100 ? QRect(left, t, TemplateList::kWidth, h - t - 10)
                                   : QRect(left, 10, TemplateList::kWidth, std::max(40, e.top() + sheet.y() - 10));
    templateList_->openAt(area, doc_.element(id).text);
}

// Focus goes back to the canvas so its keys pass through eventFilter again.
void BlankEditor::closeTemplateList() {
    if (!templateList_->isVisible())
        return;
    templateList_->hide();
    canvas_->setFocus();
}

// The name is set only while something is selected; the list closes either way.
void BlankEditor::chooseTemplate(const QString& name) {
    if (doc_.selected() >= 0) {
        doc_.setTemplateName(name);
        canvas_->update();
        afterChange();
    }
    closeTemplateList();
}

// Keys without Ctrl are ignored. Ctrl on its own moves focus to the group's key catcher, and Ctrl
// with an arrow moves the group one step in that direction.
void BlankEditor::groupKey(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control)
        return;
    if (event->key() == Qt::Key_Control) {
        canvas_->groupPanel()->keyCatcher()->setFocus();
        return;
    }
    if (const std::optional<BlankDocument::Arrow> arrow = arrowOf(event))
        canvas_->groupPanel()->moveBy(*arrow);
}

// Returns true when the key was used. With a selection, an arrow goes to elementKeys together with
// the Ctrl and Shift state. With no selection and the pointer over the scroll area, keys scroll
// instead. For example, with the bar at 300, Up gives 250 and PageDown gives 550, and the scroll
// bar keeps the value within its range.
bool BlankEditor::handleKey(QKeyEvent* event) {
    // A shown group takes every key, Ctrl+S and Ctrl+Z among them; the menu's shortcuts
    // still act on it.
    if (doc_.groupShown()) {
        groupKey(event);
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const std::optional<BlankDocument::Arrow> arrow = arrowOf(event);
    if (doc_.selected() >= 0 && arrow) {
        const QRect before = doc_.element(doc_.selected()).rect;
        if (doc_.elementKeys(*arrow, ctrl, shift)) {
            repaintSelected(before);
            return true;
        }
    }
    // Keypad keys are excluded, so keypad digits never scroll the view.
    if (doc_.selected() < 0 && !(mods & Qt::KeypadModifier) &&
        scrollArea_->rect().contains(scrollArea_->mapFromGlobal(QCursor::pos()))) {
        QScrollBar* bar = scrollArea_->verticalScrollBar();
        switch (event->key()) {
        case Qt::Key_Home: bar->setValue(bar->minimum()); return true;
        case Qt::Key_End: bar->setValue(bar->maximum()); return true;
        case Qt::Key_Left:
        case Qt::Key_Up: bar->setValue(bar->value() - kScrollStep); return true;
        case Qt::Key_Right:
        case Qt::Key_Down: bar->setValue(bar->value() + kScrollStep); return true;
        case Qt::Key_PageUp: bar->setValue(bar->value() - kPageStep); return true;
        case Qt::Key_PageDown: bar->setValue(bar->value() + kPageStep); return true;
        default: break;
        }
    }
    return false;
}

// Order matters: mouse events on the text box are checked first, then shortcut overrides, then the
// wheel, and key presses last.
bool BlankEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == inplace_->viewport() && dynamic_cast<QMouseEvent*>(event))
        return inplaceMouse(static_cast<QMouseEvent*>(event));
    if (watched == inplace_ && event->type() == QEvent::ShortcutOverride) {
        // The text box would take these keys for itself; they belong to the window.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combo = key->keyCombination();
        for (const QAction* a : {undoAction_, redoAction_})
            for (const QKeySequence& seq : a->shortcuts())
                if (seq == QKeySequence(combo)) {
                    // The event is left ignored and filtered, so the text box never accepts it and
                    // the window's undo or redo shortcut fires instead.
                    event->ignore();
                    return true;
                }
    }
    // Wheel events over the sheet are always consumed. While the template list is open the view
    // stays put; otherwise each event moves kScrollStep regardless of its size, and a negative y
    // (turning toward the user) scrolls down.
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Wheel) {
        if (!templateList_->isVisible()) {
            const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
            QScrollBar* bar = scrollArea_->verticalScrollBar();
            if (turn != 0)
                bar->setValue(bar->value() + (turn < 0 ? kScrollStep : -kScrollStep));
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == canvas_ || watched == scrollArea_ || watched == scrollArea_->viewport() || watched == inplace_ ||
         watched == canvas_->groupPanel()->keyCatcher())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key))
            return true;
        // Typing on a selected white text element goes into it.
        if (watched == canvas_ && doc_.selected() >= 0 && doc_.element(doc_.selected()).isWhiteText() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (!key->text().isEmpty() && (key->text().at(0).isPrint() || key->key() == Qt::Key_Backspace ||
                                        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
            startTyping(doc_.selected());
            // A copy of the key is sent to the text box that has just started, so the first
            // character is not lost.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(inplace_, &copy);
            return true;
        }
        // The area scrolls by the keys above only; its own paging would move the sheet
        // under a selected element.
        if (watched != inplace_) {
            // These keys are swallowed everywhere except in the text box, where they still move
            // the caret.
            switch (key->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down: return true;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The template list and any floating group are put away first, since their positions depend on the
// old geometry. In the 821 × 543 default window the scroll area starts at y 45 and fills the
// height left above the status bar, and the sheet is 36 px narrower than the area.
void BlankEditor::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    closeTemplateList();
    dropGroup();
    toolbar_->setGeometry(0, 0, w, kToolsHeight);
    saveButton_->move(w - saveButton_->width() - 4, 4);
    scrollArea_->setGeometry(0, kToolsHeight, w, h - kToolsHeight - EditorStatusBar::kHeight);
    statusBar_->setGeometry(0, h - EditorStatusBar::kHeight, w, EditorStatusBar::kHeight);
    canvas_->setSheetWidth(scrollArea_->width() - 36);
}

// Returns true when the caller may go on. Yes saves and succeeds only if the save cleared the
// modified flag. No drops the flag without reloading, and Cancel or closing the box returns false.
bool BlankEditor::settleChanges() {
    // What is typed, an element being dragged and where a floating group was put count
    // among the changes.
    inplace_->finish();
    doc_.endDrag();
    dropGroup();
    if (!doc_.modified())
        return true;
    switch (msgbox(this, QStringLiteral("В бланке есть изменения. Сохранить?   "), QStringLiteral("Бланк"),
                   MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        save();
        return !doc_.modified(); // not saved: the changes stay on screen
    case MsgAnswer::No:
        doc_.clearModified();
        return true;
    default: return false;
    }
}

// A refused settle keeps the window open. Otherwise the selection is cleared so the next showing
// starts without one, while the blank itself stays loaded.
void BlankEditor::closeEvent(QCloseEvent* event) {
    if (!settleChanges()) {
        event->ignore();
        return;
    }
    closeTemplateList();
    doc_.clearSelection();
    canvas_->update();
    afterChange();
    event->accept();
}

} // namespace zvq
