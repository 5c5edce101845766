#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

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

// One web address fetched into memory without blocking the caller's event loop (Downloader),
// seen from code that does not link Qt Network.
class WebFetch {
public:
    static constexpr int defaultTimeoutMs = 10000;
    // Update information is a few lines; a megabyte leaves room and keeps a wrong file out of memory.
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

    virtual ~WebFetch() = default;
    // A fetch still running is cancelled without its answer. done is called once per start, from
    // the event loop, never from inside start; it may start the next fetch.
    virtual void start(const QUrl& address, int timeoutMs, qint64 maxBytes,
                       std::function<void(const DownloadResult&)> done) = 0;
    virtual bool isRunning() const = 0;
};

// What the network plugin offers. The program loads it once its main window is up, so that it
// starts without Qt Network and the libraries under it.
class WebFetchFactory {
public:
    virtual ~WebFetchFactory() = default;
    virtual std::unique_ptr<WebFetch> createFetch() = 0;
};

}  // namespace qarn

#define QARN_WEB_FETCH_FACTORY_IID "qarn.WebFetchFactory/1"
Q_DECLARE_INTERFACE(qarn::WebFetchFactory, QARN_WEB_FETCH_FACTORY_IID)
