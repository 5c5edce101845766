#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace qarn {

struct DownloadResult {
    enum class Error {
        None,
        Network,             // no connection, refused, an HTTP error status such as 404, TLS failure
        TimedOut,            // the time limit passed before the whole body had arrived
        TooLarge,            // the body is, or was announced to be, above the size limit
        UnsupportedAddress,  // not an http or https address
    };
    Error error = Error::Network;
    QByteArray body;  // empty unless error is None

    bool ok() const { return error == Error::None; }
};

// Fetches one web address into memory without blocking the caller's event loop, always from the
// network (never from a cache), within a time limit for the whole transfer and a size limit for
// the body. finished is emitted exactly once per start, never from inside start itself.
class Downloader : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 10000;
    // Update information is a few lines; a megabyte leaves room and keeps a wrong file out of memory.
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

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

}  // namespace qarn
