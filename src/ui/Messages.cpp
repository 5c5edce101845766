/*
 * Shows the program's message boxes and reports the button pressed in the program's own terms. The
 * helpers for information, errors and questions fill a MessageRequest and pass it to showMessage,
 * which translates icon and buttons to Qt, runs the box and translates the answer back. A handler
 * installed for tests takes the request instead, before any box is built.
 */
#include "ui/Messages.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QShortcut>

namespace qarn {
namespace {
// The function-local static is created on first use; while it is empty, real boxes are shown.
std::function<MessageAnswer(const MessageRequest&)>& testHandler() {
    static std::function<MessageAnswer(const MessageRequest&)> handler;
    return handler;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

MessageAnswer answerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        // Ok also covers any value without a case of its own.
        default: return MessageAnswer::Ok;
    }
}
}  // namespace

void useMessageFont(QWidget& box) {
    QFont font = box.font();
    // Raises small fonts only: 12 points become 14, 16 stay 16. A font sized in pixels reports -1
    // and gets 14 as well.
    font.setPointSize(qMax(font.pointSize(), 14));
    box.setFont(font);
}

MessageAnswer showMessage(const MessageRequest& request) {
    if (testHandler()) return testHandler()(request);
    QString shown = request.text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(boxIcon(request.icon), request.title, shown, boxButtons(request.buttons));
    box.setWindowModality(Qt::ApplicationModal);
    // A lone Ok button offers no refusal to make the default, so it is left out.
    if (request.destroysData && request.buttons != MessageButtons::Ok) {
        // Enter pressed without reading then lands on No or Cancel and destroys nothing.
        box.setDefaultButton(request.buttons == MessageButtons::YesNo ? QMessageBox::No : QMessageBox::Cancel);
    }
    useMessageFont(box);
    // Ctrl+C copies the message, as the system's boxes do on Windows: to pass it on to whoever helps.
    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    // The text is captured by value, with line ends already reduced to "\n"; the box as context
    // ends the connection with it.
    QObject::connect(copy, &QShortcut::activated, &box, [shown] { QApplication::clipboard()->setText(shown); });
    if (request.foreground) {
        // Changing a window flag hides a visible window, so it is set before show.
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.show();
        box.raise();
        box.activateWindow();
    }
    // exec blocks until the box closes, so the local box outlives its use.
    return answerOf(box.exec());
}

void showInformation(const QString& text, const QString& title) {
    showMessage({text, title, MessageIcon::Information, MessageButtons::Ok, true});
}

void showError(const QString& text, const QString& title) {
    showMessage({text, title, MessageIcon::Error, MessageButtons::Ok, true});
}

bool askYesNo(const QString& text, const QString& title) {
    return showMessage({text, title, MessageIcon::Question, MessageButtons::YesNo, true}) == MessageAnswer::Yes;
}

bool askOkCancel(const QString& text, const QString& title) {
    return showMessage({text, title, MessageIcon::Question, MessageButtons::OkCancel, true}) == MessageAnswer::Ok;
}

bool confirmDestruction(const QString& text, const QString& title, MessageIcon icon, MessageButtons buttons) {
    MessageRequest request{text, title, icon, buttons, true};
    request.destroysData = true;
    const MessageAnswer answer = showMessage(request);
    // Both affirmative answers count, because the caller chooses between the Ok/Cancel and Yes/No
    // pairs.
    return answer == MessageAnswer::Ok || answer == MessageAnswer::Yes;
}

void setMessageHandlerForTesting(std::function<MessageAnswer(const MessageRequest&)> handler) {
    // An empty function removes the handler and brings the real boxes back.
    testHandler() = std::move(handler);
}

}  // namespace qarn
