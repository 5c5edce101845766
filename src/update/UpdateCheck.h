#pragma once

#include "update/UpdateInfo.h"
#include "update/WebFetch.h"

#include <QObject>
#include <QUrl>
#include <memory>

namespace qarn {

struct UpdateCheckResult {
    enum class Kind {
        Newer,     // the server offers a version above the installed one
        UpToDate,  // the server offers the installed version or an older one
        Failed,    // nothing usable arrived: no network, an HTTP error, time or size limit, a bad file
    };
    Kind kind = Kind::Failed;
    UpdateInfo offer;                                              // what the server offered; empty when Failed
    DownloadResult::Error download = DownloadResult::Error::None;  // why, when the download itself failed
};

// The most of the update information that is read.
inline constexpr qint64 updateInfoMaxBytes = 64 * 1024;

// The result for a finished download, compared with the installed version.
UpdateCheckResult judgeUpdate(const DownloadResult& download, int currentVersion);

// Fetches the update information through the given fetch and compares its version with the
// installed one, without blocking: the caller's windows keep responding, and finished arrives
// once per start.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit UpdateCheck(std::unique_ptr<WebFetch> fetch, int currentVersion = programVersion,
                         QObject* parent = nullptr);

    // A check still running is cancelled without a finished signal.
    void start(const QUrl& address, int timeoutMs = WebFetch::defaultTimeoutMs);
    bool isRunning() const { return fetch_->isRunning(); }

Q_SIGNALS:
    void finished(const qarn::UpdateCheckResult& result);

private:
    std::unique_ptr<WebFetch> fetch_;
    int currentVersion_;
};

}  // namespace qarn
