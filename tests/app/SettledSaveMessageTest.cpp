#include "app/ProgramValues.h"
#include "app/RecordPolicies.h"
#include "support/Seams.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QObject>

namespace qarn::test {
namespace {

// A save whose outcome the lost connection hid is told once the server answers again: stored or not.
TEST(SettledSaveMessage, TellsWhetherTheSaveOfUnknownOutcomeWasStored) {
    const struct {
        bool stored;
        const char* text;
        const char* title;
        MessageIcon icon;
    } cases[] = {
        {true, "与服务器的连接已恢复：之前无法确认的那次操作已经完成。", "提示", MessageIcon::Information},
        {false, "与服务器的连接已恢复：之前无法确认的那次操作没有完成，请重新操作。", "错误", MessageIcon::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TestProgram run;
        QObject window;
        tellSettledSaves(program(), &window);
        Q_EMIT program().events.unknownSaveSettled(c.stored);
        // Queued: the box waits until the store's own work is done.
        EXPECT_TRUE(run.messages.isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(run.messages.size(), 1);
        EXPECT_EQ(run.messages[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(run.messages[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(run.messages[0].icon, c.icon);
    }
}

}  // namespace
}  // namespace qarn::test
