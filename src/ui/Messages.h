#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qarn {

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// One message box: no owner, modal to the whole program, raised unless foreground is false.
// The text keeps the program's own "\r\n" line breaks; only the display turns them into "\n".
struct MessageRequest {
    QString text;
    QString title = QStringLiteral("信息：");
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    bool foreground = true;
    // A question whose yes destroys data: 取消 (or 否) is the default button, so that Enter alone,
    // which closes every other box, never confirms it.
    bool destroysData = false;
};

// Every box of the program goes through here.
MessageAnswer showMessage(const MessageRequest& request);
// The message boxes' large type, for a box the program builds itself.
void useMessageFont(QWidget& box);

// Shorthands for the common shapes.
void showInformation(const QString& text, const QString& title = QStringLiteral("信息："));
void showError(const QString& text, const QString& title = QStringLiteral("错误"));
bool askYesNo(const QString& text, const QString& title = QStringLiteral("信息："));
bool askOkCancel(const QString& text, const QString& title = QStringLiteral("信息："));
// A question whose yes destroys data; true only for 确定 (or 是).
bool confirmDestruction(const QString& text, const QString& title, MessageIcon icon = MessageIcon::Question,
                        MessageButtons buttons = MessageButtons::OkCancel);

// Tests install a handler that records each box and gives the scripted answer.
void setMessageHandlerForTesting(std::function<MessageAnswer(const MessageRequest&)> handler);

}  // namespace qarn
