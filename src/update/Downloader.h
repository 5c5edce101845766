#pragma once

#include "update/WebFetch.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace qarn {

// Fetches one web address into memory without blocking the caller's event loop, always from the
// network (never from a cache), within a time limit for the whole transfer and a size limit for
// the body. finished is emitted exactly once per start, never from inside start itself.
class Downloader : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = WebFetch::defaultTimeoutMs;
    static constexpr qint64 defaultMaxBytes = WebFetch::defaultMaxBytes;

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    // A download still running is cancelled without a finished signal.
    void start(const QUrl& address, int timeoutMs = defaultTimeoutMs, qint64 maxBytes = defaultMaxBytes);
    // Cancels a running download; finished is not emitted for it.
    void cancel();
    bool isRunning() const { return running_; }

Q_SIGNALS:
    void finished(const qarn::DownloadResult& result);

private:
    void readArrivedBytes();
    void checkAnnouncedSize();
    void replyFinished();
    // The detail of a failure goes to the log.
    void finish(DownloadResult::Error error, const QString& detail = {});
    void dropReply();

    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QTimer timeLimit_;
    QUrl address_;
    QByteArray body_;
    qint64 maxBytes_ = defaultMaxBytes;
    bool running_ = false;
    quint64 runs_ = 0;  // counts starts, so that a deferred end of an earlier run is recognised
};

// A Downloader behind the WebFetch interface.
std::unique_ptr<WebFetch> createDownloaderFetch();

}  // namespace qarn
