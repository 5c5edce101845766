/*
 * Drives the template window's import and export buttons and checks the dialogs, messages, sounds
 * and stored rows that follow. The fixture sends the file dialog to a handler that records the
 * request and returns answer, where an empty optional stands for cancel. Message boxes are
 * answered by the Seams part of run. Import tests build their input with exchangeFile, while the
 * export test reopens the file the window wrote.
 */
#include "records/TemplateExchange.h"
#include "templates/TemplateFixture.h"
#include "templates/TemplateWindow.h"
#include "ui/FileDialog.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

namespace qarn::test {
namespace {

// The home folder of these tests is a temporary one with a desktop folder; the file dialog answers
// from the test.
class TemplateExchangeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are saved before they are replaced, so that TearDown can put them back
        // for later tests in the same process.
        savedHome_ = qgetenv("HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        QDir(home.path()).mkdir(QStringLiteral("Desktop"));
        setFileDialogForTesting([this](const FileDialogRequest& request) {
            requests.append(request);
            return answer;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture is destroyed.
        setFileDialogForTesting(nullptr);
        qputenv("HOME", savedHome_);
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    QString desktop() const { return home.filePath(QStringLiteral("Desktop")); }
    // The file is named after the count, so a test can call this once per count; a second call
    // would find the table already there. The columns are called a to p, unlike the backup1 that
    // the export test queries, so an import cannot go by column names.
    QString exchangeFile(int templates) {
        const QString path = home.filePath(QStringLiteral("模板%1.db").arg(templates));
        Database file;
        EXPECT_TRUE(file.open(path, true));
        EXPECT_TRUE(
            file.exec(QStringLiteral("CREATE TABLE case_templates (a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)")));
        // The recursion counts from 1 up to the bound number, so 3 gives the rows 主1 to 主3. It
        // yields 1 even when the number is 0, and the outer WHERE removes that row to leave the
        // table empty.
        EXPECT_TRUE(
            runSql(file,
                   QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?1) "
                                  "INSERT INTO case_templates (a, i, k) SELECT '主' || x, '备' || x, '外' || x FROM n "
                                  "WHERE x <= ?1"),
                   {templates}));
        return path;
    }
    QTableView* list(QWidget& window) { return find<QTableView>(window, u"列表框_模板信息"); }

    QTemporaryDir home;
    TestProgram run;
    QList<FileDialogRequest> requests;
    std::optional<QString> answer;

private:
    QByteArray savedHome_;
    QByteArray savedConfig_;
};

TEST_F(TemplateExchangeWindowTest, ImportAsksWithTheRowCountLoopsTheSoundAndReloadsTheList) {
    storeTemplates(1);
    answer = exchangeFile(3);
    TemplateWindow window(program());
    click(window, u"按钮_导入模板");

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, QStringLiteral("浏览模板文件..."));
    EXPECT_EQ(requests[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(requests[0].startFolder, desktop());
    EXPECT_EQ(requests[0].filter, QStringLiteral("备份文件(*.db)"));
    // No answer was scripted, so the question gets the default Yes and the import goes ahead.
    EXPECT_EQ(run.messageTexts(), QStringList({QStringLiteral("是否要导入病例模板至本系统?\r\n导入条数：3 条。\r\n"
                                                              "如果导入内容较多，可能需要一些时间，请耐心等待。"),
                                               QStringLiteral("导入成功。\r\n共导入：3 条数据。")}));
    EXPECT_EQ(run.messages.value(0).buttons, MessageButtons::YesNo);
    ASSERT_EQ(run.soundsPlayed.size(), 2);
    EXPECT_TRUE(run.soundsPlayed[0].endsWith(QStringLiteral("正在导入数据.wav")));
    // The empty path is the stop that ends the looping sound.
    EXPECT_TRUE(run.soundsPlayed[1].isEmpty());
    // One stored template plus three imported ones make four rows, with the imported rows after
    // the existing one.
    EXPECT_EQ(listColumn(*list(window), 0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(listColumn(*list(window), 1), QStringList({"T1", "外1", "外2", "外3"}));
    EXPECT_EQ(listColumn(*list(window), 10).constLast(), QStringLiteral("备3"));
}

TEST_F(TemplateExchangeWindowTest, ImportStopsAtCancelAnEmptyTableARefusedFileOrNo) {
    storeTemplates(1);
    QFile text(home.filePath(QStringLiteral("text.db")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // These bytes are no SQLite header. SQLite reads the file only when first queried, so opening
    // succeeds and the failure is expected at the table, unlike for absent.db below.
    text.write(QByteArray(4096, 'x'));
    text.close();
    struct Case {
        std::optional<QString> file;
        QStringList messages;
    };
    const QString question = QStringLiteral(
        "是否要导入病例模板至本系统?\r\n导入条数：2 条。\r\n"
        "如果导入内容较多，可能需要一些时间，请耐心等待。");
    const QString longValue = exchangeFile(3);
    {
        Database file;
        ASSERT_TRUE(file.open(longValue, false));
        // printf repeats the x 1,100,000 times, which is over 1 MB. Row 2 of 3 is changed so that
        // the message has to name the right row, and the valid row 1 must not be imported either.
        ASSERT_TRUE(file.exec(QStringLiteral("UPDATE case_templates SET i = printf('%.*c', 1100000, 'x') "
                                             "WHERE rowid = 2")));
    }
    const Case cases[] = {
        {std::nullopt, {}},
        {longValue, {QStringLiteral("模板文件第 2 条数据超过1MB，无法导入，未导入任何数据。")}},
        {exchangeFile(0), {QStringLiteral("导入内容条数为0条，无需导入。")}},
        {text.fileName(), {QStringLiteral("打开导入 表 失败。")}},
        {home.filePath(QStringLiteral("absent.db")), {QStringLiteral("打开病例模板文件失败。")}},
        {exchangeFile(2), {question}},
    };
    // One window serves all the cases, so anything a stopped import left behind would show in the
    // next one.
    TemplateWindow window(program());
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.file.value_or("cancel")));
        // The answer is queued only for the case that asks; left unused, it would go to a later
        // box.
        run.messages.clear();
        // Every box but the question has only OK; the question is answered No.
        if (c.messages.size() == 1 && c.messages[0] == question) run.answer({MessageAnswer::No});
        answer = c.file;
        click(window, u"按钮_导入模板");
        EXPECT_EQ(run.messageTexts(), c.messages);
    }
    // Checked once after all six cases: none of them may have added a row or started the sound.
    EXPECT_EQ(storedTitles(), QStringList{"T1"});
    EXPECT_TRUE(run.soundsPlayed.isEmpty());
}

TEST_F(TemplateExchangeWindowTest, ExportWritesToTheDesktopFileNamedAfterTheAccount) {
    storeTemplates(2);
    TemplateWindow window(program());
    click(window, u"按钮_导出模板");
    // The expected path comes from exportFilePath itself, so the literal ending below is what pins
    // the file name.
    const QString path = exportFilePath(desktop(), exchangeAccountName());
    EXPECT_TRUE(path.endsWith(QStringLiteral("_qarn病例管理系统(病例模板).db")));
    EXPECT_EQ(run.messageTexts(),
              QStringList{QStringLiteral("病例模板导出成功！\r\n导出文件名为：") + QDir::toNativeSeparators(path)});
    ASSERT_EQ(run.soundsPlayed.size(), 2);
    EXPECT_TRUE(run.soundsPlayed[0].endsWith(QStringLiteral("正在导入数据.wav")));
    Database exported;
    ASSERT_TRUE(exported.open(path, false));
    // The file is read with plain SQL, so the check does not depend on the import code.
    EXPECT_EQ(queryColumn(exported, QStringLiteral("SELECT backup1 FROM case_templates")), QStringList({"T1", "T2"}));
}

}  // namespace
}  // namespace qarn::test
