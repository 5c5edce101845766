#include "update/UpdateCheck.h"

#include <QDebug>

namespace qarn {

UpdateCheckResult judgeUpdate(const DownloadResult& download, int currentVersion) {
    UpdateCheckResult result;
    if (!download.ok()) {
        result.download = download.error;
        return result;
    }
    const std::optional<UpdateInfo> offer = parseUpdateInfo(download.body);
    if (!offer) {
        qWarning().noquote() << "Update information unreadable:" << QString::fromUtf8(download.body.left(200));
        return result;
    }
    result.kind =
        isNewer(offer->version, currentVersion) ? UpdateCheckResult::Kind::Newer : UpdateCheckResult::Kind::UpToDate;
    result.offer = *offer;
    return result;
}

UpdateCheck::UpdateCheck(int currentVersion, QObject* parent) : QObject(parent), currentVersion_(currentVersion) {
    connect(&downloader_, &Downloader::finished, this,
            [this](const DownloadResult& download) { Q_EMIT finished(judgeUpdate(download, currentVersion_)); });
}

void UpdateCheck::start(const QUrl& address, int timeoutMs) {
    // Update information is a few lines; more than this is not what the server should send.
    downloader_.start(address, timeoutMs, updateInfoMaxBytes);
}

}  // namespace qarn
