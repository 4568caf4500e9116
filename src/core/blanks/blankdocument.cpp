#include "core/blanks/blankdocument.h"

#include <Qt>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace zvq {
namespace {

constexpr int kMinWidth = 32;
constexpr int kMaxWidth = 777;
constexpr int kMinHeight = 12;
constexpr int kMaxHeight = 1000;

BlankDocument::Element fromRecord(const BlankRecord& r) {
    BlankDocument::Element e;
    e.rect = QRect(r.left, r.top, r.width, r.height);
    e.black = r.isBlack();
    e.kind = r.isTemplate() ? BlankRecord::kKindTemplate : BlankRecord::kKindText;
    e.fontname = r.fontName();
    e.size = r.size;
    e.bold = r.isBold();
    e.text = r.textString();
    return e;
}

// Steps of typing into the same element in one spell merge into one.
constexpr int kTypingStep = 1;

} // namespace

// One change: the elements it touched as they were and as they became, and both orders.
// The first redo comes from the push and finds the change made already.
class BlankDocument::Step : public QUndoCommand {
public:
    Step(BlankDocument& doc, const QString& what, std::size_t idsBefore, std::size_t idsAfter, int merge)
        : QUndoCommand(what), doc_(doc), idsBefore_(idsBefore), idsAfter_(idsAfter), merge_(merge) {}

    std::vector<std::pair<int, Element>> before, after;
    // Both orders, only when the step changed them: most steps change elements alone.
    bool reordered = false;
    std::vector<int> listBefore, listAfter, sheetBefore, sheetAfter;

    void undo() override {
        doc_.restore(before, idsBefore_, reordered ? &listBefore : nullptr, reordered ? &sheetBefore : nullptr);
    }
    void redo() override {
        if (done_)
            doc_.restore(after, idsAfter_, reordered ? &listAfter : nullptr, reordered ? &sheetAfter : nullptr);
        done_ = true;
    }
    int id() const override { return merge_ >= 0 ? kTypingStep : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Step*>(other);
        if (next->merge_ != merge_ || next->before.size() != 1 || after.size() != 1 ||
            next->before[0].first != after[0].first)
            return false;
        after = next->after;
        return true;
    }

private:
    BlankDocument& doc_;
    std::size_t idsBefore_, idsAfter_;
    int merge_;
    bool done_ = false;
};

BlankDocument::BlankDocument(QObject* parent) : QObject(parent), sheet_{kFrontPage, kBackPage} {
    connect(&undo_, &QUndoStack::cleanChanged, this, &BlankDocument::announceModified);
    connect(&undo_, &QUndoStack::indexChanged, this, &BlankDocument::stepsChanged);
}

BlankDocument::~BlankDocument() {
    // The steps call back into the document while the stack goes.
    undo_.disconnect(this);
}

BlankDocument::State BlankDocument::state() const {
    State out;
    out.elements.reserve(store_.size());
    for (const Item& item : store_)
        out.elements.push_back(item.element);
    out.list = list_;
    out.sheet = sheet_;
    return out;
}

void BlankDocument::commit(const QString& what, const State& before, int merge) {
    auto step = std::make_unique<Step>(*this, what, before.elements.size(), store_.size(), merge);
    for (std::size_t id = 0; id < store_.size(); ++id) {
        const Element& now = store_[id].element;
        if (id < before.elements.size() && before.elements[id] == now)
            continue;
        if (id < before.elements.size())
            step->before.emplace_back(int(id), before.elements[id]);
        step->after.emplace_back(int(id), now);
    }
    step->reordered = before.list != list_ || before.sheet != sheet_;
    if (step->after.empty() && !step->reordered)
        return;
    if (step->reordered) {
        step->listBefore = before.list;
        step->listAfter = list_;
        step->sheetBefore = before.sheet;
        step->sheetAfter = sheet_;
    }
    undo_.push(step.release());
}

void BlankDocument::restore(const std::vector<std::pair<int, Element>>& elements, std::size_t ids,
                            const std::vector<int>* list, const std::vector<int>* sheet) {
    store_.resize(ids);
    for (const auto& [id, e] : elements)
        if (std::size_t(id) < ids)
            store_[std::size_t(id)].element = e;
    if (list)
        list_ = *list;
    if (sheet)
        sheet_ = *sheet;
    const auto gone = [this](int id) { return id >= 0 && std::find(list_.begin(), list_.end(), id) == list_.end(); };
    if (gone(selected_))
        selected_ = -1;
    if (gone(previous_))
        previous_ = -1;
    mode_ = Mode::idle;
    pressed_.reset();
    emit reloaded();
}

