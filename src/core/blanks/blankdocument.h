#pragma once

#include "core/blanks/blankfile.h"
#include "core/blanks/blankrecord.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <optional>
#include <vector>

namespace zvq {

// The blank the editor works on: its elements, their two orders, the selection, the
// pointer modes of the mouse and the modified mark. The editor's window only maps its
// events onto these operations and paints what it holds.
//
// Two orders are kept. The element list is the order of loading followed by the elements
// added since: saving visits it and the search for the element behind walks it. The sheet
// order is the drawing order, back to front, and also holds the two page backgrounds:
// it decides each element's slot and so its place in the saved file.
//
// Every change of the elements is one step of the undo stack, and the modified mark is the
// stack's distance from the state last opened or saved: undoing back to it clears the mark.
class BlankDocument : public QObject {
    Q_OBJECT
public:
    struct Element {
        QRect rect; // on the sheet; the back side starts at top 1110
        bool black = false;
        int kind = BlankRecord::kKindText;
        QString fontname;
        int size = 10; // the size code chosen, not the screen size
        bool bold = false;
        QString text; // lines separated by CR LF, at most 255 characters

        bool isTemplate() const { return kind == BlankRecord::kKindTemplate; }
        bool isWhiteText() const { return !black && !isTemplate(); }
        bool operator==(const Element&) const = default;
    };

    enum class Mode { idle, moving, resizing };
    // What the pointer shows over an element; a drag acts only while it shows the matching
    // shape.
    enum class Pointer { arrow, move, resize };
    enum class Arrow { left, right, up, down };

    // The page backgrounds in the sheet order.
    static constexpr int kFrontPage = -1;
    static constexpr int kBackPage = -2;
    // A blank file holds at most this many records: a further element is refused rather
    // than saved into a file that a reader would cut.
    static constexpr int kMaxElements = kBlankSlots;
    static constexpr int kTextMax = BlankRecord::kTextMax;

    explicit BlankDocument(QObject* parent = nullptr);
    ~BlankDocument() override;

    // Loads a blank: every element replaced, nothing selected, no step to undo, the path
    // becomes the last-saved one. A missing or damaged file changes nothing. A file of more
    // records than the table holds is loaded cut and read-only: saving it would lose the rest.
    BlankRead open(const QString& path);
    // Writes the elements in the sheet order; on success the path becomes the current and
    // the last-saved one and the mark is cleared. Before any open, and for a read-only
    // blank, it does nothing.
    BlankSaveResult save(const QString& path);
    // Back to the last save: the last-saved file read again.
    BlankRead revert();

    bool opened() const { return opened_; }
    bool readOnly() const { return readOnly_; }
    const QString& currentPath() const { return currentPath_; }
    void setCurrentPath(const QString& path) { currentPath_ = path; }
    const QString& lastSavedPath() const { return lastSavedPath_; }
    // The blank's file was renamed: the editor goes on with it under its new path.
    void moveTo(const QString& path);

    int count() const { return int(list_.size()); }
    const Element& element(int id) const { return store_[std::size_t(id)].element; }
    // Element ids in the element list's order.
    const std::vector<int>& elementList() const { return list_; }
    // Back to front, with kFrontPage and kBackPage among the element ids.
    const std::vector<int>& sheetOrder() const { return sheet_; }
    // The element's position in the sheet order counted from the back, or -1.
    int elementSlot(int id) const;
    // Element ids back to front, without the page backgrounds: the drawing order.
    std::vector<int> drawingOrder() const;
    // The frontmost element containing a sheet point, or -1.
    int elementAt(QPoint sheet) const;

    // Selection.
    int selected() const { return selected_; }
    int previous() const { return previous_; }
    void select(int id);
    void clearSelection();
    Mode mode() const { return mode_; }
    Pointer pointer(int id) const { return store_[std::size_t(id)].pointer; }

    // The sheet is as wide as the editor shows it; an element is kept within it.
    void setSheetWidth(int width) { sheetWidth_ = width; }
    int sheetWidth() const { return sheetWidth_; }

