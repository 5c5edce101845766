/*
 * These tests run Downloader and UpdateCheck against a small local HTTP server and look at the one
 * result each run hands over. The helpers download and check start an object, keep the event loop
 * going until its finished signal has stored a result, and return that result. The server shares
 * the test's thread, so nothing is answered unless events are being processed. The update check
 * tests cover comparing versions and telling failures apart; the download tests cover the time
 * limit, the size limit, the accepted addresses and a restart during a running download.
 */
#include "TinyHttpServer.h"
#include "support/WaitFor.h"
#include "update/Downloader.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTimer>
#include <optional>

namespace qarn::test {
namespace {

using Error = DownloadResult::Error;
using Kind = UpdateCheckResult::Kind;

// Time limit given to the code under test. The helpers wait 5000 ms longer than the limit, so an
// object that misses its own limit is reported as "no end" instead of hanging the test.
constexpr int testLimitMs = 1000;

// Runs one download to its end; also records whether finished came before start returned.
DownloadResult download(const QUrl& address, int timeoutMs = testLimitMs,
                        qint64 maxBytes = Downloader::defaultMaxBytes) {
    Downloader downloader;
    std::optional<DownloadResult> result;
    QObject::connect(&downloader, &Downloader::finished, [&](const DownloadResult& r) { result = r; });
    downloader.start(address, timeoutMs, maxBytes);
    // Even an address that is refused at once has to be reported later, from the event loop. A
    // caller may therefore rely on start having returned before its finished handler runs.
    EXPECT_FALSE(result) << "finished from inside start";
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }, timeoutMs + 5000)) << "no end";
    // Without a result the expectation above has already failed; the default value just lets the
    // calling test run on to its end.
    return result.value_or(DownloadResult{});
}

// Runs one whole update check through a real Downloader, with 4 as the installed version unless
// the test gives another. As in download, the result is stored by the signal handler while waitFor
// processes events.
UpdateCheckResult check(const QUrl& address, int currentVersion = 4) {
    UpdateCheck check(createDownloaderFetch(), currentVersion);
    std::optional<UpdateCheckResult> result;
    QObject::connect(&check, &UpdateCheck::finished, [&](const UpdateCheckResult& r) { result = r; });
    check.start(address, testLimitMs);
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }, testLimitMs + 5000)) << "no end";
    return result.value_or(UpdateCheckResult{});
}

TEST(UpdateCheck, OfferedVersionIsComparedWithTheInstalledOne) {
    TinyHttpServer server;
    const struct {
        const char* offered;
        int installed;
        Kind kind;
    } cases[] = {
        {"4", 4, Kind::UpToDate}, {"5", 4, Kind::Newer},  {"3", 4, Kind::UpToDate},
        {"5", 5, Kind::UpToDate}, {"12", 5, Kind::Newer},
    };
    // The server lives through the whole table, and respond sets the answer for the next check.
    // The row with 12 over 5 needs a comparison as numbers: as texts, "12" would sort before "5".
    for (const auto& c : cases) {
        server.respond(200, updateInfoFile(QString::fromUtf8(c.offered)));
        const UpdateCheckResult result = check(server.url(), c.installed);
        EXPECT_EQ(result.kind, c.kind) << c.offered << " over " << c.installed;
        // The offer is filled in whatever the verdict: 3 over 4 is UpToDate, yet offer.version is
        // 3.
        EXPECT_EQ(result.offer.version, QString::fromUtf8(c.offered).toInt());
    }
    // The server still gives the answer of the last row, version 12, so a check against 4 is
    // Newer. The address and notes compared here are the ones updateInfoFile puts in when a test
    // passes just a version.
    const UpdateCheckResult newer = check(server.url(), 4);
    EXPECT_EQ(newer.offer.downloadAddress, QUrl(QStringLiteral("https://qarn.example/下载")));
    EXPECT_EQ(newer.offer.notes, QStringLiteral("修复打印错位"));
}

TEST(UpdateCheck, NoUsableAnswerIsAFailure) {
    TinyHttpServer server;
    const struct {
        const char* what;
        int status;
        QByteArray body;
        Error download;
    } cases[] = {
        // An error page that happens to hold valid update information is still an error.
        {"404", 404, updateInfoFile(QStringLiteral("5")), Error::Network},
        {"500", 500, QByteArray(), Error::Network},
        {"empty body", 200, QByteArray(), Error::None},
        {"not update information", 200, "<html>维护中</html>", Error::None},
        {"version out of range", 200, updateInfoFile(QStringLiteral("99999999999999")), Error::None},
        {"version not a number", 200, updateInfoFile(QStringLiteral("五")), Error::None},
    };
    for (const auto& c : cases) {
        server.respond(c.status, c.body);
        const UpdateCheckResult result = check(server.url());
        EXPECT_EQ(result.kind, Kind::Failed) << c.what;
        // Error::None together with Kind::Failed means that the body arrived but could not be used
        // as update information. Error::Network means that the download itself failed.
        EXPECT_EQ(result.download, c.download) << c.what;
    }
    // Here no HTTP status comes back at all, and the result has to be the same as for an error
    // page.
    const UpdateCheckResult refused = check(refusingUrl());
    EXPECT_EQ(refused.kind, Kind::Failed);
    EXPECT_EQ(refused.download, Error::Network);
}

