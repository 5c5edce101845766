#pragma once

#include "update/Downloader.h"
#include "update/UpdateCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace qarn {

class UpgraderWindow;

// Opens a download page in the browser; only http and https addresses, so that update
// information from a wrong server cannot make the upgrader open a file or start a program.
bool openDownloadPage(const QUrl& address);

// The upgrader's one run: reads the update address and the installed version from the settings
// file, checks the server, and shows UpgraderWindow when a newer version is offered. It ends
// (done) when there is nothing to show, or when the window is closed. It never changes a file.
class Upgrader : public QObject {
    Q_OBJECT

public:
    explicit Upgrader(QString settingsPath, int timeoutMs = Downloader::defaultTimeoutMs, QObject* parent = nullptr);
    ~Upgrader() override;

    void start();
    // The window while it is shown; null before a newer version is known and after it is closed.
    UpgraderWindow* window() const { return window_; }

Q_SIGNALS:
    // After the check, and after the window for a newer version is shown.
    void checked(const qarn::UpdateCheckResult& result);
    void done();

private:
    void handle(const UpdateCheckResult& result);
    void showOffer(const UpdateInfo& offer);

    QString settingsPath_;
    int timeoutMs_;
    int installedVersion_ = programVersion;
    UpdateCheck* check_ = nullptr;
    QPointer<UpgraderWindow> window_;
};

}  // namespace qarn
