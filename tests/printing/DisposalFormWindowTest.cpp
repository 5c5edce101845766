/*
 * Drives the disposal form window from opening to the 16 texts of PrintTreatmentReport. A callback
 * acts on the open window and collects values, which are checked once it has closed. The form
 * combines three sources: personal data from the patient record, sections from a row of the case
 * list, and the number, visit time and department from the boxes. The last tests cover the main
 * window's button and which windows store the department.
 */
#include "app/MainWindow.h"
#include "cases/CaseOpeners.h"
#include "patients/NewCaseWindow.h"
#include "patients/PatientListController.h"
#include "printing/PrintFixture.h"
#include "printing/PrintOpeners.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace qarn {
namespace {

using namespace settingkeys;

class DisposalFormWindowTest : public ::testing::Test {
protected:
    // The clinic name keeps the question about it away, and 内科 is the department the window is
    // expected to open with.
    void SetUp() override {
        test::setClinicName(QStringLiteral("仁心诊所"));
        test::writePrintSetting(department, QStringLiteral("内科"));
    }

    // Opens the window for the patient through its opener; `act` runs while it is open.
    int open(const QString& number, const std::function<void(QDialog&)>& act) {
        run.onModal = [act](QDialog& window) {
            act(window);
            return window.result();
        };
        return openDisposalFormWindow(program(), number);
    }

    static QTableWidget& caseList(QDialog& window) {
        return *window.findChild<QTableWidget*>(QStringLiteral("列表框_基础病例信息"));
    }
    static QLineEdit& box(QDialog& window, const char* name) {
        return *window.findChild<QLineEdit*>(QString::fromUtf8(name));
    }
    static QComboBox& departmentBox(QDialog& window) {
        return *window.findChild<QComboBox*>(QStringLiteral("组合框_科室"));
    }
    static void click(QDialog& window, const char* name) {
        window.findChild<QPushButton*>(QString::fromUtf8(name))->click();
    }
    // Reads the fifth column too, which has no heading text and holds the record number. Each cell
    // must have an item.
    static QStringList rowTexts(QTableWidget& list, int row) {
        QStringList texts;
        for (int column = 0; column < list.columnCount(); ++column) texts.append(list.item(row, column)->text());
        return texts;
    }
    // Reads the settings anew at each call, so it shows what a window has just written.
    static QString storedDepartment() { return program().settings().read(printSection, department); }

    test::TestProgram run;
};

// The visits get the record numbers 1 to 3 in the order they are stored, and number 2 belongs to
// the other patient. The list therefore shows 1 and 3.
TEST_F(DisposalFormWindowTest, ListsThePatientsCasesAndPrintsTheChosenOneAsTyped) {
    test::seedPatient(program().database, test::storedPatient());
    test::seedCase(program().database, test::firstVisit());
    CaseRecord otherPatients = test::firstVisit();
    otherPatients.medicalRecordId = QStringLiteral("someone else");
    test::seedCase(program().database, otherPatients);
    test::seedCase(program().database, test::secondVisit());

    QStringList headers, rows, opening;
    const int result = open(test::patientNumber, [&](QDialog& window) {
        QTableWidget& list = caseList(window);
        for (int column = 0; column < list.columnCount(); ++column)
            headers.append(list.horizontalHeaderItem(column) ? list.horizontalHeaderItem(column)->text() : QString());
        for (int row = 0; row < list.rowCount(); ++row) rows.append(rowTexts(list, row).join(u'|'));
        // Taken before anything is changed. The visit time box starts with the current time, 9时7分,
        // and not with the 9:00 of the first visit.
        opening = {window.windowTitle(), box(window, "编辑框_诊疗号").text(), departmentBox(window).currentText(),
                   box(window, "编辑框_就诊日期").text()};
        // Another row replaces the number; a number typed after that is printed as typed.
        list.selectRow(1);
        opening.append(box(window, "编辑框_诊疗号").text());
        box(window, "编辑框_诊疗号").setText(QStringLiteral("ZL777"));
        box(window, "编辑框_就诊日期").setText(QStringLiteral("2024年3月5日"));
        departmentBox(window).setCurrentText(QStringLiteral("儿科"));
        click(window, "按钮_确定打印处置单");
    });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(headers, (QStringList{QStringLiteral("诊断："), QStringLiteral("就诊日期："), QStringLiteral("主诉："),
                                    QStringLiteral("诊疗号："), QString()}));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("腰肌劳损|2024-03-05 09:00:00|腰痛三天|ZL001|1"),
                                 QStringLiteral("腰肌劳损|2024-04-01 14:30:00|复诊|ZL002|3")}));
    EXPECT_EQ(opening, (QStringList{QStringLiteral("打印处置单"), QStringLiteral("ZL001"), QStringLiteral("内科"),
                                    QStringLiteral("2024年3月5日9时7分"), QStringLiteral("ZL002")}));
    // The sections come from the second row, as 复诊 shows, while visit time, number and department
    // are the typed ones. The present illness of that visit is empty and keeps its place as an
    // empty text.
    EXPECT_EQ(test::onlyCall("PrintTreatmentReport"),
              (QStringList{QStringLiteral("仁心诊所患者处置单"), QStringLiteral("2024年3月5日"), QStringLiteral("ZL777"),
                           QStringLiteral("张三"), QStringLiteral("女"), QStringLiteral("45"),
                           QStringLiteral("13800138000"), QStringLiteral("儿科"), QStringLiteral("北京市东城区"),
                           QStringLiteral("复诊"), QString(), QStringLiteral("压痛明显"), QStringLiteral("腰肌劳损"),
                           QStringLiteral("推拿二十分钟"), QString(), QString()}));
    EXPECT_EQ(program().currentMedicalRecordId, test::patientNumber);
    // The department chosen here is not kept.
    EXPECT_EQ(storedDepartment(), QStringLiteral("内科"));
    // Unlike a stored case report, the form asks for no confirmation.
    EXPECT_TRUE(run.messages.isEmpty());
}

