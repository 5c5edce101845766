#include "ui/FileDialog.h"

#include "ui/ScreenFit.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QRect>
#include <QSplitter>
#include <QTreeView>

namespace qarn {
namespace {

std::function<std::optional<QString>(const FileDialogRequest&)>& testHandler() {
    static std::function<std::optional<QString>(const FileDialogRequest&)> handler;
    return handler;
}

// Qt's dialog opens at about 620×420, too small to read the names in it; it opens this large,
// centred, within the screen, and its places and columns are as wide as their texts in the
// program's large font.
void openLarge(QFileDialog& dialog) {
    const QRect area = availableScreenArea(dialog);
    QRect wanted(0, 0, 1200, 700);
    if (area.isValid()) wanted.moveCenter(area.center());
    fitIntoScreen(dialog, wanted);
    if (auto* places = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        places->setSizes({dialog.width() / 5, dialog.width() * 4 / 5});
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* columns = files->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(QHeaderView::ResizeToContents);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
    }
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
