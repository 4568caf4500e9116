#pragma once

#include "core/blanks/blankdocument.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <vector>

namespace zvq {

class GroupPanel;

// The editor's sheet: both pages on grey, every element painted as the printed page draws
// it, the selection frame on the selected one. The mouse goes to the document's press,
// movement and release; after a change only the region the element left and entered is
// painted again.
class BlankCanvas : public QWidget {
    Q_OBJECT
public:
    // The sheet's corner in the canvas.
    static constexpr QPoint kOrigin{9, 8};
    static constexpr QColor kSheetColour{0xA0, 0xA0, 0xA0};
    // Where a snapshot has no element.
    static constexpr QColor kNoElement{0xFF, 0x00, 0x00};

    BlankCanvas(BlankDocument& document, QWidget* parent = nullptr);

    // The screen's logical dpi: fonts get screenfontsize points on it.
    void setDpi(int dpi);
    // The sheet follows the editor's width; the document keeps elements within it.
    void setSheetWidth(int width);

    QPoint toSheet(QPoint canvas) const { return canvas - kOrigin; }
    QRect toCanvas(const QRect& sheet) const { return sheet.translated(kOrigin); }
    // Paints again where an element was and is now.
    void elementMoved(const QRect& before, const QRect& after);
    // The pixel size of a stored font size on this screen.
    int fontPixels(int size) const;
    QFont elementFont(const BlankDocument::Element& e) const;

    // The elements over a part of the sheet (all, or the group's members only) on red.
    QImage snapshot(const QRect& sheetArea, bool membersOnly);
    GroupPanel* groupPanel() const { return group_; }

    // The editor's template list: a press while it is open may only close it.
    void setTemplateList(const QWidget* list) { templateList_ = list; }

signals:
    // Selection, geometry or order changed: the status shows the coordinates.
    void changed();
    // A press on an element or on the sheet.
    void pressed();
    // The marker of the selected template was pressed.
    void templateListRequested();
    // A left press on the text of a white text element: typing goes on there.
    void textPressed(int id, QPoint sheet);
    // The popup menu, at a sheet point.
    void menuRequested(QPoint sheet, QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Font {
        QString name;
        int size = 0;
        bool bold = false;
        bool italic = false;
        QFont font;
        int ascent = 0;
        int lineHeight = 0;
    };
    const Font& font(const BlankDocument::Element& e);
    void paintElement(QPainter& p, const BlankDocument::Element& e);
    void paintSelection(QPainter& p, const BlankDocument::Element& e);
    void showPointer(int id);
    // What the selection frame covers beyond the element.
    static QRect paintedRect(const QRect& sheet);

    BlankDocument& doc_;
    GroupPanel* group_ = nullptr;
    std::vector<Font> fonts_;
    int dpi_ = 96;
    const QWidget* templateList_ = nullptr;
};

} // namespace zvq