TEST_F(DisposalFormWindowTest, APatientWithoutCasesPrintsThePatientAlone) {
    test::seedPatient(program().database, test::storedPatient());
    // Neither -1 nor the text below can come from an empty list, so they reveal a callback that
    // never ran.
    int rowCount = -1;
    QString number = QStringLiteral("unchanged");
    open(test::patientNumber, [&](QDialog& window) {
        rowCount = caseList(window).rowCount();
        number = box(window, "编辑框_诊疗号").text();
        click(window, "按钮_确定打印处置单");
    });
    EXPECT_EQ(rowCount, 0);
    EXPECT_EQ(number, QString());
    // The number and the sections are empty, yet all 16 texts are passed, so the patient's data
    // keep their positions.
    EXPECT_EQ(test::onlyCall("PrintTreatmentReport"),
              (QStringList{QStringLiteral("仁心诊所患者处置单"), QStringLiteral("2024年3月5日9时7分"), QString(),
                           QStringLiteral("张三"), QStringLiteral("女"), QStringLiteral("45"),
                           QStringLiteral("13800138000"), QStringLiteral("内科"), QStringLiteral("北京市东城区"),
                           QString(), QString(), QString(), QString(), QString(), QString(), QString()}));
}

// Without a selection the number comes from the first row too, so the typed one is not printed;
// with a selected row it is.
TEST_F(DisposalFormWindowTest, WithNoRowSelectedTheFirstIsPrinted) {
    test::storePatientWithTwoVisits();
    open(test::patientNumber, [&](QDialog& window) {
        caseList(window).selectRow(1);
        // In Qt, clearing the selection leaves the second row as the current one, so this tells
        // the selection from the current row.
        caseList(window).clearSelection();
        box(window, "编辑框_诊疗号").setText(QStringLiteral("typed"));
        click(window, "按钮_确定打印处置单");
    });
    const QStringList texts = test::onlyCall("PrintTreatmentReport");
    ASSERT_EQ(texts.size(), 16);
    EXPECT_EQ(texts[2], QStringLiteral("ZL001"));
    EXPECT_EQ(texts[9], QStringLiteral("腰痛三天"));
}

