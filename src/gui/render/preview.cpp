/*
 * Shows the front and back preview pictures of a permit in a scroll box and keeps them matched to
 * the layout mode and the screen's device pixel ratio. scaleview sizes the content widget, the
 * paint box and the spacer from previewLayout, then replaces both pictures with blank white ones
 * of the page size in device pixels and clears built_. buildPreview then fills them: the first
 * call after a layout builds every row, and later calls build only the changed rows and repaint
 * only those. The paint box just draws the two pictures at p1 and p2, while PermitPreview filters
 * mouse events on the viewport and content for the mode menu and drag scrolling.
 */
#include "gui/render/preview.h"

#include "core/render/pagedraw.h"
#include "core/render/resample.h"

#include <QActionGroup>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <cstring>
#include <tuple>

namespace zvq {

PreviewPaintBox::PreviewPaintBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("render"));
    // Every paint fills the whole rect before drawing, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the scroll box takes the mouse
}

void PreviewPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The pictures carry their device pixel ratio, so a picture built at ratio 2 covers half its
    // pixel size in logical units.
    p.fillRect(rect(), QColor(192, 192, 192));
    p.drawImage(p1, frontPreview);
    p.drawImage(p2, backPreview);
}

PermitPreview::PermitPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("psb"));
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("sb"));
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // Not resizable: scaleview sizes content_ itself, and the scroll area only scrolls it.
    scrollArea_->setWidgetResizable(false);
    QPalette silver = scrollArea_->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    scrollArea_->setPalette(silver);
    scrollArea_->viewport()->setPalette(silver);
    scrollArea_->viewport()->setAutoFillBackground(true);
    content_ = new QWidget;
    content_->setPalette(silver);
    content_->setAutoFillBackground(true);
    paintBox_ = new PreviewPaintBox(content_);
    bottomSpacer_ = new QWidget(content_);
    bottomSpacer_->setObjectName(QStringLiteral("balda"));
    scrollArea_->setWidget(content_);
    // Both the viewport and the content get the filter: the paint box passes the mouse through to
    // content_, and areas beyond content_ reach the viewport.
    scrollArea_->viewport()->installEventFilter(this);
    content_->installEventFilter(this);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mpop"));
    modes_ = new QActionGroup(this);
    const char* names[] = {"en11", "en12", "en13", "en30"};
    const char* captions[] = {"Как есть", "По ширине", "Две стороны", "Целиком"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = menu_->addAction(QString::fromUtf8(captions[i]));
        a->setObjectName(QString::fromLatin1(names[i]));
        a->setCheckable(true);
        a->setActionGroup(modes_);
        // Index i is the mode number, so the order of these actions must match the modes that
        // setMode indexes in modes_->actions().
        connect(a, &QAction::triggered, this, [this, i] { chooseMode(i); });
    }
    // Only checks the action; nothing is laid out until scaleview is called.
    setMode(kTwoSides);
}

void PermitPreview::setMode(int mode) {
    // Clamped to 0..3 so the index into the four actions stays valid; for example, 7 becomes 3.
    mode_ = std::clamp(mode, 0, 3);
    modes_->actions()[mode_]->setChecked(true);
}

void PermitPreview::chooseMode(int mode) {
    setMode(mode);
    // Emits the clamped value, not the argument.
    emit modeChosen(mode_);
}

int PermitPreview::scrollPosition() const { return scrollArea_->verticalScrollBar()->value(); }
void PermitPreview::setScrollPosition(int position) { scrollArea_->verticalScrollBar()->setValue(position); }

void PermitPreview::resizeEvent(QResizeEvent*) { scrollArea_->setGeometry(rect()); }

