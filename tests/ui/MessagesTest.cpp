/*
 * Opens real message boxes and answers them from a polling timer, because the call that shows a
 * box blocks until it is closed. One test reads which answer Enter gives, the other measures the
 * fonts of the box before closing it.
 */
#include "ui/Messages.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace qarn {
namespace {

// Presses Enter in the next message box once it shows, as a doctor closing it would.
void pressEnterInTheNextBox() {
    // On the heap because the function returns before the box exists; the timer deletes itself
    // once it has found the box.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll->deleteLater();
        // Stopped before the key is sent, so that events handled while the box closes cannot fire
        // it again. deleteLater alone takes effect only back in the event loop.
        poll->stop();
        // The key goes to the focused widget, normally a button, so the test sees the answer a
        // user would get without moving the focus first.
        QWidget* focused = box->focusWidget();
        QTest::keyClick(focused ? focused : box, Qt::Key_Return);
    });
    poll->start();
}

// For a harmless question Enter takes the accepting button, Ok or Yes. With destroysData set it
// must take Cancel or No.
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
        // The poll has to run before showMessage, which does not return until the box is answered.
        pressEnterInTheNextBox();
        EXPECT_EQ(showMessage(request), c.enter) << static_cast<int>(c.buttons) << " " << c.destroysData;
    }
}

// A box is read by the same doctors as the windows: its text and buttons are 14 points at the least,
// whatever font the program starts with, and keep a larger one.
TEST(Messages, ABoxIsLargeEnoughToRead) {
    // The application font is shared by the whole test process, so it is put back at the end.
    const QFont saved = QApplication::font();
    // One size below the limit and one above: with 9 the parts need at least 14 points, with 16 at
    // least 16.
    for (const int programPoints : {9, 16}) {
        QFont font = saved;
        font.setPointSize(programPoints);
        QApplication::setFont(font);
        // The timer holds this list by reference, which works because showError returns only after
        // the box has closed.
        QStringList small;
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, &small, programPoints] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll->deleteLater();
            poll->stop();
            for (QWidget* part : box->findChildren<QWidget*>()) {
                if (!qobject_cast<QLabel*>(part) && !qobject_cast<QAbstractButton*>(part)) continue;
                // pointSizeF is -1 for a font set in pixels, so such a part would be reported as
                // too small as well.
                if (part->font().pointSizeF() < std::max(14, programPoints)) {
                    small.append(part->objectName() + QStringLiteral(" %1 pt").arg(part->font().pointSizeF()));
                }
            }
            QWidget* focused = box->focusWidget();
            QTest::keyClick(focused ? focused : box, Qt::Key_Return);
        });
        poll->start();
        showError(QStringLiteral("打开病例模板文件失败。"), QStringLiteral("信息："));
        EXPECT_TRUE(small.isEmpty()) << programPoints << " pt: " << small.join(QStringLiteral(", ")).toStdString();
    }
    QApplication::setFont(saved);
}

}  // namespace
}  // namespace qarn