void BlankDocument::undo() {
    endDrag();
    if (!undo_.canUndo())
        return;
    dropGroup();
    undo_.undo();
}

void BlankDocument::redo() {
    endDrag();
    if (!undo_.canRedo())
        return;
    dropGroup();
    undo_.redo();
}

void BlankDocument::clearModified() {
    endDrag();
    undo_.clear();
    announceModified();
}

void BlankDocument::moveTo(const QString& path) {
    endDrag();
    if (lastSavedPath_ == currentPath_)
        lastSavedPath_ = path;
    currentPath_ = path;
}

BlankRead BlankDocument::open(const QString& path) {
    endDrag();
    auto table = std::make_unique<BlankTable>();
    const BlankRead read = loadblank(path, *table);
    if (read.error != BlankError::none)
        return read;
    // A read-only blank is never written, so it must not become the target of a save.
    readOnly_ = read.cut;
    resetGroup();
    pressed_.reset();
    store_.clear();
    list_.clear();
    sheet_ = {kFrontPage, kBackPage};
    selected_ = previous_ = -1;
    mode_ = Mode::idle;
    for (int i = 0; i < read.count; ++i)
        add(fromRecord(table->records[std::size_t(i)]));
    opened_ = true;
    lastSavedPath_ = path;
    clearModified();
    emit reloaded();
    return read;
}

BlankSaveResult BlankDocument::save(const QString& path) {
    endDrag();
    if (!opened_)
        return {};
    if (readOnly_)
        return BlankSaveResult{BlankSave::readOnly};
    // What is written is where the members will be, not where they were picked up.
    dropGroup();
    // Slots count the elements alone: the page backgrounds are no records, so all 513 slots
    // of a file are the elements'.
    std::vector<BlankElement> out;
    out.reserve(list_.size());
    std::vector<int> slotOf(store_.size(), -1);
    int slot = 0;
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
    if (result.status == BlankSave::saved) {
        lastSavedPath_ = currentPath_ = path;
        undo_.setClean();
    }
    return result;
}

BlankRead BlankDocument::revert() {
    endDrag();
    if (lastSavedPath_.isEmpty())
        return BlankRead{BlankError::missing};
    return open(lastSavedPath_);
}

int BlankDocument::add(const Element& e) {
    const int id = int(store_.size());
    store_.push_back(Item{e});
    list_.push_back(id);
    sheet_.push_back(id);
    return id;
}

void BlankDocument::remove(int id) {
    std::erase(list_, id);
    std::erase(sheet_, id);
    if (selected_ == id)
        selected_ = -1;
    if (previous_ == id)
        previous_ = -1;
}

int BlankDocument::elementSlot(int id) const {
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
    for (auto it = sheet_.rbegin(); it != sheet_.rend(); ++it)
        if (*it >= 0 && !hidden(*it) && element(*it).rect.contains(p))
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

bool BlankDocument::textAt(int id, QPoint local) const {
    const Element& e = element(id);
    const int w = e.rect.width(), h = e.rect.height();
    // The edges always move and the corner resizes; the top strip moves only while the
    // pointer shows it can (pointer()), so a first line of text can still be clicked into.
    return e.isWhiteText() && local.x() >= 7 && local.y() >= 5 && !(local.x() > w - 13 && local.y() > h - 13);
}

bool BlankDocument::inMarker(const Element& e, QPoint local) {
    const int w = e.rect.width();
    return e.isTemplate() && local.x() > w - 22 && local.x() < w - 6 && local.y() < 15;
}

BlankDocument::Press BlankDocument::press(int id, QPoint local, bool templateListOpen) {
    // Measured on the selected element, wherever the press was.
    if (templateListOpen && selected_ >= 0 && inMarker(element(selected_), local))
        return {};
    const bool wasSelected = selected_ == id;
    select(id);
    pressed_.reset();
    const Element& e = element(id);
    const int w = e.rect.width(), h = e.rect.height();
    if (!wasSelected) {
        // The first press only selects: no drag starts from it, whatever the pointer showed
        // when the element was selected before.
        mode_ = Mode::idle;
        store_[std::size_t(id)].pointer = Pointer::arrow;
        return {};
    }
    pressed_ = state();
    if (local.x() > w - 13 && local.y() > h - 13) {
        mode_ = Mode::resizing;
        grab_ = QPoint(w - local.x(), h - local.y());
    } else {
        mode_ = Mode::moving;
        grab_ = local;
    }
    Press result;
    if (inMarker(e, local))
        result.openTemplates = true;
    if (local.x() < 7 || local.y() < 5 || e.black)
        store_[std::size_t(id)].pointer = Pointer::move;
    return result;
}

bool BlankDocument::pointerMoved(int id, QPoint local) {
    if (id != selected_ || id < 0)
        return false;
    Item& item = store_[std::size_t(id)];
    Element& e = item.element;
    const int w = e.rect.width(), h = e.rect.height();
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
        e.rect.translate(local - grab_);
        return true;
    }
    if (mode_ == Mode::resizing && item.pointer == Pointer::resize) {
        const QSize size(grab_.x() + local.x(), grab_.y() + local.y());
        if (size == e.rect.size())
            return false;
        e.rect.setSize(size);
        return true;
    }
    return false;
}