    // The mouse, in coordinates relative to the element's box. A press returns whether the
    // template list is to open. The first press on an element only selects it; a press
    // while the list is open, on the marker of the selected template, only closes the list.
    struct Press {
        bool openTemplates = false;
    };
    Press press(int id, QPoint local, bool templateListOpen = false);
    // The pointer over the selected element (other elements are ignored): the shape it
    // shows, and in a drag mode the move or resize. Returns whether the element changed.
    bool pointerMoved(int id, QPoint local);
    // The button released: the element held within the sheet.
    void release();
    // A drag under way ends here as its release would end it, as one undo step. Every
    // command that reads, writes or changes the document calls it first, so a command that
    // comes between a press and its release (a key, a menu, a save) never splits the drag.
    void endDrag();
    // Whether a press at this point may work on the element's text: a white text element,
    // away from the edges and the corner that move and resize it.
    bool textAt(int id, QPoint local) const;
    // The marker of a template that opens the template list.
    static bool inMarker(const Element& e, QPoint local);

    // Ctrl moves one pixel, Shift resizes by one, both when both are held. Returns whether
    // the key is consumed (Ctrl or Shift held and an element selected).
    bool elementKeys(Arrow arrow, bool ctrl, bool shift);

    void clampPosition(int id);
    void clampSize(int id);

    // Commands. Each sets the modified mark when it changes anything.
    // A new white 200 x 50 element at a sheet point; std::nullopt when the blank is full.
    std::optional<int> newElementAt(QPoint at);
    // A copy of the selected element 5 right and 10 down; std::nullopt without a selection
    // or when the blank is full.
    std::optional<int> cloneElement();
    bool full() const { return count() >= kMaxElements; }
    void deleteSelected();
    void toggleBlack();
    void toggleTemplate();
    void bringToFront();
    void sendToBack();
    // The first element of the element list overlapping the selected one (maybe itself)
    // becomes the selected one.
    void goBehind();
    // The selected template takes a name from the list.
    void setTemplateName(const QString& name);

    // The font of an element changes live without a step (the font dialog tries fonts and
    // may restore them); the dialog's OK makes the change from `was` one step.
    struct Font {
        QString name;
        int size = 10;
        bool bold = false;
        bool operator==(const Font&) const = default;
    };
    Font font(int id) const;
    void setFont(int id, const Font& font);
    void fontChosen(int id, const Font& was);

    // Typing in place: every change of the text is a step; the changes of one spell of
    // typing into one element make one step together.
    void setText(int id, const QString& text);
    void startTyping() { ++typing_; }

    // A group dragged away from where it was formed counts before its drop makes the step.
    bool modified() const { return !undo_.isClean() || groupMoved(); }
    // The changes are given up: nothing left to undo, the mark cleared.
    void clearModified();

    // Undo and redo drop a shown group first: its members stand where they were put.
    QUndoStack& undoStack() { return undo_; }
    void undo();
    void redo();

    // The status text: "left , top     width * height" or "нет выделенных"; while the group
    // panel is shown, the members' bounding box in the same form.
    QString coords() const;

    // Group selection. A band dragged over the sheet takes the elements lying strictly
    // inside it; on release the panel shrinks to their bounding box grown by one pixel and
    // floats with a picture of them. The members stay where they are until the group is
    // dropped: then they move by the panel's displacement on the sheet since the anchor.
    // The panel and the anchor are kept on the sheet, so scrolling the view does not
    // count as a displacement.
    //
    // A press on the sheet (any button): nothing selected, a shown group dropped.
    void sheetPressed();
    // The left button opens a band, 1 x 1 at the point.
    void openBand(QPoint sheet);
    // The band spans the rectangle between its opening point and this one.
    void stretchBand(QPoint sheet);
    // Returns whether a group was formed; with no member the panel goes.
    bool closeBand();
    bool bandOpen() const { return band_; }
    // The panel is shown: a band being dragged open, or a group.
    bool groupShown() const { return panelShown_; }
    bool groupFormed() const { return panelShown_ && !band_; }
    // On the sheet.
    const QRect& groupPanel() const { return panel_; }
    QPoint groupDisplacement() const { return panel_.topLeft() - anchor_; }
    bool member(int id) const { return store_[std::size_t(id)].member; }
    // A member is hidden from the moment the panel is dragged or moved by a key.
    bool hidden(int id) const { return store_[std::size_t(id)].hidden; }
    // The members back to front.
    std::vector<int> members() const;
    bool groupCloned() const { return cloned_; }