// The check runs when the box loses focus: the current time takes the place of the text and a
// message says so.
TEST_F(DisposalFormWindowTest, AVisitTimeThatIsNoDateIsReplacedOnLeavingTheBox) {
    test::storePatientWithTwoVisits();
    QString replaced;
    open(test::patientNumber, [&](QDialog& window) {
        box(window, "编辑框_就诊日期").setText(QStringLiteral("明天上午"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        // sendEvent delivers the event at once, so the box can be read on the next line, and the
        // test does not depend on the window having focus.
        QCoreApplication::sendEvent(&box(window, "编辑框_就诊日期"), &leave);
        replaced = box(window, "编辑框_就诊日期").text();
        click(window, "按钮_取消");
    });
    EXPECT_EQ(replaced, QStringLiteral("2024年3月5日9时7分"));
    EXPECT_EQ(run.messageTexts(), QStringList{QStringLiteral("您的日期输入有误，日期编辑框已回到当日。")});
    EXPECT_TRUE(test::reportCalls().isEmpty());
}

// The button asks for the clinic name first and only then looks for a selected row. Answering No
// carries on but stores no name, so the question returns on the second click.
TEST_F(DisposalFormWindowTest, MainWindowsButtonAsksForTheClinicNameThenWantsARow) {
    test::storePatientWithTwoVisits();
    test::setClinicName({});
    MainWindow window{program()};
    window.patientList().loadPatientPage(true);
    QAbstractButton* button = window.controls().printDisposal;

    run.answer({MessageAnswer::No});
    button->click();
    EXPECT_EQ(run.messageTexts(),
              (QStringList{QStringLiteral("您为添加诊所名称，建议添加诊所信息后在使用打印功能，此时将会在病例/处置单上显示"
                                          "您的诊所名称。\r\n是否现在添加诊所信息？"),
                           QStringLiteral("请在列表中选择您要打印处置单的患者。")}));
    EXPECT_EQ(run.messages.last().title, QStringLiteral("提示"));
    EXPECT_TRUE(run.modalWindowsOpened.isEmpty());

    run.messages.clear();
    run.answer({MessageAnswer::No});
    window.controls().patientList->selectRow(0);
    button->click();
    EXPECT_EQ(run.messages.size(), 1);
    EXPECT_EQ(run.modalWindowsOpened, QStringList{QStringLiteral("DisposalFormWindow")});
    EXPECT_EQ(program().currentMedicalRecordId, test::patientNumber);
}

// All three windows open with the stored department, but only a print from NewCaseWindow changes
// it. The setting goes from 伤科 to 内科 there; the other two print 儿科 and 妇科, and it stays 内科.
TEST_F(DisposalFormWindowTest, OnlyNewCaseWindowsPrintKeepsTheDepartment) {
    test::seedDoctor(program().database, QStringLiteral("王医师"));
    test::storePatientWithTwoVisits();
    // Replaces the 内科 from SetUp, so that finding 内科 later proves NewCaseWindow stored it.
    test::writePrintSetting(department, QStringLiteral("伤科"));

    // NewCaseWindow: kept.
    {
        NewCaseWindow window(program());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isPrepared(); }, 5000));
        EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("组合框_科室"))->currentText(), QStringLiteral("伤科"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_姓名"))->setText(QStringLiteral("李四"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_手机号"))->setText(QStringLiteral("13900000000"));
        window.findChild<QTextEdit*>(QStringLiteral("编辑框_主诉"))->setPlainText(QStringLiteral("颈痛"));
        window.findChild<QComboBox*>(QStringLiteral("组合框_科室"))->setCurrentText(QStringLiteral("内科"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_保存并打印处置单"))->click();
    }
    EXPECT_EQ(storedDepartment(), QStringLiteral("内科"));
    // value() gives an empty text for an index out of range, so a call with too few texts fails
    // the comparisons below instead of breaking off the test.
    QStringList texts = test::lastCall("PrintTreatmentReport");
    EXPECT_EQ(texts.value(3), QStringLiteral("李四"));
    EXPECT_EQ(texts.value(7), QStringLiteral("内科"));
    EXPECT_EQ(texts.value(9), QStringLiteral("颈痛"));

    // DisposalFormWindow: opens with it and leaves it.
    QString opened;
    open(test::patientNumber, [&](QDialog& window) {
        opened = departmentBox(window).currentText();
        departmentBox(window).setCurrentText(QStringLiteral("儿科"));
        click(window, "按钮_确定打印处置单");
    });
    EXPECT_EQ(opened, QStringLiteral("内科"));
    EXPECT_EQ(storedDepartment(), QStringLiteral("内科"));
    EXPECT_EQ(test::lastCall("PrintTreatmentReport").value(7), QStringLiteral("儿科"));

    // AddCaseWindow: opens with it and leaves it; the patient comes from the records.
    run.onModal = [&](QDialog& window) {
        opened = window.findChild<QComboBox*>(QStringLiteral("组合框_科室"))->currentText();
        window.findChild<QComboBox*>(QStringLiteral("组合框_科室"))->setCurrentText(QStringLiteral("妇科"));
        window.findChild<QLineEdit*>(QStringLiteral("编辑框_诊疗号"))->setText(QStringLiteral("ZL003"));
        window.findChild<QPushButton*>(QStringLiteral("按钮_保存并打印处置单"))->click();
        return window.result();
    };
    openAddCaseWindowFor(program(), test::patientNumber);
    EXPECT_EQ(opened, QStringLiteral("内科"));
    EXPECT_EQ(storedDepartment(), QStringLiteral("内科"));
    texts = test::lastCall("PrintTreatmentReport");
    EXPECT_EQ(texts.value(2), QStringLiteral("ZL003"));
    EXPECT_EQ(texts.value(3), QStringLiteral("张三"));
    EXPECT_EQ(texts.value(5), QStringLiteral("45"));
    EXPECT_EQ(texts.value(7), QStringLiteral("妇科"));
    // One call for each of the three windows; none printed twice.
    EXPECT_EQ(test::reportCalls().size(), 3);
}

}  // namespace
}  // namespace qarn