TEST(Download, ServerThatNeverAnswersFailsAtTheTimeLimitWithoutBlockingTheCaller) {
    TinyHttpServer server;
    server.neverAnswer();
    // The caller's own timers keep running while the download waits.
    QTimer tick;
    // At one tick per 50 ms, about 20 fit into the 1000 ms limit. Asking for 10 leaves room for a
    // slow machine but still fails if the wait blocks the event loop.
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    const DownloadResult result = download(server.url());
    EXPECT_EQ(result.error, Error::TimedOut);
    EXPECT_GE(elapsed.elapsed(), testLimitMs);
    EXPECT_LT(elapsed.elapsed(), testLimitMs + 3000);
    // The request did reach the server, and it was not sent a second time within the time limit.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_GE(ticks, 10);
}

TEST(Download, BodyAboveTheLimitIsRefused) {
    TinyHttpServer server;
    const QByteArray tenMegabytes(10 * 1024 * 1024, 'x');
    // In the responses, the third value says whether a length is announced, the fourth gives an
    // announced length that differs from the body, and the last says whether the response is
    // ended.
    const struct {
        const char* what;
        HttpResponse response;
        qint64 maxBytes;
        Error error;
    } cases[] = {
        {"10 MB announced", {200, tenMegabytes}, Downloader::defaultMaxBytes, Error::TooLarge},
        {"10 MB not announced", {200, tenMegabytes, false}, Downloader::defaultMaxBytes, Error::TooLarge},
        // Both end before the time limit, so the download stops as soon as the size is known to be
        // too much rather than waiting for the rest.
        {"10 MB announced, 100 bytes sent",
         {200, QByteArray(100, 'x'), true, 10 * 1024 * 1024, false},
         Downloader::defaultMaxBytes,
         Error::TooLarge},
        {"2 MB sent, no length, never ended",
         {200, QByteArray(2 * 1024 * 1024, 'x'), false, -1, false},
         Downloader::defaultMaxBytes,
         Error::TooLarge},
        {"at the limit", {200, QByteArray(10, 'x')}, 10, Error::None},
        {"at the limit, not announced", {200, QByteArray(10, 'x'), false}, 10, Error::None},
        {"one byte over", {200, QByteArray(11, 'x')}, 10, Error::TooLarge},
        {"one byte over, not announced", {200, QByteArray(11, 'x'), false}, 10, Error::TooLarge},
    };
    for (const auto& c : cases) {
        server.respond(c.response);
        // Ten seconds is far more than a local transfer needs. If the download waited for the rest
        // of an unfinished response, the row would show TimedOut in place of TooLarge.
        const DownloadResult result = download(server.url(), 10000, c.maxBytes);
        EXPECT_EQ(result.error, c.error) << c.what;
        // A refused download hands over no partial body: with a limit of 10, eleven bytes give an
        // empty body, not the first ten.
        EXPECT_EQ(result.body, c.error == Error::None ? c.response.body : QByteArray()) << c.what;
    }
}

// The data address carries a 5 that could pass for content, and the file address names a local
// file; both have to be turned down for their scheme. The empty address belongs to the same error.
TEST(Download, OnlyWebAddressesAreFetched) {
    for (const char* address : {"file:///etc/hostname", "data:text/plain,5", "ftp://127.0.0.1/update.ini", ""})
        EXPECT_EQ(download(QUrl(QString::fromUtf8(address))).error, Error::UnsupportedAddress) << address;
}

TEST(Download, ANewStartReplacesTheRunningDownload) {
    TinyHttpServer silent;
    silent.neverAnswer();
    TinyHttpServer server;
    server.respond(200, "5");
    // The two first addresses leave the replaced download in different states: the silent server
    // keeps it waiting for its time limit, while the file address already has an error on its way
    // that start has not yet reported.
    for (const QUrl& first : {silent.url(), QUrl(QStringLiteral("file:///etc/hostname"))}) {
        Downloader downloader;
        // A list rather than a single value, so that a second finished signal is counted and does
        // not overwrite the first.
        QList<DownloadResult> results;
        QObject::connect(&downloader, &Downloader::finished, [&](const DownloadResult& r) { results.append(r); });
        downloader.start(first, testLimitMs);
        // The same download, started just after and left to end: once it has, a late end of the
        // replaced one would have come too.
        Downloader witness;
        bool witnessEnded = false;
        QObject::connect(&witness, &Downloader::finished, [&] { witnessEnded = true; });
        // The witness has to start before the replacement, with the same address and limit, so
        // that its end marks the time by which the replaced download would have ended.
        witness.start(first, testLimitMs);
        downloader.start(server.url(), testLimitMs);
        EXPECT_TRUE(waitFor([&] { return !results.isEmpty() && witnessEnded; }, testLimitMs + 5000))
            << first.toString().toStdString();
        // One more round of events picks up an end that was queued at about the same time as the
        // witness's.
        QCoreApplication::processEvents();
        // ASSERT rather than EXPECT, because the lines below read results[0].
        ASSERT_EQ(results.size(), 1) << first.toString().toStdString();
        EXPECT_EQ(results[0].error, Error::None);
        EXPECT_EQ(results[0].body, "5");
    }
}

}  // namespace
}  // namespace qarn::test
