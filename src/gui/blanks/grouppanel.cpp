/*
 * Shows a group's selection as a floating child widget of the canvas. The panel draws a picture of
 * the sheet beneath it and is dragged as a whole. Opening the band snapshots the part of the sheet
 * in view, and stretching reuses that snapshot. Closing a band that forms a group snapshots only
 * the members over the panel's area. drawPicture composes the snapshot, one dotted frame per
 * member and the panel's own frame into picture_, and paintEvent copies that image. Every
 * operation first changes the BlankDocument, then calls follow() so the widget's place and
 * visibility match the document, then emits changed().
 */
#include "gui/blanks/grouppanel.h"

#include "gui/blanks/blankcanvas.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zvq {
namespace {

// A dotted frame drawn by inverting every other pixel of the rectangle's outline, so that
// it shows on black and on white alike and a second one over it takes it away.
void invertFocusRect(QImage& image, const QRect& r) {
    // Pixels are inverted only where x + y is even, which gives the dotted look, and only inside
    // the image, so a rectangle partly outside it is clipped. XOR with 0x00FFFFFF flips the three
    // colour channels and keeps alpha, so drawing the same frame twice restores the pixels.
    const QRect bounds = image.rect();
    const auto invert = [&](int x, int y) {
        if (((x + y) & 1) == 0 && bounds.contains(x, y)) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            line[x] ^= 0x00FFFFFF;
        }
    };
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // right and bottom are inclusive. For a 4x1 rectangle at (2, 3), right is 5 and bottom is 3,
    // so the bottom row is skipped: inverting the same row twice would cancel it.
    const int left = r.left(), top = r.top(), right = r.left() + r.width() - 1, bottom = r.top() + r.height() - 1;
    for (int x = left; x <= right; ++x) {
        invert(x, top);
        if (bottom != top)
            invert(x, bottom);
    }
    // The sides leave out the top and bottom rows, which the first loop already did, so no corner
    // is inverted twice.
    for (int y = top + 1; y < bottom; ++y) {
        invert(left, y);
        if (right != left)
            invert(right, y);
    }
}

} // namespace

GroupPanel::GroupPanel(BlankDocument& document, BlankCanvas* canvas)
    : QWidget(canvas), doc_(document), canvas_(canvas) {
    setObjectName(QStringLiteral("grb"));
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A zero-sized child that still accepts keyboard focus, so keys can be taken from the sheet
    // without anything visible.
    keyCatcher_ = new QWidget(this);
    keyCatcher_->setObjectName(QStringLiteral("balda"));
    keyCatcher_->setFocusPolicy(Qt::StrongFocus);
    keyCatcher_->setGeometry(0, 0, 0, 0);
    hide();
}

void GroupPanel::takeSnapshot(const QRect& sheetArea, bool membersOnly) {
    snapshotArea_ = sheetArea;
    snapshot_ = canvas_->snapshot(sheetArea, membersOnly);
}

void GroupPanel::drawPicture() {
    const QRect panel = doc_.groupPanel();
    const QSize size(std::max(panel.width(), 1), std::max(panel.height(), 1));
    if (picture_.size() != size)
        picture_ = QImage(size, QImage::Format_RGB32);
    // Panel pixels that the snapshot does not cover keep the kNoElement colour.
    picture_.fill(BlankCanvas::kNoElement);
    {
        QPainter p(&picture_);
        // The snapshot is placed relative to the panel. With the panel at (100, 50) and the
        // snapshot area at (80, 40), it is drawn at (-20, -10).
        p.drawImage(snapshotArea_.topLeft() - panel.topLeft(), snapshot_);
    }
    // Frames are XOR-ed, so where a member's frame shares pixels with another frame or with the
    // panel's edge, those pixels cancel.
    for (int id : doc_.members())
        invertFocusRect(picture_, doc_.element(id).rect.translated(-panel.topLeft()));
    invertFocusRect(picture_, QRect(QPoint(0, 0), panel.size()));
    update();
}