void PermitPreview::scaleview(bool reset) {
    // Taken before any geometry changes, so keptScroll gets the old height and scroll alongside
    // the new height.
    const int previousHeight = paintBox_->height();
    const int previousScroll = scrollPosition();
    const PreviewLayout l = previewLayout(mode_, size(), scrollArea_->size());
    const QRect r = l.render;
    // At least the viewport's width so the silver ground fills it; the height runs to the render
    // rect's bottom plus the margin l.m, which the spacer occupies.
    content_->resize(std::max(scrollArea_->viewport()->width(), r.right() + 1), r.top() + r.height() + l.m);
    bottomSpacer_->setGeometry(0, r.top() + r.height(), 1, l.m);
    paintBox_->setGeometry(r);
    paintBox_->p1 = l.p1;
    paintBox_->p2 = l.p2;
    ratio_ = devicePixelRatioF();
    // At a ratio other than 1 the pictures are drawn, and text blends several times faster
    // onto 32-bit pixels than onto 24-bit ones.
    const bool drawn = ratio_ != 1;
    // For example, at ratio 1.5 a page of 800×1100 logical pixels gives pictures of 1200×1650
    // device pixels; at ratio 1 the logical size is used as is.
    const QSize device = drawn ? (QSizeF(l.page) * ratio_).toSize() : l.page;
    for (QImage* img : {&paintBox_->frontPreview, &paintBox_->backPreview}) {
        *img = QImage(device, drawn ? QImage::Format_RGB32 : QImage::Format_RGB888);
        img->setDevicePixelRatio(ratio_);
        img->fill(Qt::white);
    }
    // The new pictures are blank, so the next buildPreview must draw every row rather than only
    // the changed ones.
    built_ = false;
    setScrollPosition(reset ? 0 : keptScroll(r.height(), previousHeight, previousScroll));
}

namespace {

// Copies rows of a page onto a picture of its size and format.
void copyRows(const QImage& page, QImage& picture, const RowSpans& rows) {
    // A picture of another size or format cannot take single rows, so the whole page is copied,
    // however few rows changed.
    if (picture.size() != page.size() || picture.format() != page.format()) {
        picture = page.copy();
        return;
    }
    // Spans are clipped to the page's rows; raw row bytes can be copied because both images share
    // size and format, and therefore bytesPerLine.
    for (const auto& [from, to] : rows.spans())
        for (int y = std::max(from, 0); y < std::min(to, page.height()); ++y)
            std::memcpy(picture.scanLine(y), page.constScanLine(y), std::size_t(page.bytesPerLine()));
}

// The rows of a picture of `height` rows that rows of a page can touch once scaled.
RowSpans scaledRows(const RowSpans& rows, int height) {
    // Page rows are mapped to picture rows and widened by one row on each side; for example, a
    // span of 100..200 on a picture twice the page height gives 199..401.
    const double scale = double(height) / kPageHeight;
    RowSpans scaled;
    for (const auto& [from, to] : rows.spans())
        scaled.add(int(std::floor(scale * std::max(from, 0))) - 1,
                   int(std::ceil(scale * std::min(to, kPageHeight))) + 1);
    return scaled;
}

} // namespace

