#pragma once

#include <QString>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

namespace zvq {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// The program's only message box: modal, owned by `owner`, the caption with one blank in
// front, centred over the owner and kept on the owner's screen. Texts are written without
// padding: the box gives every line the same room on the right (three blanks), which the
// texts it was first written for carry in themselves.
// `defaultButton` names the button Enter presses, when it is not the first one.
MsgAnswer msgbox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                 MsgButtons buttons = MsgButtons::Ok,
                 std::optional<MsgAnswer> defaultButton = std::nullopt);

// Places a top-level window of the given size centred over `over` (or at `at`), pushed back
// inside the available area of its screen. Shared by message boxes and file dialogs.
QPoint centredOver(const QWidget* over, QSize size);
QPoint clampedToScreen(QPoint topLeft, QSize size, const QWidget* onScreenOf);

// Tests answer message boxes instead of a person: while a script is active nothing is
// shown, every box is recorded and answered from the queue (an empty queue answers with
// the box's last button: Ok, Cancel or No).
struct ShownMessage {
    QWidget* owner = nullptr;
    QString text;
    QString caption; // as shown, with the leading blank
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    std::optional<MsgAnswer> defaultButton;
};

class MsgboxScript {
public:
    MsgboxScript();
    ~MsgboxScript();
    MsgboxScript(const MsgboxScript&) = delete;
    MsgboxScript& operator=(const MsgboxScript&) = delete;

    void answer(MsgAnswer a) { answers_.push_back(a); }
    const std::vector<ShownMessage>& shown() const { return shown_; }

private:
    friend MsgAnswer msgbox(QWidget*, const QString&, const QString&, MsgIcon, MsgButtons,
                            std::optional<MsgAnswer>);
    std::deque<MsgAnswer> answers_;
    std::vector<ShownMessage> shown_;
};

} // namespace zvq
