#include "ui/FileDialog.h"

#include "ui/ScreenFit.h"

#include <QFileDialog>
#include <QRect>

namespace qarn {
namespace {

std::function<std::optional<QString>(const FileDialogRequest&)>& testHandler() {
    static std::function<std::optional<QString>(const FileDialogRequest&)> handler;
    return handler;
}

// Qt's dialog opens at about 620×420, too small to read the names in it; it opens this large,
// centred, within the screen.
void openLarge(QFileDialog& dialog) {
    const QRect area = availableScreenArea(dialog);
    QRect wanted(0, 0, 1200, 700);
    if (area.isValid()) wanted.moveCenter(area.center());
    fitIntoScreen(dialog, wanted);
}

}  // namespace

std::optional<QString> askForFile(const FileDialogRequest& request) {
    if (testHandler()) return testHandler()(request);
    const QString start = request.suggestedName.isEmpty()
                              ? request.startFolder
                              : request.startFolder + QLatin1Char('/') + request.suggestedName;
    QFileDialog dialog(nullptr, request.title, start, request.filter);
    dialog.setObjectName(request.objectName);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (request.kind == FileDialogRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The name typed may be a new folder, not a file to overwrite.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    openLarge(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void setFileDialogForTesting(std::function<std::optional<QString>(const FileDialogRequest&)> handler) {
    testHandler() = std::move(handler);
}

}  // namespace qarn