void GroupPanel::openBand(QPoint sheet) {
    doc_.openBand(sheet);
    // What the view shows now: the band cannot grow beyond what the user sees.
    QRect shown = canvas_->visibleRegion().boundingRect();
    // An empty visible region, for example while the canvas is hidden, falls back to the whole
    // canvas.
    if (shown.isEmpty())
        shown = canvas_->rect();
    // Only the corner is converted to sheet coordinates; the size is taken over unchanged.
    takeSnapshot(QRect(canvas_->toSheet(shown.topLeft()), shown.size()), false);
    follow();
    raise();
    drawPicture();
    emit changed();
}

void GroupPanel::stretchBand(QPoint sheet) {
    doc_.stretchBand(sheet);
    follow();
    drawPicture();
    emit changed();
}

void GroupPanel::closeBand() {
    // When a group is formed, the whole-view snapshot is replaced by one of the members alone over
    // the panel's area. Otherwise follow() hides the panel.
    if (doc_.closeBand()) {
        takeSnapshot(doc_.groupPanel(), true);
        follow();
        drawPicture();
    } else {
        follow();
    }
    emit changed();
}

void GroupPanel::moveBy(BlankDocument::Arrow arrow) {
    doc_.moveGroup(arrow);
    follow();
    emit changed();
}

// The sheet rectangle is grown by one pixel on every side before it is mapped to canvas
// coordinates and queued for repaint.
void GroupPanel::repaintAround(const QRect& sheet) { canvas_->update(canvas_->toCanvas(sheet.adjusted(-1, -1, 1, 1))); }

void GroupPanel::drop() {
    if (!doc_.groupShown())
        return;
    const QRect panel = doc_.groupPanel();
    // The panel minus its displacement is where the members stood. Both rectangles are read before
    // dropGroup, which may change them.
    repaintAround(panel.translated(-doc_.groupDisplacement()));
    doc_.dropGroup();
    repaintAround(panel);
    follow();
    emit changed();
}

BlankDocument::GroupClone GroupPanel::cloneGroup() {
    const QRect panel = doc_.groupPanel();
    const QPoint by = doc_.groupDisplacement();
    const BlankDocument::GroupClone result = doc_.cloneGroup();
    // Other results leave the view alone and are only passed back to the caller.
    if (result == BlankDocument::GroupClone::cloned) {
        // The originals show again where the panel had taken them.
        repaintAround(panel.translated(-by));
        repaintAround(panel);
        follow();
        raise();
        emit changed();
    }
    return result;
}

void GroupPanel::deleteGroup() {
    const QRect panel = doc_.groupPanel();
    repaintAround(panel.translated(-doc_.groupDisplacement()));
    doc_.deleteGroup();
    follow();
    emit changed();
}

void GroupPanel::follow() {
    if (!doc_.groupShown()) {
        // The keys go back to the sheet, not to whatever follows the panel.
        if (isVisible() && window()->focusWidget() == keyCatcher_)
            canvas_->setFocus();
        hide();
        return;
    }
    // The panel is a child of the canvas, so its sheet rectangle is mapped to canvas coordinates.
    setGeometry(canvas_->toCanvas(doc_.groupPanel()));
    show();
}

void GroupPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // picture_ can lag the widget's size, for example after follow() resizes it. Because the paint
    // is opaque, the uncovered part is filled white.
    if (picture_.size() != size())
        p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, picture_);
}

void GroupPanel::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a formed group starts a grab; the point is in panel coordinates.
    if (event->button() != Qt::LeftButton || !doc_.groupFormed())
        return;
    setCursor(Qt::SizeAllCursor);
    // The members hide under the panel: no repaint until it moves off them.
    doc_.grabGroup(event->position().toPoint());
}

void GroupPanel::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Qt::SizeAllCursor);
    if (!doc_.groupDragging())
        return;
    doc_.dragGroup(event->position().toPoint());
    follow();
    emit changed();
}

void GroupPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (!doc_.groupDragging())
        return;
    // The document is told whether the released button is the left one.
    doc_.releaseGroup(event->button() == Qt::LeftButton);
    follow();
    emit changed();
}

void GroupPanel::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is panel-local: it goes to canvas coordinates through the parent, then to
    // sheet coordinates.
    emit menuRequested(canvas_->toSheet(mapToParent(event->pos())), event->globalPos());
}

} // namespace zvq
