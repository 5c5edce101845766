/*
 * Tests the date check at two levels. The first tests call dateBoxReplacement with a fixed time
 * and compare the text it returns for three kinds of box. The fixture then installs the check on a
 * real line edit and moves the focus away, which is what triggers it, and looks at the text, the
 * recorded messages and where the focus ended up.
 */
#include "support/Seams.h"
#include "ui/DateEditCheck.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace qarn::test {
namespace {

const QDateTime now(QDate(2024, 3, 5), QTime(9, 7, 3));
const QString dateForm = QStringLiteral("2024年3月5日");
// The forms follow now without leading zeros, and the 3 seconds are dropped.
const QString minuteForm = QStringLiteral("2024年3月5日9时7分");

// An empty result means the text may stay. Month and day may have leading zeros, a time may follow
// even in a box for dates only, and 29 February passes because 2024 is a leap year.
TEST(DateBoxReplacement, KeepsFourDigitYearDatesThatExist) {
    const char* kept[] = {"2024年3月5日", "2024年03月05日", "2023年12月31日", "2024年2月29日", "2024年3月5日9时7分"};
    for (const char* text : kept) {
        for (DateBoxKind kind : {DateBoxKind::Date, DateBoxKind::DateTime, DateBoxKind::PrintDate}) {
            EXPECT_EQ(dateBoxReplacement(QString::fromUtf8(text), kind, now), QString()) << text;
        }
    }
}

// Date and DateTime have one form each, but PrintDate chooses by the text: "2024-3-5" can be read
// as a date and gives the plain date, while "昨天" cannot and gives the form with hour and minute.
TEST(DateBoxReplacement, ReplacesAnythingElseByTheBoxsForm) {
    struct Case {
        const char* text;
        QString date, dateTime, printDate;
    };
    const Case cases[] = {
        {"2024-3-5", dateForm, minuteForm, dateForm},         // a date, but not written with 年
        {"24年3月5日", dateForm, minuteForm, dateForm},       // a date whose year is not four digits
        {"2024年2月30日", dateForm, minuteForm, minuteForm},  // no such day
        {"2023年2月29日", dateForm, minuteForm, minuteForm},
        {"2024年13月1日", dateForm, minuteForm, minuteForm},
        {"", dateForm, minuteForm, minuteForm},
        {"昨天", dateForm, minuteForm, minuteForm},
        {" 2024年3月5日", dateForm, minuteForm, dateForm},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(dateBoxReplacement(text, DateBoxKind::Date, now), c.date) << c.text;
        EXPECT_EQ(dateBoxReplacement(text, DateBoxKind::DateTime, now), c.dateTime) << c.text;
        EXPECT_EQ(dateBoxReplacement(text, DateBoxKind::PrintDate, now), c.printDate) << c.text;
    }
}

class DateEditCheckOnFocusOut : public ::testing::Test {
protected:
    DateEditCheckOnFocusOut() {
        auto* layout = new QVBoxLayout(&window);
        box = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus events reach the boxes only while their window is active, so the tests depend on
        // this wait. A constructor cannot return from an ASSERT, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The order matters: the box must hold the focus before the text is set, or moving to the
    // other box would send it no focus-out event.
    void leaveBoxWith(const QString& text) {
        box->setFocus();
        box->setText(text);
        other->setFocus();
    }

    // Declared before the window, so it is built first and destroyed last. The two line edits
    // belong to the window and are deleted with it.
    Seams seams;
    QWidget window;
    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DateEditCheckOnFocusOut, AWrongDateIsResetWithAMessageAndTheFocusReturns) {
    installDateEditCheck(*box, DateBoxKind::DateTime);
    leaveBoxWith(QStringLiteral("2024年2月30日"));
    EXPECT_EQ(box->text(), minuteForm);
    // ASSERT, because the next lines index the first message.
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].text, QStringLiteral("您的日期输入有误，日期编辑框已回到当日。"));
    EXPECT_EQ(seams.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(seams.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(window.focusWidget(), box);
}

TEST_F(DateEditCheckOnFocusOut, ARightDateStaysAndSaysNothing) {
    installDateEditCheck(*box, DateBoxKind::Date);
    leaveBoxWith(QStringLiteral("2024年03月05日"));
    EXPECT_EQ(box->text(), QStringLiteral("2024年03月05日"));
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(window.focusWidget(), other);
}

}  // namespace
}  // namespace qarn::test
