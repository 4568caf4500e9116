#pragma once

#include "core/permit/permit.h"
#include "gui/permit/hintpopup.h"
#include "core/render/overflow.h"

#include <QTabWidget>

#include <array>
#include <memory>
#include <vector>

class QScrollBar;

namespace zvq {

class BookStore;
class FieldMark;
class Picker;

// The input panel's page control `pc`: the pages "Лица", "Работы" and "Меры" with every
// permit field, each widget named after its field. The pages hold the permit's texts; the
// banner shows the setting.
class PermitPages : public QTabWidget {
    Q_OBJECT
public:
    explicit PermitPages(QWidget* parent = nullptr);
    ~PermitPages() override;

    // Shows a permit; emits no change.
    void setPermit(const Permit& permit);
    Permit permit() const;

    QString banner() const;
    void setBanner(const QString& banner);

    // Every picker, in component order.
    const std::vector<Picker*>& pickers() const { return pickers_; }
    // The books the pickers complete from.
    void setBookStore(BookStore* store);

    // The proportional layout for the input panel's width W.
    void layoutFields(int W);

    // The "Меры" page's scroll position: 0..192.
    void scrollMeasures(int position);
    QScrollBar* scroller() const { return scroller_; }

    // Marks the fields whose values the blank does not show whole, each with a hint that
    // says what was lost; the marks of the previous render go.
    void markOverflows(const std::vector<Overflow>& overflows);
    // The fields marked now, in field order.
    QList<Field> markedFields() const;
    // Shows the page of a field and puts the keyboard focus into it.
    void showField(Field field);

    HintPopup* hintPopup() const { return hintPopup_; }
    // The "?" button beside "Лица": the popup near the bottom of the window.
    void showHintPopup();

signals:
    // A permit field changed by the user.
    void changed();
    // The banner changed: a setting, not the permit.
    void bannerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPersons();
    QWidget* buildWorks();
    QWidget* buildMeasures();
    void wireFields();
    // The widget of a field: named after it and kept for it.
    template <typename W> W* place(Field field, W* widget);
    Picker* addPicker(QWidget* parent, Field field, QRect geometry);
    QWidget* widget(Field field) const { return widgets_[std::size_t(field)]; }
    void fieldChanged();

    bool loading_ = false;
    std::vector<Picker*> pickers_;
    std::array<QWidget*, kFieldCount> widgets_{};
    std::vector<std::pair<Field, std::unique_ptr<FieldMark>>> marks_;
    QWidget* personsPanel_ = nullptr;
    QWidget* worksPanel_ = nullptr;
    QWidget* measuresPanel_ = nullptr;
    QWidget* timePanel_ = nullptr;
    QScrollBar* scroller_ = nullptr;
    HintPopup* hintPopup_ = nullptr;
};

} // namespace zvq
