/*
 * Fetches the update information and turns the finished download into one result, sent with the
 * finished signal. The judging is a free function that needs no network.
 */
#include "update/UpdateCheck.h"

#include <QDebug>
#include <utility>

namespace qarn {

UpdateCheckResult judgeUpdate(const DownloadResult& download, int currentVersion) {
    UpdateCheckResult result;
    if (!download.ok()) {
        // Only the download error is filled in; no version is compared.
        result.download = download.error;
        return result;
    }
    const std::optional<UpdateInfo> offer = parseUpdateInfo(download.body);
    if (!offer) {
        // Only the first 200 bytes go to the log, however long the answer is.
        qWarning().noquote() << "Update information unreadable:" << QString::fromUtf8(download.body.left(200));
        return result;
    }
    result.kind =
        isNewer(offer->version, currentVersion) ? UpdateCheckResult::Kind::Newer : UpdateCheckResult::Kind::UpToDate;
    result.offer = *offer;
    return result;
}

UpdateCheck::UpdateCheck(std::unique_ptr<WebFetch> fetch, int currentVersion, QObject* parent)
    : QObject(parent), fetch_(std::move(fetch)), currentVersion_(currentVersion) {}

// A second start while a Downloader fetch is running replaces it, and the earlier one then ends
// without a finished signal.
void UpdateCheck::start(const QUrl& address, int timeoutMs) {
    // Update information is a few lines; more than this is not what the server should send.
    fetch_->start(address, timeoutMs, updateInfoMaxBytes,
                  [this](const DownloadResult& download) { Q_EMIT finished(judgeUpdate(download, currentVersion_)); });
}

}  // namespace qarn
