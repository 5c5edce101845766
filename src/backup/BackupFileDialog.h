#pragma once

#include <QString>
#include <functional>

namespace qarn {

// One file dialog of the backup window: a save dialog that names a new folder, or an open dialog
// that picks an archive.
struct FileDialogRequest {
    enum class Kind { Save, Open };
    Kind kind = Kind::Open;
    QString title;
    QString startFolder;
    QString filter;  // Qt's form: "备份文件(*.zip)"
    QString suggestedName;
};

// The chosen full path; empty when the dialog was cancelled.
QString askForFile(const FileDialogRequest& request);

// Tests install a handler that records each dialog and gives the scripted path.
void setFileDialogForTesting(std::function<QString(const FileDialogRequest&)> handler);

}  // namespace qarn