    // Dragging the panel, in coordinates relative to it.
    void grabGroup(QPoint local);
    void dragGroup(QPoint local);
    bool groupDragging() const { return dragging_; }
    // With the left button the panel is held on the sheet and the mark set.
    void releaseGroup(bool leftButton);
    // Ctrl+arrow: one pixel, held on the sheet.
    void moveGroup(Arrow arrow);
    void clampGroup();
    // The members move by the displacement and show again; the panel goes.
    void dropGroup();

    enum class GroupClone { cloned, notAllowed, full };
    // The members are left where the panel put them; their copies, 5 right and 10 down,
    // become the group. Refused whole when the copies would not fit into the blank, and
    // once per shown group.
    GroupClone cloneGroup();
    void deleteGroup();
    // The font the group's dialog starts from: the first member in the element list.
    std::optional<Font> groupFont() const;
    // Every member takes the font; the group is dropped.
    void setGroupFont(const Font& font);

signals:
    // The elements changed by an undo, a redo or a reload: the whole sheet is painted again.
    void reloaded();
    // A step was made, undone or redone.
    void stepsChanged();
    void modifiedChanged(bool modified);

private:
    class Step;
    // The elements, their two orders and the number of ids given out, as a step needs them.
    struct State {
        std::vector<Element> elements;
        std::vector<int> list;
        std::vector<int> sheet;
    };
    State state() const;
    // The change since `before` becomes one step (nothing when nothing changed).
    void commit(const QString& what, const State& before, int merge = -1);
    // The elements a step touched, the number of ids, and the orders when it changed them.
    void restore(const std::vector<std::pair<int, Element>>& elements, std::size_t ids,
                 const std::vector<int>* list, const std::vector<int>* sheet);
    bool groupMoved() const;
    // The members move by the panel's displacement; the anchor follows.
    void placeMembers();
    void announceModified();

    struct Item {
        Element element;
        Pointer pointer = Pointer::arrow;
        bool member = false;
        bool hidden = false;
    };
    void groupmembers();
    void resetGroup();
    void hideMembers();
    int add(const Element& e);
    void remove(int id);
    Element& at(int id) { return store_[std::size_t(id)].element; }

    std::vector<Item> store_; // by id; deleted ids stay until the next open
    std::vector<int> list_;
    std::vector<int> sheet_;
    int selected_ = -1;
    int previous_ = -1;
    Mode mode_ = Mode::idle;
    QPoint grab_;
    int sheetWidth_ = kSheetWidth;
    bool opened_ = false;
    bool readOnly_ = false;
    QString currentPath_;
    QString lastSavedPath_;

    bool panelShown_ = false;
    bool band_ = false;
    bool hasMembers_ = false;
    bool cloned_ = false;
    bool dragging_ = false;
    QPoint bandStart_;
    QPoint groupGrab_;
    QRect panel_;
    QPoint anchor_;

    QUndoStack undo_;
    int typing_ = 0;
    bool announcedModified_ = false;
    // The state at a press on an element: the drag or resize that follows is one step.
    std::optional<State> pressed_;
};

// The name the template list preselects for an element's text: the first when the text
// is empty, otherwise the first containing the whole text; `current` when none does.
int templatePreselect(const QStringList& names, const QString& text, int current);

} // namespace zvq
