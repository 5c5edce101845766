#include "ui/Messages.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace qarn {
namespace {

// Presses Enter in the next message box once it shows, as a doctor closing it would.
void pressEnterInTheNextBox() {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->deleteLater();
        poll->stop();
        QWidget* focused = box->focusWidget();
        QTest::keyClick(focused ? focused : box, Qt::Key_Return);
    });
    poll->start();
}

TEST(Messages, EnterAloneNeverConfirmsAQuestionThatDestroysData) {
    struct Case {
        MessageButtons buttons;
        bool destroysData;
        MessageAnswer enter;
    };
    const Case cases[] = {
        {MessageButtons::OkCancel, false, MessageAnswer::Ok},
        {MessageButtons::YesNo, false, MessageAnswer::Yes},
        {MessageButtons::OkCancel, true, MessageAnswer::Cancel},
        {MessageButtons::YesNo, true, MessageAnswer::No},
    };
    for (const Case& c : cases) {
        MessageRequest request{QStringLiteral("您确定要删除本条数据吗？"), QStringLiteral("询问"), MessageIcon::Question,
                               c.buttons, true};
        request.destroysData = c.destroysData;
        pressEnterInTheNextBox();
        EXPECT_EQ(showMessage(request), c.enter) << static_cast<int>(c.buttons) << " " << c.destroysData;
    }
}

}  // namespace
}  // namespace qarn
