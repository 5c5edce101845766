/*
 * These tests run Upgrader and its window inside the test process, with the local server as the
 * source of offers and BrowserStandIn in place of the browser. showOffer sets the server's answer,
 * writes a settings file with the server's address, starts the upgrader and waits until there is a
 * window or the run is done. The tests then press keys or click in the window and look at which
 * addresses were opened and whether done was emitted.
 */
#include "Upgrader.h"
#include "UpgraderWindow.h"
#include "support/WaitFor.h"
#include "update/TinyHttpServer.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace qarn::test {
namespace {

// Receives what the upgrader hands to the browser, instead of a browser.
class BrowserStandIn : public QObject {
    Q_OBJECT

public:
    BrowserStandIn() {
        // The schemes that must not be opened are registered too. If one got through, it would
        // land in opened and fail the test, and would not reach the desktop.
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Handlers are registered for the whole process, so they have to be taken back before this
    // object is gone.
    ~BrowserStandIn() override {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices finds this method by the name "open" given at registration, so it has to
    // remain a slot with that name and a QUrl parameter.
    void open(const QUrl& url) { opened.append(url); }
};

class UpgraderRun : public ::testing::Test {
protected:
    // Runs the upgrader against the local server until its window shows.
    UpgraderWindow* showOffer(const QByteArray& updateInfo) {
        server_.respond(200, updateInfo);
        QFile settings(folder_.filePath(QStringLiteral("qarn_setting.ini")));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(toGbk(QStringLiteral("[升级相关]\r\n更新地址=%1\r\n").arg(server_.url().toString())));
        // Closing writes out the buffered text; the upgrader opens the file by its path and could
        // otherwise find it empty.
        settings.close();
        upgrader_ = std::make_unique<Upgrader>(settings.fileName(), 2000);
        QObject::connect(upgrader_.get(), &Upgrader::done, [this] { done_ = true; });
        upgrader_->start();
        // done_ ends the wait as well, so a run that offers nothing returns a null window
        // promptly. The tests check the pointer before using it.
        EXPECT_TRUE(waitFor([this] { return upgrader_->window() != nullptr || done_; }));
        return upgrader_->window();
    }
    // The key goes to the widget that has the focus inside the window, as it would for a user, so
    // these tests also depend on where the window puts its focus.
    static void pressEnterOnFocus(UpgraderWindow& window) { QTest::keyClick(window.focusWidget(), Qt::Key_Return); }
    template <typename T>
    static T* child(UpgraderWindow& window, const char* name) {
        return window.findChild<T*>(QString::fromUtf8(name));
    }

    TinyHttpServer server_;
    QTemporaryDir folder_;
    BrowserStandIn browser_;
    std::unique_ptr<Upgrader> upgrader_;
    bool done_ = false;
};

TEST_F(UpgraderRun, WindowShowsTheOfferAsPlainText) {
    UpgraderWindow* window = showOffer(updateInfoFile(QStringLiteral("5"), QStringLiteral("https://qarn.example/下载"),
                                                      QStringLiteral("新增<b>模板</b>导出\\n修复打印&amp;预览")));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("qarn病例管理系统 升级"));
    const QString versions = child<QLabel>(*window, "标签_版本")->text();
    EXPECT_TRUE(versions.contains(QStringLiteral("最新版本：5"))) << versions.toStdString();
    EXPECT_TRUE(versions.contains(QStringLiteral("当前版本：4"))) << versions.toStdString();
    // The escaped \n has become a line break, while the tags and &amp; are still there character
    // by character.
    EXPECT_EQ(child<QPlainTextEdit>(*window, "编辑框_更新说明")->toPlainText(),
              QStringLiteral("新增<b>模板</b>导出\n修复打印&amp;预览"));
    // Goes through all labels of the window, so a label added later without the plain text format
    // fails here.
    for (QLabel* label : window->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->focusWidget(), child<QPushButton>(*window, "按钮_打开下载页面"));
    EXPECT_FALSE(done_);
}

TEST_F(UpgraderRun, EnterOnOpenDownloadPageOpensItAndEnds) {
    UpgraderWindow* window = showOffer(updateInfoFile(QStringLiteral("5")));
    ASSERT_TRUE(window);
    pressEnterOnFocus(*window);
    // No waiting is needed here: the key press is delivered within keyClick, and the registered
    // handler is called directly by openUrl.
    EXPECT_EQ(browser_.opened, QList<QUrl>{QUrl(QStringLiteral("https://qarn.example/下载"))});
    EXPECT_TRUE(waitFor([this] { return done_; }));
}

TEST_F(UpgraderRun, EnterOnCloseEndsWithoutOpening) {
    UpgraderWindow* window = showOffer(updateInfoFile(QStringLiteral("5")));
    ASSERT_TRUE(window);
    // Moves the focus away from the button that opens the page. Enter then has to act on the
    // focused button, whichever one is the dialog's default.
    child<QPushButton>(*window, "按钮_关闭")->setFocus();
    pressEnterOnFocus(*window);
    EXPECT_TRUE(waitFor([this] { return done_; }));
    EXPECT_TRUE(browser_.opened.isEmpty());
}

TEST_F(UpgraderRun, AddressThatIsNoWebPageIsNeverOpened) {
    UpgraderWindow* window = showOffer(updateInfoFile(QStringLiteral("5"), QStringLiteral("file:///usr/bin/qarn")));
    ASSERT_TRUE(window);
    auto* open = child<QPushButton>(*window, "按钮_打开下载页面");
    EXPECT_FALSE(open->isEnabled());
    // A click on a disabled button must do nothing; the empty list further down confirms it.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(window->focusWidget(), child<QPushButton>(*window, "按钮_关闭"));

    // Called directly, without the window: the function has to refuse these addresses itself and
    // not rely on the disabled button.
    for (const char* address : {"file:///usr/bin/qarn", "ftp://qarn.example/qarn.zip", "javascript:alert(1)", ""})
        EXPECT_FALSE(openDownloadPage(QUrl(QString::fromUtf8(address)))) << address;
    EXPECT_TRUE(browser_.opened.isEmpty());
    EXPECT_TRUE(openDownloadPage(QUrl(QStringLiteral("http://qarn.example/"))));
    EXPECT_EQ(browser_.opened.size(), 1);
}

}  // namespace
}  // namespace qarn::test

#include "UpgraderTest.moc"
