/*
 * Asks for one existing file with a modal dialog. A handler kept in one static function object
 * takes the place of the dialog whenever it is set.
 */
#include "templates/FileDialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace qarn {
namespace {
// The static local is one shared slot, returned by reference so that the setter can assign to it.
// An empty function, the initial state, means the real dialog.
std::function<std::optional<QString>(const OpenFileRequest&)>& testHandler() {
    static std::function<std::optional<QString>(const OpenFileRequest&)> handler;
    return handler;
}
}  // namespace

std::optional<QString> askOpenFileName(const OpenFileRequest& request) {
    if (testHandler()) return testHandler()(request);
    QFileDialog dialog(nullptr, request.title, request.folder, request.filter);
    dialog.setObjectName(QStringLiteral("通用对话框_模板文件"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Qt's own dialog (where the desktop offers none) opens small; the doctors need it large.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        // Four fifths of the screen, capped: 1920x1080 gives 1200x800 (from 1536x864), 1366x768
        // gives 1092x614.
        dialog.resize(std::min(1200, available.width() * 4 / 5), std::min(800, available.height() * 4 / 5));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void setOpenFileHandlerForTesting(std::function<std::optional<QString>(const OpenFileRequest&)> handler) {
    testHandler() = std::move(handler);
}

}  // namespace qarn
