#pragma once

#include "permit/permit.h"

#include <QTabWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QScrollBar;

namespace zvq {

struct Folders;
class tmycombo;

// The hint popup of the persons page: how to fill in persons who are not appointed.
class Tfinfo : public QWidget {
    Q_OBJECT
public:
    explicit Tfinfo(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The input panel's page control `pc`: the pages "Лица", "Работы" and "Меры" with every
// permit field, each widget named after its field. The pages hold the permit's texts; the
// banner cbmain01 shows the setting.
class PermitPages : public QTabWidget {
    Q_OBJECT
public:
    explicit PermitPages(QWidget* parent = nullptr);

    // Shows a permit; emits no change.
    void setPermit(const Permit& permit);
    Permit permit() const;

    QString banner() const;
    void setBanner(const QString& banner);

    // Every picker, in component order.
    const std::vector<tmycombo*>& pickers() const { return pickers_; }
    void setFolders(const Folders* folders);

    // The proportional layout for the input panel's width W.
    void layoutFields(int W);

    // The "Меры" page's scroll position: 0..192.
    void scrollMeasures(int position);
    QScrollBar* scroller() const { return scroller_; }

    Tfinfo* hintPopup() const { return info_; }
    void sb_info1Click();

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
    tmycombo* picker(QWidget* parent, const QString& name, QRect geometry);
    QWidget* field(const QString& name) const;
    void fieldChanged();

    bool loading_ = false;
    std::vector<tmycombo*> pickers_;
    std::vector<QWidget*> byIndex_; // the widget of each catalogue field, or null
    QWidget* psh1_ = nullptr;
    QWidget* psh2_ = nullptr;
    QWidget* psh3_ = nullptr;
    QWidget* ptime_ = nullptr;
    QScrollBar* scroller_ = nullptr;
    Tfinfo* info_ = nullptr;
};

} // namespace zvq