void BlankDocument::release() {
    const Mode was = mode_;
    if (selected_ >= 0) {
        if (was == Mode::moving)
            clampPosition(selected_);
        else if (was == Mode::resizing)
            clampSize(selected_);
    }
    mode_ = Mode::idle;
    if (pressed_ && was != Mode::idle)
        commit(was == Mode::resizing ? QStringLiteral("размер элемента") : QStringLiteral("перемещение элемента"),
               *pressed_);
    pressed_.reset();
}

void BlankDocument::endDrag() {
    if (pressed_)
        release();
}

void BlankDocument::clampPosition(int id) {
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

void BlankDocument::clampSize(int id) {
    QRect& r = at(id).rect;
    r.setWidth(std::clamp(r.width(), kMinWidth, kMaxWidth));
    r.setHeight(std::clamp(r.height(), kMinHeight, kMaxHeight));
}

bool BlankDocument::elementKeys(Arrow arrow, bool ctrl, bool shift) {
    endDrag();
    if (selected_ < 0 || (!ctrl && !shift))
        return false;
    const int dx = arrow == Arrow::left ? -1 : arrow == Arrow::right ? 1 : 0;
    const int dy = arrow == Arrow::up ? -1 : arrow == Arrow::down ? 1 : 0;
    const State before = state();
    QRect& r = at(selected_).rect;
    if (ctrl) {
        r.translate(dx, dy);
        clampPosition(selected_);
    }
    if (shift) {
        r.setSize(r.size() + QSize(dx, dy));
        clampSize(selected_);
    }
    commit(shift ? QStringLiteral("размер элемента") : QStringLiteral("перемещение элемента"), before);
    return true;
}

std::optional<int> BlankDocument::newElementAt(QPoint at) {
    endDrag();
    if (full())
        return std::nullopt;
    const State before = state();
    Element e;
    e.rect = QRect(at, QSize(200, 50));
    e.fontname = QStringLiteral("Arial");
    e.size = 10;
    const int id = add(e);
    select(id);
    mode_ = Mode::idle;
    commit(QStringLiteral("новый элемент"), before);
    return id;
}

std::optional<int> BlankDocument::cloneElement() {
    endDrag();
    if (selected_ < 0 || full())
        return std::nullopt;
    const State before = state();
    Element e = element(selected_);
    e.rect.translate(5, 10);
    const int id = add(e);
    select(id);
    mode_ = Mode::idle;
    commit(QStringLiteral("клонирование элемента"), before);
    return id;
}

void BlankDocument::deleteSelected() {
    endDrag();
    if (selected_ < 0)
        return;
    const State before = state();
    remove(selected_);
    mode_ = Mode::idle;
    commit(QStringLiteral("удаление элемента"), before);
}

void BlankDocument::toggleBlack() {
    endDrag();
    if (selected_ < 0 || element(selected_).isTemplate())
        return;
    const State before = state();
    Element& e = at(selected_);
    e.black = !e.black;
    e.kind = BlankRecord::kKindText;
    commit(QStringLiteral("тип элемента"), before);
}

void BlankDocument::toggleTemplate() {
    endDrag();
    if (selected_ < 0)
        return;
    const State before = state();
    Element& e = at(selected_);
    const bool wasTemplate = e.isTemplate();
    if (wasTemplate) {
        e.kind = BlankRecord::kKindText;
    } else {
        e.kind = BlankRecord::kKindTemplate;
        e.black = false;
    }
    e.text.clear();
    commit(wasTemplate ? QStringLiteral("шаблон выключен") : QStringLiteral("шаблон включен"), before);
}

void BlankDocument::bringToFront() {
    endDrag();
    if (selected_ < 0)
        return;
    const State before = state();
    std::erase(sheet_, selected_);
    sheet_.push_back(selected_);
    commit(QStringLiteral("на передний план"), before);
}

void BlankDocument::sendToBack() {
    endDrag();
    if (selected_ < 0)
        return;
    const State before = state();
    std::erase(sheet_, selected_);
    std::erase(sheet_, kFrontPage);
    std::erase(sheet_, kBackPage);
    sheet_.insert(sheet_.begin(), {kBackPage, kFrontPage, selected_});
    commit(QStringLiteral("на задний план"), before);
}

void BlankDocument::goBehind() {
    endDrag();
    if (selected_ < 0)
        return;
    const QRect s = element(selected_).rect;
    for (int id : list_) {
        if (hidden(id))
            continue;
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
    endDrag();
    if (selected_ < 0)
        return;
    const State before = state();
    at(selected_).text = name.left(kTextMax);
    commit(QStringLiteral("выбор шаблона"), before);
}

BlankDocument::Font BlankDocument::font(int id) const {
    const Element& e = element(id);
    return Font{e.fontname, e.size, e.bold};
}

void BlankDocument::setFont(int id, const Font& font) {
    endDrag();
    Element& e = at(id);
    e.fontname = font.name;
    e.size = font.size;
    e.bold = font.bold;
}

void BlankDocument::fontChosen(int id, const Font& was) {
    endDrag();
    const Font now = font(id);
    setFont(id, was);
    const State before = state();
    setFont(id, now);
    commit(QStringLiteral("шрифт элемента"), before);
}

void BlankDocument::setText(int id, const QString& text) {
    endDrag();
    const State before = state();
    at(id).text = text.left(kTextMax);
    commit(QStringLiteral("ввод текста"), before, typing_);
}

QString BlankDocument::coords() const {
    if (panelShown_)
        return QStringLiteral("%1 , %2     %3 * %4")
            .arg(panel_.left() + 1)
            .arg(panel_.top() + 1)
            .arg(panel_.width() - 2)
            .arg(panel_.height() - 2);
    if (selected_ < 0)
        return QStringLiteral("нет выделенных");
    const QRect& r = element(selected_).rect;
    return QStringLiteral("%1 , %2     %3 * %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

void BlankDocument::resetGroup() {
    for (Item& item : store_)
        item.member = item.hidden = false;
    panelShown_ = band_ = hasMembers_ = cloned_ = dragging_ = false;
}

std::vector<int> BlankDocument::members() const {
    std::vector<int> out;
    for (int id : sheet_)
        if (id >= 0 && member(id))
            out.push_back(id);
    return out;
}

void BlankDocument::sheetPressed() {
    previous_ = selected_;
    clearSelection();
    hasMembers_ = false;
    dropGroup();
}

void BlankDocument::openBand(QPoint sheet) {
    sheetPressed();
    band_ = true;
    panelShown_ = true;
    bandStart_ = sheet;
    panel_ = QRect(sheet, QSize(1, 1));
    anchor_ = sheet;
}

void BlankDocument::stretchBand(QPoint sheet) {
    hasMembers_ = false;
    if (!band_)
        return;
    panel_ = QRect(std::min(bandStart_.x(), sheet.x()), std::min(bandStart_.y(), sheet.y()),
                   std::abs(sheet.x() - bandStart_.x()), std::abs(sheet.y() - bandStart_.y()));
    groupmembers();
}

bool BlankDocument::closeBand() {
    if (!band_)
        return false;
    band_ = false;
    if (!hasMembers_) {
        resetGroup();
        return false;
    }
    // Exclusive right and bottom edges, as the membership rule measures them.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int id : members()) {
        const QRect& r = element(id).rect;
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.left() + r.width());
        bottom = std::max(bottom, r.top() + r.height());
    }
    panel_ = QRect(left - 1, top - 1, right - left + 2, bottom - top + 2);
    anchor_ = panel_.topLeft();
    // The smaller panel lies within the band: it takes the same members again.
    groupmembers();
    return true;
}

void BlankDocument::groupmembers() {
    // Right and bottom edges are exclusive: an element touching the band's edge is out.
    const int left = panel_.left(), top = panel_.top();
    const int right = left + panel_.width(), bottom = top + panel_.height();
    for (Item& item : store_)
        item.member = false;
    for (int id : sheet_) {
        if (id < 0)
            continue;
        const QRect& r = element(id).rect;
        if (r.left() > left && r.top() > top && r.left() + r.width() < right && r.top() + r.height() < bottom) {
            store_[std::size_t(id)].member = true;
            hasMembers_ = true;
        }
    }
}

void BlankDocument::hideMembers() {
    for (int id : list_)
        if (member(id))
            store_[std::size_t(id)].hidden = true;
}

void BlankDocument::grabGroup(QPoint local) {
    if (!groupFormed())
        return;
    dragging_ = true;
    groupGrab_ = local;
    hideMembers();
}

void BlankDocument::dragGroup(QPoint local) {
    if (dragging_)
        panel_.translate(local - groupGrab_);
}

void BlankDocument::releaseGroup(bool leftButton) {
    if (!dragging_)
        return;
    dragging_ = false;
    if (leftButton)
        clampGroup();
    announceModified();
}

void BlankDocument::moveGroup(Arrow arrow) {
    if (!groupFormed())
        return;
    hideMembers();
    panel_.translate(arrow == Arrow::left ? -1 : arrow == Arrow::right ? 1 : 0,
                     arrow == Arrow::up ? -1 : arrow == Arrow::down ? 1 : 0);
    clampGroup();
    announceModified();
}

bool BlankDocument::groupMoved() const { return groupFormed() && !groupDisplacement().isNull(); }

void BlankDocument::placeMembers() {
    const QPoint by = groupDisplacement();
    for (int id : list_)
        if (member(id))
            at(id).rect.translate(by);
    anchor_ = panel_.topLeft();
}

void BlankDocument::announceModified() {
    if (modified() == announcedModified_)
        return;
    announcedModified_ = modified();
    emit modifiedChanged(announcedModified_);
}

void BlankDocument::clampGroup() {
    if (panel_.left() + panel_.width() > sheetWidth_)
        panel_.moveLeft(sheetWidth_ - panel_.width());
    if (panel_.top() + panel_.height() > kSheetHeight)
        panel_.moveTop(kSheetHeight - panel_.height());
    if (panel_.left() < 0)
        panel_.moveLeft(0);
    if (panel_.top() < 0)
        panel_.moveTop(0);
}

void BlankDocument::dropGroup() {
    if (!panelShown_)
        return;
    // A band still being dragged open has picked nothing up: nothing moves.
    if (band_) {
        resetGroup();
        return;
    }
    // However often the panel was dragged and keyed, the members move once, as one step.
    const State before = state();
    placeMembers();
    resetGroup();
    commit(QStringLiteral("перемещение группы"), before);
    announceModified();
}

BlankDocument::GroupClone BlankDocument::cloneGroup() {
    if (!groupFormed() || cloned_)
        return GroupClone::notAllowed;
    const std::vector<int> originals = members();
    // All copies or none: a half-cloned group would float without the rest of itself.
    if (count() + int(originals.size()) > kMaxElements)
        return GroupClone::full;
    cloned_ = true;
    const State before = state();
    placeMembers();
    for (int id : originals) {
        Item& item = store_[std::size_t(id)];
        item.member = item.hidden = false;
        Element copy = item.element;
        copy.rect.translate(5, 10);
        const int fresh = add(copy);
        store_[std::size_t(fresh)].member = true;
        store_[std::size_t(fresh)].hidden = true;
    }
    hasMembers_ = true;
    panel_.translate(5, 10);
    anchor_ = panel_.topLeft();
    commit(QStringLiteral("клонирование группы"), before);
    return GroupClone::cloned;
}

void BlankDocument::deleteGroup() {
    if (!groupFormed())
        return;
    const State before = state();
    for (int id : members())
        remove(id);
    resetGroup();
    commit(QStringLiteral("удаление группы"), before);
}

std::optional<BlankDocument::Font> BlankDocument::groupFont() const {
    if (!groupFormed())
        return std::nullopt;
    for (int id : list_)
        if (member(id))
            return font(id);
    return std::nullopt;
}

void BlankDocument::setGroupFont(const Font& font) {
    if (!groupFormed())
        return;
    const State before = state();
    for (int id : list_)
        if (member(id))
            setFont(id, font);
    placeMembers();
    resetGroup();
    commit(QStringLiteral("шрифт группы"), before);
}

int templatePreselect(const QStringList& names, const QString& text, int current) {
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
