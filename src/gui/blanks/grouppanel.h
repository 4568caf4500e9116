#pragma once

#include "core/blanks/blankdocument.h"

#include <QImage>
#include <QWidget>

namespace zvq {

class BlankCanvas;

// The floating panel of a group (`grb`): while the band is dragged open it shows the sheet
// under it with a dotted frame around each element that would be taken; once formed it
// carries one picture of the members (red where no member lies) and is dragged as one
// piece, the members hidden until the drop. It lives on the sheet, so it scrolls with it.
class GroupPanel : public QWidget {
    Q_OBJECT
public:
    GroupPanel(BlankDocument& document, BlankCanvas* canvas);

    // The band, from a left press on the sheet to the release.
    void openBand(QPoint sheet);
    void stretchBand(QPoint sheet);
    void closeBand();
    // Ctrl + arrow: one pixel.
    void moveBy(BlankDocument::Arrow arrow);
    // The members move to where the panel put them and show again; the panel goes.
    void drop();
    // The copies become the group; returns what the document did.
    BlankDocument::GroupClone cloneGroup();
    void deleteGroup();
    // Place and visibility as the document has them.
    void follow();

    // Takes the keyboard while Ctrl is held, so that arrows reach no element's text.
    QWidget* keyCatcher() const { return keyCatcher_; }
    const QImage& picture() const { return picture_; }

signals:
    // Place or membership changed: the status shows the coordinates.
    void changed();
    void menuRequested(QPoint sheet, QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void takeSnapshot(const QRect& sheetArea, bool membersOnly);
    void drawPicture();
    // Where the members were and are: painted again when they move or go.
    void repaintAround(const QRect& sheet);

    BlankDocument& doc_;
    BlankCanvas* canvas_;
    QWidget* keyCatcher_ = nullptr;
    QImage snapshot_;
    QRect snapshotArea_; // on the sheet
    QImage picture_;
};

} // namespace zvq
