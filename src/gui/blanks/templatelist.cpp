/*
 * A child widget that picks a template name, with a help pane on the left and the name list on the
 * right. openAt lays both out in the given area, preselects a name and gives the list the focus.
 * Each change of the current row rewrites the help text. Enter or a double click goes through
 * choose(), which emits chosen or closeRequested, and Esc emits closeRequested. The widget starts
 * hidden and never hides itself.
 */
#include "gui/blanks/templatelist.h"

#include "core/blanks/blankdocument.h"
#include "core/render/values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

namespace zvq {
namespace {
// The list's width; the help pane gets the rest of kWidth, 298 - 177 = 121 px.
constexpr int kNamesWidth = 177;
} // namespace

TemplateList::TemplateList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("p_labels"));
    setAutoFillBackground(true);
    // Only a starting size: openAt sets the real geometry.
    resize(kWidth, 300);
    helpPane_ = new QWidget(this);
    helpPane_->setObjectName(QStringLiteral("phelp"));
    helpPane_->setAutoFillBackground(true);
    QPalette tip = helpPane_->palette();
    // The help pane takes the application's tooltip background colour.
    tip.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    helpPane_->setPalette(tip);
    help_ = new QLabel(helpPane_);
    help_->setObjectName(QStringLiteral("lhelp"));
    help_->setWordWrap(true);
    help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    names_ = new QListWidget(this);
    names_->setObjectName(QStringLiteral("cb_labels"));
    names_->addItems(editorTemplateNames());
    names_->installEventFilter(this);
    connect(names_, &QListWidget::currentRowChanged, this, &TemplateList::showHelp);
    connect(names_, &QListWidget::itemDoubleClicked, this, &TemplateList::choose);
    hide();
}

void TemplateList::openAt(const QRect& area, const QString& current) {
    setGeometry(area);
    // The split comes from kWidth, not from the area's width: the pane spans x 0..120 and the list
    // starts at x 121.
    const int paneWidth = kWidth - kNamesWidth;
    helpPane_->setGeometry(0, 0, paneWidth, height());
    help_->setGeometry(4, 4, paneWidth - 8, height() - 8);
    names_->setGeometry(paneWidth, 0, kNamesWidth, height());
    raise();
    // The list's present row is passed along with the names and the element's text.
    const int row = templatePreselect(editorTemplateNames(), current, names_->currentRow());
    names_->setCurrentRow(row);
    // Called directly because setCurrentRow emits currentRowChanged only when the row actually
    // changes.
    showHelp(row);
    show();
    names_->setFocus();
}

QString TemplateList::currentName() const {
    const QListWidgetItem* item = names_->currentItem();
    return item ? item->text() : QString();
}

void TemplateList::showHelp(int row) {
    // Row -1, meaning no current item, clears the help.
    help_->setText(row >= 0 ? templateHelp(names_->item(row)->text()) : QString());
}

void TemplateList::choose() {
    const QString name = currentName();
    // With no current item there is nothing to choose, so the list asks to be closed.
    if (name.isEmpty())
        emit closeRequested();
    else
        emit chosen(name);
}

// Installed on the list, so Enter and Esc are handled here instead of by the QListWidget.
bool TemplateList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == names_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit closeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvq
