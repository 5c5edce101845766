/*
 * Shows a dialog modally to the whole program and returns its result, unless a handler is set,
 * which then receives the unopened dialog and supplies the result.
 */
#include "ui/ModalWindows.h"

#include <QDialog>

namespace qarn {
namespace {
std::function<int(QDialog&)>& testHandler() {
    static std::function<int(QDialog&)> handler;
    return handler;
}
}  // namespace

int openModal(QDialog& window) {
    if (testHandler()) return testHandler()(window);
    window.setWindowModality(Qt::ApplicationModal);
    return window.exec();
}

void setModalHandlerForTesting(std::function<int(QDialog&)> handler) { testHandler() = std::move(handler); }

}  // namespace qarn
