/*
 * Keeps an editable blank as elements addressed by ids, which are indices into store_ and are not
 * reused until open() clears it. An element's id sits in list_, the order elements are saved in,
 * and in sheet_, the stacking order, where the two page markers sit as negative ids among the
 * element ids. open() loads records through loadblank and rebuilds all three. save() writes list_
 * and gives each element its rank in sheet_ as its slot. The press, pointerMoved and release calls
 * carry a drag from selection through moving or resizing to clamping, and most editing calls act
 * on selected_ and set modified_, which open() and a successful save() clear.
 */
#include "blanks/blankdocument.h"

#include <Qt>

#include <algorithm>
#include <memory>

namespace zvq {
namespace {

constexpr int kMinWidth = 32;
constexpr int kMaxWidth = 777;
constexpr int kMinHeight = 12;
constexpr int kMaxHeight = 1000;

// Only two kinds come out: any record that is not a template becomes a text element.
BlankDocument::Element fromRecord(const TBlankRecord& r) {
    BlankDocument::Element e;
    e.rect = QRect(r.left, r.top, r.width, r.height);
    e.black = r.isBlack();
    e.kind = r.isTemplate() ? TBlankRecord::kKindTemplate : TBlankRecord::kKindText;
    e.fontname = r.fontName();
    e.size = r.size;
    e.bold = r.isBold();
    e.text = r.textString();
    return e;
}

} // namespace

// A new sheet holds only the two page markers, so every element added lands above both pages.
BlankDocument::BlankDocument() : sheet_{kFrontPage, kBackPage} {}

BlankRead BlankDocument::open(const QString& path) {
    auto table = std::make_unique<TBlankTable>();
    // The file goes into a separate table first, so a failed read returns with the open document
    // untouched.
    const BlankRead read = loadblank(path, *table);
    if (read.error != BlankError::none)
        return read;
    store_.clear();
    list_.clear();
    sheet_ = {kFrontPage, kBackPage};
    selected_ = previous_ = -1;
    mode_ = Mode::idle;
    // Records are added in file order, so ids run from 0 to count-1 and both orders follow the
    // file after the page markers.
    for (int i = 0; i < read.count; ++i)
        add(fromRecord(table->records[std::size_t(i)]));
    opened_ = true;
    lastSavedPath_ = path;
    modified_ = false;
    return read;
}

BlankSaveResult BlankDocument::save(const QString& path) {
    // A document that was never opened saves nothing and returns the default result.
    if (!opened_)
        return {};
    // Slots count the elements alone: the page backgrounds are no records, so all 513 slots
    // of a file are the elements'.
    std::vector<BlankElement> out;
    out.reserve(list_.size());
    std::vector<int> slotOf(store_.size(), -1);
    int slot = 0;
    // Slots are ranks in stacking order: with sheet_ {front, back, 2, 0} and list_ {0, 2}, element
    // 2 gets slot 0 and element 0 gets slot 1, while the records are still written in list_ order.
    for (int id : sheet_)
        if (id >= 0)
            slotOf[std::size_t(id)] = slot++;
    for (int id : list_) {
        const Element& e = element(id);
        out.push_back(BlankElement{slotOf[std::size_t(id)], e.rect, e.black, e.kind, e.fontname,
                                   e.size, e.bold, e.text});
    }
    // The render table is the window's business: it is told of the save and reads the file
    // again when it is the blank in use.
    auto scratch = std::make_unique<RenderTable>();
    const BlankSaveResult result = saveblank(path, out, QString(), *scratch);
    // Only a successful save moves the revert target and clears modified_; a failed one leaves
    // both as they were.
    if (result.status == BlankSave::saved) {
        lastSavedPath_ = currentPath_ = path;
        modified_ = false;
    }
    return result;
}

BlankRead BlankDocument::revert() {
    // Without a path from open() or save() there is nothing to go back to, and this is reported as
    // a missing file.
    if (lastSavedPath_.isEmpty())
        return BlankRead{BlankError::missing};
    return open(lastSavedPath_);
}

// The new id is the store's size, and it goes to the end of both orders, so it is saved last and
// drawn on top.
int BlankDocument::add(const Element& e) {
    const int id = int(store_.size());
    store_.push_back(Item{e});
    list_.push_back(id);
    sheet_.push_back(id);
    return id;
}

// The item stays in store_, so other ids keep indexing the same elements; only its places in the
// two orders and any selection of it go.
void BlankDocument::remove(int id) {
    std::erase(list_, id);
    std::erase(sheet_, id);
    if (selected_ == id)
        selected_ = -1;
    if (previous_ == id)
        previous_ = -1;
}

// The position counts the page markers, so it can differ from the slot save() writes; -1 when the
// id is not on the sheet.
int BlankDocument::elementslot(int id) const {
    const auto it = std::find(sheet_.begin(), sheet_.end(), id);
    return it == sheet_.end() ? -1 : int(it - sheet_.begin());
}

std::vector<int> BlankDocument::drawingOrder() const {
    std::vector<int> out;
    out.reserve(list_.size());
    for (int id : sheet_)
        if (id >= 0)
            out.push_back(id);
    return out;
}

int BlankDocument::elementAt(QPoint p) const {
    // Walks from the top of the stack, so the topmost element under the point wins.
    for (auto it = sheet_.rbegin(); it != sheet_.rend(); ++it)
        if (*it >= 0 && element(*it).rect.contains(p))
            return *it;
    return -1;
}

void BlankDocument::select(int id) {
    previous_ = selected_;
    selected_ = id;
}

void BlankDocument::clearSelection() {
    selected_ = -1;
    mode_ = Mode::idle;
}

// The marker zone lies between 22 and 6 pixels from the right edge and less than 15 pixels from
// the top, in element coordinates; non-template elements have none.
bool BlankDocument::inMarker(const Element& e, QPoint local) {
    const int w = e.rect.width();
    return e.isTemplate() && local.x() > w - 22 && local.x() < w - 6 && local.y() < 15;
}

BlankDocument::Press BlankDocument::press(int id, QPoint local, bool templateListOpen) {
    // A press in the marker zone of a selected template while its list is open changes nothing,
    // not even the selection.
    if (templateListOpen && selected_ >= 0 && element(selected_).isTemplate()) {
        // Measured on the selected element, wherever the press was.
        const int w = element(selected_).rect.width();
        if (local.x() > w - 22 && local.x() < w - 6 && local.y() < 15)
            return {};
    }
    const bool wasSelected = selected_ == id;
    select(id);
    const Element& e = element(id);
    const int w = e.rect.width(), h = e.rect.height();
    if (!wasSelected) {
        // The first press only selects: no drag starts from it, whatever the pointer showed
        // when the element was selected before.
        mode_ = Mode::idle;
        store_[std::size_t(id)].pointer = Pointer::arrow;
        return {};
    }
    // The 13-pixel square at the bottom-right corner starts a resize; grab_ keeps the pointer's
    // distance from that corner, so a press at (w-5, h-3) stores (5, 3).
    if (local.x() > w - 13 && local.y() > h - 13) {
        mode_ = Mode::resizing;
        grab_ = QPoint(w - local.x(), h - local.y());
    } else {
        mode_ = Mode::moving;
        grab_ = local;
    }
    Press result;
    // Only a press on an element that is already selected can ask to open the template list.
    if (inMarker(e, local))
        result.openTemplates = true;
    // A drag moves the element only with the move pointer, which this sets near the left or top
    // edge or on a black element; elsewhere the pointer from the last hover decides.
    if (local.x() < 7 || local.y() < 5 || e.black)
        store_[std::size_t(id)].pointer = Pointer::move;
    return result;
}

bool BlankDocument::pointerMoved(int id, QPoint local) {
    // Hovering over or dragging anything but the selected element does nothing.
    if (id != selected_ || id < 0)
        return false;
    Item& item = store_[std::size_t(id)];
    Element& e = item.element;
    const int w = e.rect.width(), h = e.rect.height();
    // Outside a move the pointer follows the position: resize in the 8-pixel bottom-right corner,
    // move in the top 12-pixel strip left of the marker or on a black element. This also runs
    // during a resize, so the size changes only on moves that stay inside that corner.
    if (mode_ != Mode::moving) {
        if (local.x() > w - 8 && local.y() > h - 8)
            item.pointer = Pointer::resize;
        else if ((local.y() < 12 && local.x() < w - 22) || e.black)
            item.pointer = Pointer::move;
        else
            item.pointer = Pointer::arrow;
    }
    if (mode_ == Mode::moving && item.pointer == Pointer::move) {
        if (local == grab_)
            return false;
        // The element shifts by how far the pointer has got from the point where it was pressed.
        e.rect.translate(local - grab_);
        modified_ = true;
        return true;
    }
    if (mode_ == Mode::resizing && item.pointer == Pointer::resize) {
        // The corner keeps its distance from the pointer: grab_ (5, 3) with the pointer at (120,
        // 40) gives a 125 by 43 element.
        const QSize size(grab_.x() + local.x(), grab_.y() + local.y());
        if (size == e.rect.size())
            return false;
        e.rect.setSize(size);
        modified_ = true;
        return true;
    }
    return false;
}

void BlankDocument::release() {
    // Limits apply only when the drag ends, so a drag may pass them on the way.
    if (selected_ >= 0) {
        if (mode_ == Mode::moving)
            clampposition(selected_);
        else if (mode_ == Mode::resizing)
            clampsize(selected_);
    }
    mode_ = Mode::idle;
}

void BlankDocument::clampposition(int id) {
    // The right and bottom checks run first and the left and top ones last, so an element wider
    // than the sheet ends at left 1 rather than past the right edge.
    QRect& r = at(id).rect;
    if (r.left() + r.width() > sheetWidth_)
        r.moveLeft(sheetWidth_ - r.width());
    if (r.top() + r.height() > kSheetHeight)
        r.moveTop(kSheetHeight - r.height() - 1);
    if (r.left() < 0)
        r.moveLeft(1);
    if (r.top() < 0)
        r.moveTop(1);
}

void BlankDocument::clampsize(int id) {
    QRect& r = at(id).rect;
    // Width is kept between 32 and 777 and height between 12 and 1000, so a width of 20 becomes
    // 32.
    r.setWidth(std::clamp(r.width(), kMinWidth, kMaxWidth));
    r.setHeight(std::clamp(r.height(), kMinHeight, kMaxHeight));
}

bool BlankDocument::elementkeys(Arrow arrow, bool ctrl, bool shift) {
    // Arrows alone do nothing. Ctrl moves and Shift resizes by one pixel, and both happen when
    // both keys are held; each is clamped at once rather than on release.
    if (selected_ < 0 || (!ctrl && !shift))
        return false;
    const int dx = arrow == Arrow::left ? -1 : arrow == Arrow::right ? 1 : 0;
    const int dy = arrow == Arrow::up ? -1 : arrow == Arrow::down ? 1 : 0;
    QRect& r = at(selected_).rect;
    if (ctrl) {
        r.translate(dx, dy);
        modified_ = true;
        clampposition(selected_);
    }
    if (shift) {
        r.setSize(r.size() + QSize(dx, dy));
        modified_ = true;
        clampsize(selected_);
    }
    return true;
}

std::optional<int> BlankDocument::newElementAt(QPoint at) {
    // full() caps the element count; a new element is 200 by 50, Arial 10, on top of the stack and
    // selected.
    if (full())
        return std::nullopt;
    Element e;
    e.rect = QRect(at, QSize(200, 50));
    e.fontname = QStringLiteral("Arial");
    e.size = 10;
    const int id = add(e);
    select(id);
    mode_ = Mode::idle;
    modified_ = true;
    return id;
}

std::optional<int> BlankDocument::cloneelement() {
    if (selected_ < 0 || full())
        return std::nullopt;
    Element e = element(selected_);
    // The copy sits 5 pixels right of and 10 pixels below the original, on top of the stack.
    e.rect.translate(5, 10);
    const int id = add(e);
    select(id);
    mode_ = Mode::idle;
    modified_ = true;
    return id;
}

void BlankDocument::deleteSelected() {
    if (selected_ < 0)
        return;
    remove(selected_);
    mode_ = Mode::idle;
    modified_ = true;
}

void BlankDocument::toggleBlack() {
    // Templates cannot be black, and switching makes the element a text element.
    if (selected_ < 0 || element(selected_).isTemplate())
        return;
    Element& e = at(selected_);
    e.black = !e.black;
    e.kind = TBlankRecord::kKindText;
    modified_ = true;
}

void BlankDocument::toggleTemplate() {
    if (selected_ < 0)
        return;
    Element& e = at(selected_);
    // Either way the text is cleared, and an element turned into a template is never black.
    if (e.isTemplate()) {
        e.kind = TBlankRecord::kKindText;
    } else {
        e.kind = TBlankRecord::kKindTemplate;
        e.black = false;
    }
    e.text.clear();
    modified_ = true;
}

void BlankDocument::bringToFront() {
    // The selected element goes to the end of sheet_, the top of the stack.
    if (selected_ >= 0) {
        std::erase(sheet_, selected_);
        sheet_.push_back(selected_);
    }
    modified_ = true;
}

void BlankDocument::sendToBack() {
    // Both page markers are taken out and put back at the start, back page and then front, with
    // the element right after them: drawn above both pages and below every other element.
    if (selected_ >= 0) {
        std::erase(sheet_, selected_);
        std::erase(sheet_, kFrontPage);
        std::erase(sheet_, kBackPage);
        sheet_.insert(sheet_.begin(), {kBackPage, kFrontPage, selected_});
    }
    modified_ = true;
}

void BlankDocument::gobehind() {
    if (selected_ < 0)
        return;
    const QRect s = element(selected_).rect;
    // Picks the first element in list_ order whose rectangle overlaps the selected one, which can
    // be the selected element itself, and selects it as a click would; rectangles that only touch
    // do not count.
    for (int id : list_) {
        const QRect r = element(id).rect;
        if (r.left() < s.left() + s.width() && s.left() < r.left() + r.width() &&
            r.top() < s.top() + s.height() && s.top() < r.top() + r.height()) {
            // As a click at (1, 1) inside it.
            press(id, QPoint(1, 1));
            release();
            return;
        }
    }
}

void BlankDocument::setTemplateName(const QString& name) {
    if (selected_ < 0)
        return;
    // Cut to kTextMax characters, as setText does.
    at(selected_).text = name.left(kTextMax);
    modified_ = true;
}

BlankDocument::Font BlankDocument::font(int id) const {
    const Element& e = element(id);
    return Font{e.fontname, e.size, e.bold};
}

// setFont and setText leave modified_ alone; the change flag comes from keyReleased and pasted
// instead.
void BlankDocument::setFont(int id, const Font& font) {
    Element& e = at(id);
    e.fontname = font.name;
    e.size = font.size;
    e.bold = font.bold;
}

void BlankDocument::setText(int id, const QString& text) { at(id).text = text.left(kTextMax); }

void BlankDocument::keyReleased(int qtKey) {
    // Only these four keys mark the document modified.
    if (qtKey == Qt::Key_Backspace || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter ||
        qtKey == Qt::Key_Delete)
        modified_ = true;
}

void BlankDocument::pasted() { modified_ = true; }

QString BlankDocument::coords() const {
    if (selected_ < 0)
        return QStringLiteral("нет выделенных");
    const QRect& r = element(selected_).rect;
    // For example "10 , 20     200 * 50" for a 200 by 50 element at (10, 20).
    return QStringLiteral("%1 , %2     %3 * %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

int templatePreselect(const QStringList& names, const QString& text, int current) {
    // No names gives -1 and empty text picks the first name. Otherwise the first name that
    // contains the text, case-sensitively, wins: "BC" in {"AB", "ABC"} gives 1. With no match,
    // current stays.
    if (names.isEmpty())
        return -1;
    if (text.isEmpty())
        return 0;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].contains(text))
            return i;
    return current;
}

} // namespace zvq
