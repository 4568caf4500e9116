#pragma once

#include <QPointer>
#include <QWidget>

namespace zvq {

// A red edge around a field that wants the user's attention. It is a sibling drawn over the
// field, so the field keeps its own look and style; it follows the field as it moves,
// resizes, shows and hides, and lets every mouse event through to it. The field's hint
// says why while the mark lasts.
class FieldMark : public QWidget {
    Q_OBJECT
public:
    FieldMark(QWidget* field, const QString& why);
    ~FieldMark() override;

    QWidget* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> field_;
    QString hint_; // the field's own hint, given back when the mark goes
};

} // namespace zvq
