#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qarn {

// An open-file dialog: its title, the folder it starts in and its filter ("备份文件(*.db)").
struct OpenFileRequest {
    QString title;
    QString folder;
    QString filter;
};

// Every open-file dialog of the template exchange goes through here: the chosen file, nothing on
// Cancel. The dialog opens large and application-modal.
std::optional<QString> askOpenFileName(const OpenFileRequest& request);

// Tests install a handler that records each request and answers with a file or nothing.
void setOpenFileHandlerForTesting(std::function<std::optional<QString>(const OpenFileRequest&)> handler);

}  // namespace qarn
