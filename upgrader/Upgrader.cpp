/*
 * This code carries one upgrader run from the settings file to its end. start reads the installed
 * version and the address and launches the check; handle receives the result and either shows a
 * window or finishes at once. With a window, the run goes on until the dialog is finished, and
 * that signal is passed on as done.
 */
#include "Upgrader.h"

#include "UpgraderWindow.h"
#include "datastore/Settings.h"
#include "update/UpdateSettings.h"

#include <QDesktopServices>
#include <utility>

namespace qarn {

bool openDownloadPage(const QUrl& address) {
    return isDownloadPageAddress(address) && QDesktopServices::openUrl(address);
}

Upgrader::Upgrader(QString settingsPath, int timeoutMs, QObject* parent)
    : QObject(parent), settingsPath_(std::move(settingsPath)), timeoutMs_(timeoutMs) {}

Upgrader::~Upgrader() {
    // The window is created without a parent, so it has to be deleted here. If it was closed and
    // deleted earlier, the QPointer is null and this does nothing.
    delete window_;
}

void Upgrader::start() {
    const Settings settings(settingsPath_);
    installedVersion_ = installedVersion(settings);
    // Deleting an earlier check also cuts its connection, so a late result from it cannot reach
    // handle after a second start.
    delete check_;
    check_ = new UpdateCheck(createDownloaderFetch(), installedVersion_, this);
    connect(check_, &UpdateCheck::finished, this, &Upgrader::handle);
    check_->start(updateAddress(settings), timeoutMs_);
}

void Upgrader::handle(const UpdateCheckResult& result) {
    if (result.kind == UpdateCheckResult::Kind::Newer) {
        showOffer(result.offer);
        Q_EMIT checked(result);
        return;
    }
    // Up to date or not reachable: the doctor is not disturbed; the next start checks again.
    Q_EMIT checked(result);
    Q_EMIT done();
}

void Upgrader::showOffer(const UpdateInfo& offer) {
    window_ = new UpgraderWindow(offer, installedVersion_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // The raw pointer is captured for the lambda below, which runs on a signal from this very
    // window, so the window exists at that moment.
    UpgraderWindow* window = window_;
    connect(window, &UpgraderWindow::openDownloadPageRequested, this, [window, address = offer.downloadAddress] {
        // Once the browser has the page, the window has done its work.
        if (openDownloadPage(address))
            window->accept();
        else
            window->showOpenFailed();
    });
    // finished comes after accept as well as reject, so opening the page and closing the window
    // both end the run. A failed attempt to open leaves the window up and the run going.
    connect(window, &QDialog::finished, this, &Upgrader::done);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace qarn
