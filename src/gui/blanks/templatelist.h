#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

namespace zvq {

// The list of template names the editor opens over the sheet for a template element: the
// names on the right, the help of the current one on the left. Enter or a double click
// chooses the current name, Esc closes the list.
class TemplateList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 298;

    explicit TemplateList(QWidget* parent);

    // Opens over `area` (in the parent's coordinates) with the name that fits `current`
    // (an element's text) selected, and takes the keyboard.
    void openAt(const QRect& area, const QString& current);
    QString currentName() const;

signals:
    void chosen(const QString& name);
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();
    void showHelp(int row);

    QWidget* helpPane_ = nullptr;
    QLabel* help_ = nullptr;
    QListWidget* names_ = nullptr;
};

} // namespace zvq
