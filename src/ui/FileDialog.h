#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qarn {

// One file dialog: an open dialog that picks an existing file, or a save dialog whose name the
// caller gives its own meaning (it is never checked against an existing file).
// Every member has an initializer, so that callers name only the ones they need.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString objectName = {};  // 通用对话框_…
    QString title = {};
    QString startFolder = {};
    QString filter = {};         // Qt's form: "备份文件(*.zip)"
    QString suggestedName = {};  // empty: none
};

// Every file dialog of the program goes through here: the chosen full path, nothing on Cancel.
// The dialog is Qt's own, application-modal, opened large for the doctors' eyes.
std::optional<QString> askForFile(const FileDialogRequest& request);

// Tests install a handler that records each request and answers with a path or nothing.
void setFileDialogForTesting(std::function<std::optional<QString>(const FileDialogRequest&)> handler);

}  // namespace qarn