void PermitPreview::buildPreview(const QImage& frontPage, const QImage& backPage,
                                 std::span<const BlankRecord> elements,
                                 std::span<const ElementRows> reach, const PageRows& changed) {
    QImage& f = paintBox_->frontPreview;
    QImage& b = paintBox_->backPreview;
    // built_ is false right after scaleview; in that case every row of both sides is built,
    // whatever changed says.
    const bool whole = !built_;
    const PageRows rows = whole ? PageRows::every() : changed;
    built_ = true;
    // The rows of each picture, in its device pixels, that were built again.
    RowSpans frontBuilt;
    RowSpans backBuilt;
    if (ratio_ != 1) {
        // Both sides at once: the back side's drawing on a pool thread.
        const PrintScale scale{double(f.width()) / kPageWidth, double(f.height()) / kPageHeight, 0, 0};
        // Drawn in device pixels: a painter on a picture with a ratio would magnify the
        // drawing by it, and round the boxes' edges to whole logical pixels.
        auto draw = [&](QImage& picture, int side, const RowSpans& sideRows) {
            picture.setDevicePixelRatio(1);
            // Only a whole build clears the picture; a partial build leaves it as it is and
            // redraws just the given rows over it.
            if (whole)
                picture.fill(Qt::white);
            {
                QPainter p(&picture);
                if (whole)
                    drawprintpage(p, elements, scale, side);
                else
                    redrawprintrows(p, elements, reach, scale, side, sideRows);
            }
            // The ratio is restored so the paint box draws the picture at its logical size.
            picture.setDevicePixelRatio(ratio_);
        };
        // The lambda captures locals by reference, so waitForFinished must run before they go out
        // of scope; the two draws write to separate images.
        QFuture<void> back = QtConcurrent::run([&] { draw(b, 2, rows.back); });
        draw(f, 1, rows.front);
        back.waitForFinished();
        // Rows in page units become picture rows for the repaint below.
        frontBuilt = scaledRows(rows.front, f.height());
        backBuilt = scaledRows(rows.back, b.height());
    } else if (mode_ == kAsIs || f.size() == frontPage.size()) {
        copyRows(frontPage, f, rows.front);
        copyRows(backPage, b, rows.back);
        frontBuilt = rows.front;
        backBuilt = rows.back;
    } else {
        // When fitting to width with the picture at least as wide as the page, the triangle kernel
        // is used; any other scaling uses the B-spline kernel.
        const Kernel k = mode_ == kByWidth && f.width() >= frontPage.width() ? Kernel::Triangle
                                                                             : Kernel::BSpline;
        // resamplePair returns the picture rows it rebuilt for each side.
        std::tie(frontBuilt, backBuilt) = resamplePair(frontPage, f, rows.front, backPage, b, rows.back, k);
    }
    // After a whole build, the entire box is repainted at once.
    if (whole) {
        paintBox_->repaint();
        return;
    }
    // Only what changed is painted again: the rows built, in the paint box's pixels.
    QRegion dirty;
    // Device rows are divided by the picture's ratio, rounded outward, and offset by that side's
    // position; for example, at ratio 1.5, rows 10..20 give logical rows 6..14.
    for (const auto& [picture, at, built] : {std::tuple{&f, paintBox_->p1, &frontBuilt},
                                             std::tuple{&b, paintBox_->p2, &backBuilt}}) {
        const qreal r = picture->devicePixelRatio();
        const int width = int(std::ceil(picture->width() / r));
        for (const auto& [from, to] : built->spans()) {
            const int top = int(std::floor(std::max(from, 0) / r));
            const int bottom = int(std::ceil(std::min(to, picture->height()) / r));
            // A span lying beyond the picture's height gives no area.
            if (bottom > top)
                dirty += QRect(at.x(), at.y() + top, width, bottom - top);
        }
    }
    if (!dirty.isEmpty())
        paintBox_->repaint(dirty);
}

bool PermitPreview::event(QEvent* event) {
    // A move to another screen reaches every widget of the window; only a change of the
    // ratio makes the pictures wrong. Laid out before its window existed, the preview took
    // the ratio of the application, the highest of all screens, not that of its own.
    const bool screenMayDiffer = event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show;
    // Comparing with ratio_ skips the relayout when the ratio is unchanged; scaleview stores the
    // new ratio, so this fires once per change.
    if (screenMayDiffer && devicePixelRatioF() != ratio_) {
        scaleview(false);
        // The pictures are now blank, and receivers are expected to rebuild them.
        emit ratioChanged();
    }
    return QWidget::event(event);
}

bool PermitPreview::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        // A right click opens the mode menu at the cursor and is consumed.
        if (m->button() == Qt::RightButton) {
            menu_->popup(m->globalPosition().toPoint());
            return true;
        }
        if (m->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        dragScroll_ = scrollPosition();
        // Measured from the scroll area's top in global coordinates, so it stays stable while the
        // content moves under the cursor.
        dragY_ = int(m->globalPosition().y()) - scrollArea_->mapToGlobal(QPoint()).y();
        scrollArea_->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_)
            return false;
        auto* m = static_cast<QMouseEvent*>(event);
        const int y = int(m->globalPosition().y()) - scrollArea_->mapToGlobal(QPoint()).y();
        // Dragging down scrolls up: moving the mouse 30 pixels below the press point sets the
        // position to 30 less than it was at the press.
        setScrollPosition(dragScroll_ + dragY_ - y);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release with no drag started here is passed on.
        if (!dragging_)
            return false;
        dragging_ = false;
        scrollArea_->viewport()->unsetCursor();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace zvq
