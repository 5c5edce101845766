#include "update/Downloader.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace qarn {
namespace {

class DownloaderFetch : public WebFetch {
public:
    DownloaderFetch() {
        QObject::connect(&downloader_, &Downloader::finished, &downloader_, [this](const DownloadResult& result) {
            // done may start the next fetch, which replaces it.
            const std::function<void(const DownloadResult&)> done = std::exchange(done_, nullptr);
            if (done) done(result);
        });
    }

    void start(const QUrl& address, int timeoutMs, qint64 maxBytes,
               std::function<void(const DownloadResult&)> done) override {
        done_ = std::move(done);
        downloader_.start(address, timeoutMs, maxBytes);
    }
    bool isRunning() const override { return downloader_.isRunning(); }

private:
    Downloader downloader_;
    std::function<void(const DownloadResult&)> done_;
};

}  // namespace

std::unique_ptr<WebFetch> createDownloaderFetch() {
    return std::make_unique<DownloaderFetch>();
}

Downloader::Downloader(QObject* parent) : QObject(parent) {
    timeLimit_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, cutting a slow server short of its time.
    timeLimit_.setTimerType(Qt::PreciseTimer);
    connect(&timeLimit_, &QTimer::timeout, this, [this] {
        finish(DownloadResult::Error::TimedOut,
               QStringLiteral("no whole answer within %1 ms").arg(timeLimit_.interval()));
    });
}

Downloader::~Downloader() {
    dropReply();
}

void Downloader::start(const QUrl& address, int timeoutMs, qint64 maxBytes) {
    cancel();
    const quint64 run = ++runs_;
    running_ = true;
    maxBytes_ = maxBytes;
    address_ = address;
    body_.clear();

    // The access manager would also read file: and data: addresses; only web addresses are fetched.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Queued, so that the caller sees finished after start returned, as for every other failure;
        // by then a new start may have replaced this run, which must not end with this failure.
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == runs_) finish(DownloadResult::Error::UnsupportedAddress, QStringLiteral("not a web address"));
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &Downloader::checkAnnouncedSize);
    connect(reply_, &QNetworkReply::readyRead, this, &Downloader::readArrivedBytes);
    connect(reply_, &QNetworkReply::finished, this, &Downloader::replyFinished);
    timeLimit_.start(timeoutMs);
}

void Downloader::cancel() {
    dropReply();
    timeLimit_.stop();
    body_.clear();
    running_ = false;
}

void Downloader::checkAnnouncedSize() {
    bool known = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Refused before a byte of the body is read, so a huge file costs no more than its headers.
    if (known && announced > maxBytes_)
        finish(DownloadResult::Error::TooLarge, QStringLiteral("%1 bytes announced").arg(announced));
}

void Downloader::readArrivedBytes() {
    // A server may send no length, or a false one: the bytes that arrive are counted too.
    body_ += reply_->read(maxBytes_ + 1 - body_.size());
    if (body_.size() > maxBytes_)
        finish(DownloadResult::Error::TooLarge, QStringLiteral("more than %1 bytes sent").arg(maxBytes_));
}

void Downloader::replyFinished() {
    if (reply_->error() != QNetworkReply::NoError) {
        finish(DownloadResult::Error::Network, reply_->errorString());
        return;
    }
    readArrivedBytes();
    if (running_) finish(DownloadResult::Error::None);
}

void Downloader::finish(DownloadResult::Error error, const QString& detail) {
    if (!running_) return;
    if (error != DownloadResult::Error::None)
        qWarning().noquote() << "Download of" << address_.toDisplayString() << "failed:" << detail;
    DownloadResult result;
    result.error = error;
    if (error == DownloadResult::Error::None) result.body = body_;
    cancel();
    // Last: a receiver may start the next download or delete this object.
    Q_EMIT finished(result);
}

void Downloader::dropReply() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    // The reply may be the sender of the signal being handled right now.
    reply->deleteLater();
}

}  // namespace qarn
