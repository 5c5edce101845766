/*
 * Shows the save or open dialog a request describes, unless a test handler is installed, which
 * then answers in its place.
 */
#include "backup/BackupFileDialog.h"

#include <QFileDialog>

namespace qarn {
namespace {
std::function<QString(const FileDialogRequest&)>& testHandler() {
    // Starts out empty, which tests as false and so selects the real dialogs. Installing an empty
    // handler brings them back.
    static std::function<QString(const FileDialogRequest&)> handler;
    return handler;
}
}  // namespace

QString askForFile(const FileDialogRequest& request) {
    if (testHandler()) return testHandler()(request);
    // Folder "/data" and name "b1" give "/data/b1"; without a name the dialog just opens in the
    // folder.
    const QString start = request.suggestedName.isEmpty()
                              ? request.startFolder
                              : request.startFolder + QLatin1Char('/') + request.suggestedName;
    if (request.kind == FileDialogRequest::Kind::Save) {
        // The name typed is a new folder, not a file to overwrite.
        return QFileDialog::getSaveFileName(nullptr, request.title, start, request.filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    return QFileDialog::getOpenFileName(nullptr, request.title, start, request.filter);
}

void setFileDialogForTesting(std::function<QString(const FileDialogRequest&)> handler) {
    testHandler() = std::move(handler);
}

}  // namespace qarn
