/*
 * Paints a blank document's two pages and its elements on a fixed-size widget offset by kOrigin,
 * and turns mouse events into calls on the document. Only the affected rectangles are repainted.
 * Input points go through toSheet and painted rectangles through toCanvas. Element fonts are
 * cached per name, size, bold and italic for the current dpi. A GroupPanel child handles the
 * rubber band and group drops. Move and release read the selection and mode that press left in the
 * document.
 */
#include "gui/blanks/blankcanvas.h"

#include "gui/blanks/grouppanel.h"
#include "core/render/pagedraw.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace zvq {
namespace {

const QColor kFrontPageColour(0xE0, 0xE0, 0xE0);
const QColor kBackPageColour(0xDD, 0xDD, 0xDD);
const QColor kTemplateBlue(0, 0, 255);

} // namespace

BlankCanvas::BlankCanvas(BlankDocument& document, QWidget* parent) : QWidget(parent), doc_(document) {
    setObjectName(QStringLiteral("pcent"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setSheetWidth(kSheetWidth);
    // Created as a Qt child, so the canvas owns and deletes it.
    group_ = new GroupPanel(doc_, this);
}

void BlankCanvas::setDpi(int dpi) {
    // A non-positive or unchanged dpi is ignored. A change empties the font cache because cached
    // pixel sizes depend on the dpi.
    if (dpi <= 0 || dpi == dpi_)
        return;
    dpi_ = dpi;
    fonts_.clear();
    update();
}

void BlankCanvas::setSheetWidth(int width) {
    // A width below kSheetWidth is raised to it. The widget is the origin offset plus the sheet
    // plus a 9 px strip on the right and an 8 px strip below.
    doc_.setSheetWidth(std::max(width, kSheetWidth));
    // Below the sheet a strip of the grey, as the scrolled area ends.
    setFixedSize(kOrigin.x() + doc_.sheetWidth() + 9, kOrigin.y() + kSheetHeight + 8);
}

int BlankCanvas::fontPixels(int size) const {
    // The size is clamped to 1..kLargestFontSize, turned into points by screenfontsize and then
    // into pixels as points * dpi / 72, rounded, at least 1. Example: 12 points at 96 dpi give 16
    // px.
    return std::max(1, int(std::lround(screenfontsize(std::clamp(size, 1, kLargestFontSize), dpi_) *
                                       double(dpi_) / 72.0)));
}

QFont BlankCanvas::elementFont(const BlankDocument::Element& e) const {
    // The pixel size set next replaces the point size pagefont gave, so text matches fontPixels.
    QFont f = pagefont(e.fontname, std::clamp(e.size, 1, kLargestFontSize), e.bold, e.isTemplate());
    f.setPixelSize(fontPixels(e.size));
    return f;
}

const BlankCanvas::Font& BlankCanvas::font(const BlankDocument::Element& e) {
    const bool italic = e.isTemplate();
    // Linear search; italic comes from isTemplate, so a template and a plain element of the same
    // font get separate entries.
    for (const Font& f : fonts_)
        if (f.size == e.size && f.bold == e.bold && f.italic == italic && f.name == e.fontname)
            return f;
    // Past 64 entries the whole cache is emptied. The returned reference is good only until the
    // next call, since clearing or push_back may move the vector.
    if (fonts_.size() > 64)
        fonts_.clear();
    Font f;
    f.name = e.fontname;
    f.size = e.size;
    f.bold = e.bold;
    f.italic = italic;
    f.font = elementFont(e);
    const QFontMetrics m(f.font);
    f.ascent = m.ascent();
    f.lineHeight = m.height();
    fonts_.push_back(std::move(f));
    return fonts_.back();
}

QRect BlankCanvas::paintedRect(const QRect& sheet) { return sheet.adjusted(-1, -1, 1, 1); }

void BlankCanvas::elementMoved(const QRect& before, const QRect& after) {
    update(toCanvas(paintedRect(before)).united(toCanvas(paintedRect(after))));
}

void BlankCanvas::paintElement(QPainter& p, const BlankDocument::Element& e) {
    const QRect box = toCanvas(e.rect);
    // A black element is a solid fill with no text.
    if (e.black) {
        p.fillRect(box, Qt::black);
        return;
    }
    p.fillRect(box, Qt::white);
    if (e.text.isEmpty())
        return;
    const Font& f = font(e);
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.setFont(f.font);
    p.setPen(e.isTemplate() ? kTemplateBlue : QColor(Qt::black));
    int index = 0;
    // Lines are split on CR LF. Each baseline sits at top + index * lineHeight + ascent, 1 px in
    // from the left. Empty lines still advance index. Example: lineHeight 16 and ascent 13 put the
    // third line's baseline at top + 45.
    for (QStringView line : QStringView(e.text).split(u"\r\n")) {
        if (!line.isEmpty())
            p.drawText(QPoint(box.left() + 1, box.top() + index * f.lineHeight + f.ascent), line.toString());
        ++index;
    }
    p.restore();
}

void BlankCanvas::paintSelection(QPainter& p, const BlankDocument::Element& e) {
    const QRect box = toCanvas(e.rect);
    const int x = box.left(), y = box.top(), w = box.width(), h = box.height();
    p.save();
    // Clipping to the box keeps the frame and the corner strokes inside the element.
    p.setClipRect(box);
    p.setBrush(Qt::NoBrush);
    p.setPen(e.black ? QColor(170, 68, 68) : QColor(255, 170, 170));
    // An inner frame 1 px in, darker on a black element so it stays visible, inside the red outer
    // frame.
    p.drawRect(x + 1, y + 1, w - 3, h - 3);
    p.setPen(Qt::red);
    p.drawRect(x, y, w - 1, h - 1);
    // Three diagonal strokes across the bottom-right corner, 11, 8 and 5 px from it.
    for (int d : {11, 8, 5})
        p.drawLine(x + w, y + h - d, x + w - d, y + h);
    if (e.isTemplate()) {
        p.setPen(Qt::NoPen);
        p.setBrush(kTemplateBlue);
        // A small blue downward triangle near the top-right corner marks a template.
        const QPoint marker[] = {{x + w - 6, y + 4}, {x + w - 16, y + 4}, {x + w - 11, y + 9}};
        p.drawPolygon(marker, 3);
    }
    p.restore();
}

void BlankCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    // Everything outside the dirty region is left untouched, which WA_OpaquePaintEvent relies on.
    p.setClipRect(dirty);
    p.fillRect(dirty, kSheetColour);
    p.fillRect(toCanvas(QRect(0, 0, kPageWidth, kPageHeight)), kFrontPageColour);
    p.fillRect(toCanvas(QRect(0, kBackTop, kPageWidth, kPageHeight)), kBackPageColour);
    for (int id : doc_.drawingOrder()) {
        const BlankDocument::Element& e = doc_.element(id);
        // Hidden elements are skipped here, though snapshot still paints them.
        if (toCanvas(e.rect).intersects(dirty) && !doc_.hidden(id))
            paintElement(p, e);
    }
    // The selection is painted after all elements so its frame lies on top.
    if (doc_.selected() >= 0)
        paintSelection(p, doc_.element(doc_.selected()));
}

QImage BlankCanvas::snapshot(const QRect& sheetArea, bool membersOnly) {
    // At least 1 x 1, so an empty area still yields a valid image filled with kNoElement.
    QImage image(sheetArea.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(kNoElement);
    QPainter p(&image);
    const QRect area = toCanvas(sheetArea);
    // Moves the area's canvas corner to the image's (0, 0); elements are then painted at canvas
    // coordinates.
    p.translate(-area.topLeft());
    p.setClipRect(area);
    for (int id : doc_.drawingOrder()) {
        const BlankDocument::Element& e = doc_.element(id);
        if ((!membersOnly || doc_.member(id)) && e.rect.intersects(sheetArea))
            paintElement(p, e);
    }
    return image;
}

void BlankCanvas::showPointer(int id) {
    // A negative id, meaning no element, shows the arrow.
    const BlankDocument::Pointer shape = id >= 0 ? doc_.pointer(id) : BlankDocument::Pointer::arrow;
    setCursor(shape == BlankDocument::Pointer::move     ? Qt::SizeAllCursor
              : shape == BlankDocument::Pointer::resize ? Qt::SizeFDiagCursor
                                                        : Qt::ArrowCursor);
}

void BlankCanvas::mousePressEvent(QMouseEvent* event) {
    // Read before pressed is emitted, so a slot reacting to pressed cannot change what press sees.
    const bool listWasOpen = templateList_ && templateList_->isVisible();
    emit pressed();
    const QPoint at = toSheet(event->position().toPoint());
    // Any press away from the group's panel puts its members down first.
    group_->drop();
    const int id = doc_.elementAt(at);
    const int before = doc_.selected();
    if (id < 0) {
        // The sheet or a page background: nothing selected; the left button opens a band.
        if (event->button() == Qt::LeftButton)
            group_->openBand(at);
        else
            doc_.sheetPressed();
        // The old selection's frame area is repainted so its frame disappears.
        if (before >= 0)
            update(toCanvas(paintedRect(doc_.element(before).rect)));
        showPointer(-1);
        emit changed();
        return;
    }
    const QPoint local = at - doc_.element(id).rect.topLeft();
    // The shape the pointer shows where it is pressed decides between a drag and the text.
    doc_.pointerMoved(id, local);
    const BlankDocument::Press result = doc_.press(id, local, listWasOpen);
    if (before >= 0 && before != id)
        update(toCanvas(paintedRect(doc_.element(before).rect)));
    update(toCanvas(paintedRect(doc_.element(id).rect)));
    showPointer(id);
    emit changed();
    if (result.openTemplates)
        emit templateListRequested();
    else if (event->button() == Qt::LeftButton && doc_.textAt(id, local) &&
             doc_.pointer(id) == BlankDocument::Pointer::arrow)
        emit textPressed(id, at);
}

void BlankCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = toSheet(event->position().toPoint());
    if (doc_.bandOpen()) {
        group_->stretchBand(at);
        return;
    }
    const int selected = doc_.selected();
    // While a button is held the pointer belongs to the element it pressed.
    const int id = (event->buttons() != Qt::NoButton && doc_.mode() != BlankDocument::Mode::idle)
                       ? selected
                       : doc_.elementAt(at);
    if (id < 0) {
        showPointer(-1);
        return;
    }
    const QRect before = doc_.element(id).rect;
    // True only when the element changed, so plain hovering repaints nothing.
    if (doc_.pointerMoved(id, at - before.topLeft())) {
        elementMoved(before, doc_.element(id).rect);
        emit changed();
    }
    showPointer(id);
}

void BlankCanvas::mouseReleaseEvent(QMouseEvent*) {
    if (doc_.bandOpen()) {
        group_->closeBand();
        return;
    }
    const int id = doc_.selected();
    // The document is told of the release even with nothing selected.
    if (id < 0) {
        doc_.release();
        return;
    }
    const QRect before = doc_.element(id).rect;
    doc_.release();
    elementMoved(before, doc_.element(id).rect);
    emit changed();
}

void BlankCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // The text's own double click belongs to the in-place editor over it; here it is a press.
    mousePressEvent(event);
}

void BlankCanvas::contextMenuEvent(QContextMenuEvent* event) {
    // Sends both the sheet point, for the document, and the global point, for placing the menu.
    emit menuRequested(toSheet(event->pos()), event->globalPos());
}

} // namespace zvq
