#include "app/ProgramValues.h"
#include "cases/AddCaseWindow.h"
#include "cases/CaseQueryWindow.h"
#include "cases/EditCaseWindow.h"
#include "datastore/SettingsKeys.h"
#include "doctors/DoctorOpeners.h"
#include "doctors/DoctorWindow.h"
#include "patients/NewCaseSave.h"
#include "phrases/PhrasePickerWindow.h"
#include "phrases/PhraseSettingsWindow.h"
#include "printing/DisposalFormWindow.h"
#include "printing/PrintOpeners.h"
#include "records/PhraseStore.h"
#include "records/TemplateStore.h"
#include "server/PgRecordStore.h"
#include "support/ReportRecorder.h"
#include "support/SamplePatient.h"
#include "support/Seams.h"
#include "support/ServerDatabase.h"
#include "templates/TemplatePickerWindow.h"
#include "templates/TemplateWindow.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>

namespace qarn {
namespace {

const QString unreachableText =
    QStringLiteral("与服务器的连接中断，没有读到最新数据。程序会自动重新连接，请稍后再试。");

// One window that lists phrases or templates: how it opens, its list and the column that names a
// row.
struct ListWindow {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
    const char16_t* list;
    int column;
};

const ListWindow phraseSettings{"快捷短语设置", [] { return std::make_unique<PhraseSettingsWindow>(program()); },
                                u"列表框_短语", 2};
const ListWindow bodyPartPicker{"快捷短语", [] { return std::make_unique<PhrasePickerWindow>(program(), 1); },
                                u"列表框_短语", 0};
const ListWindow addressPicker{"快捷短语（地址）",
                               [] { return std::make_unique<PhrasePickerWindow>(program(), addressPhraseCategory); },
                               u"列表框_短语", 0};
const ListWindow templateWindow{"病例模板管理", [] { return std::make_unique<TemplateWindow>(program()); },
                                u"列表框_模板信息", 1};
const ListWindow templatePicker{"选择病例模板", [] { return std::make_unique<TemplatePickerWindow>(program()); },
                                u"列表框_病例插入", 1};

QAbstractItemView& listOf(QWidget& window, const ListWindow& kind) {
    auto* list = window.findChild<QAbstractItemView*>(QString::fromUtf16(kind.list));
    EXPECT_TRUE(list) << kind.name;
    return *list;
}

QStringList shownRows(QWidget& window, const ListWindow& kind) {
    QAbstractItemView& list = listOf(window, kind);
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts.append(list.model()->index(row, kind.column).data().toString());
    return texts;
}

void click(QWidget& window, const char16_t* button) {
    auto* found = window.findChild<QPushButton*>(QString::fromUtf16(button));
    ASSERT_TRUE(found) << QString::fromUtf16(button).toStdString();
    QTest::mouseClick(found, Qt::LeftButton);
}

// This program on the tests' server, with phrases, templates and a patient with one case stored; the
// server can be cut off.
class UnreachableServerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready()) << server.error().toStdString();
        connectProgram();
        RecordStore& store = program().store();
        ASSERT_TRUE(store.createMissingTables());
        ASSERT_TRUE(store.addPhrase(1, 0, QStringLiteral("头痛")));
        ASSERT_TRUE(store.addPhrase(1, 0, QStringLiteral("头晕")));
        ASSERT_TRUE(store.addPhrase(addressPhraseCategory, -1, QStringLiteral("解放路1号")));
        for (const char* title : {"腰痛", "颈痛"}) ASSERT_TRUE(store.addTemplate({QString::fromUtf8(title), {}}));
        Patient patient = test::samplePatient();
        ASSERT_TRUE(store.addPatientWithFirstCase(patient, test::sampleVisit()).ok());
        number = patient.medicalRecordId;
        key = store.patientVisits(number)->front().key;
    }

    // A store of its own, so that it does not wait out the pause between attempts to reconnect.
    void connectProgram() { program().useStore(std::make_unique<PgRecordStore>(server.connect(), &program().events)); }

    void cutOff(bool cut) { ASSERT_TRUE(server.setCutOff(cut)) << server.error().toStdString(); }

    test::TestProgram run;
    test::ServerDatabase server;
    QString number;
    RecordKey key = 0;
};

// A window that read its list once is told when it cannot read it again: it says so once, keeps
// the rows it showed (or empties them when they were of another category or body part), opens
// nothing, and never reports an empty list or a missing template instead.
TEST_F(UnreachableServerWindowTest, ARereadThatFindsNoServerIsToldAndKeepsTheList) {
    const struct {
        const char* action;
        const ListWindow& window;
        std::function<void(QWidget&)> readAgain;
        QStringList shownAfter;
    } cases[] = {
        {"changed elsewhere",
         phraseSettings,
         [](QWidget&) { Q_EMIT program().events.phrasesChanged(); },
         {"头痛", "头晕"}},
        {"other category",
         phraseSettings,
         [](QWidget& window) { window.findChild<QComboBox*>(QStringLiteral("组合框_短语分类"))->setCurrentIndex(1); },
         {}},
        {"other body part",
         bodyPartPicker,
         [](QWidget& window) {
             auto* parts = window.findChild<QTreeWidget*>(QStringLiteral("树型框_部位"));
             parts->setCurrentItem(parts->topLevelItem(1));
         },
         {}},
        {"changed elsewhere",
         templateWindow,
         [](QWidget&) { Q_EMIT program().events.templatesChanged(); },
         {"腰痛", "颈痛"}},
        {"edit",
         templateWindow,
         [](QWidget& window) {
             static_cast<QTableView&>(listOf(window, templateWindow)).selectRow(0);
             click(window, u"按钮_编辑模板");
         },
         {"腰痛", "颈痛"}},
        {"load more", templatePicker, [](QWidget& window) { click(window, u"按钮_加载更多"); }, {"腰痛", "颈痛"}},
        {"search",
         templatePicker,
         [](QWidget& window) {
             window.findChild<QLineEdit*>(QStringLiteral("编辑框_搜索"))->setText(QStringLiteral("2"));
             click(window, u"按钮_搜索");
         },
         {"腰痛", "颈痛"}},
        {"choose",
         templatePicker,
         [](QWidget& window) { QTest::keyClick(&listOf(window, templatePicker), Qt::Key_Return); },
         {"腰痛", "颈痛"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window.name) + ", " + c.action);
        cutOff(false);
        connectProgram();
        const std::unique_ptr<QWidget> window = c.window.open();
        ASSERT_FALSE(shownRows(*window, c.window).isEmpty());
        run.messages.clear();
        run.modalWindowsOpened.clear();

        cutOff(true);
        c.readAgain(*window);
        EXPECT_EQ(run.messageTexts(), QStringList{unreachableText}) << run.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(shownRows(*window, c.window), c.shownAfter) << shownRows(*window, c.window).join(u'|').toStdString();
        EXPECT_TRUE(run.modalWindowsOpened.isEmpty());
        EXPECT_EQ(qobject_cast<QDialog*>(window.get())->result(), QDialog::Rejected);
    }
}

// Opened while the server cannot be reached: the list stays empty and the user is told once. Once
// the server answers again, the windows that follow the records fill their lists by themselves.
TEST_F(UnreachableServerWindowTest, OpeningWithoutTheServerIsToldOnce) {
    cutOff(true);
    std::map<const ListWindow*, std::unique_ptr<QWidget>> opened;
    for (const ListWindow* kind :
         {&phraseSettings, &bodyPartPicker, &addressPicker, &templateWindow, &templatePicker}) {
        SCOPED_TRACE(kind->name);
        run.messages.clear();
        opened[kind] = kind->open();
        EXPECT_EQ(run.messageTexts(), QStringList{unreachableText}) << run.messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(shownRows(*opened[kind], *kind).isEmpty());
    }
    cutOff(false);
    run.messages.clear();
    program().store().checkForOutsideChanges();
    QTest::qWait(50);
    EXPECT_EQ(shownRows(*opened[&phraseSettings], phraseSettings), (QStringList{"头痛", "头晕"}));
    EXPECT_EQ(shownRows(*opened[&templateWindow], templateWindow), (QStringList{"腰痛", "颈痛"}));
    EXPECT_TRUE(run.messages.isEmpty()) << run.messageTexts().join(u'|').toStdString();
}

// A case that cannot be read is told, and never offered empty: no empty form to edit (whose save
// would overwrite it), no report without its cases, no empty "last case", no "only case" claim, and
// the program goes on. Nor is the user told that no doctor was added.
TEST_F(UnreachableServerWindowTest, CaseReadsThatFindNoServerAreToldAndNothingIsOfferedEmpty) {
    const QString printDate = QStringLiteral("2024年3月6日");
    // A named clinic: printing asks nothing first.
    program().settings().write(settingkeys::clinicSection, settingkeys::clinicName, QStringLiteral("仁心诊所"));
    const struct {
        const char* action;
        // A window opened while the server answered, if the action needs one.
        std::function<std::unique_ptr<QWidget>()> open;
        std::function<void(QWidget*)> act;
    } cases[] = {
        {"编辑病例", nullptr, [&](QWidget*) { EXPECT_FALSE(openEditCaseWindow(program(), number, key)); }},
        {"打印全部病例", nullptr, [&](QWidget*) { printStoredCaseReport(program(), number, 0, printDate); }},
        {"打印一条病例", nullptr, [&](QWidget*) { printStoredCaseReport(program(), number, key, printDate); }},
        {"打印查询的病例", nullptr, [&](QWidget*) { printQueryCaseReport(program(), number, key, printDate); }},
        {"打印处置单", nullptr,
         [&](QWidget*) {
             DisposalFormWindow window(program(), number);
             EXPECT_EQ(window.findChild<QTableWidget*>()->rowCount(), 0);
         }},
        {"导入最后一条病例", [&] { return std::make_unique<AddCaseWindow>(program(), number); },
         [](QWidget* window) { static_cast<AddCaseWindow*>(window)->offerLastCase(); }},
        {"医师检查", nullptr, [](QWidget*) { checkDoctorsAtStartup(program()); }},
        // The checks before a save: unchecked, a save on a server that answers again could keep a
        // patient or an employee number twice.
        {"新建病例：查找已有患者", nullptr,
         [](QWidget*) {
             NewCaseInput input;
             input.patient = test::samplePatient();
             input.firstCase = test::sampleVisit();
             EXPECT_EQ(saveNewCase(program(), NewCaseCommand::Add, input).outcome, NewCaseOutcome::Failed);
         }},
        {"添加医师：查找工号",
         [] {
             auto window = std::make_unique<DoctorWindow>(program());
             window->findChild<QLineEdit*>(QStringLiteral("编辑框_姓名"))->setText(QStringLiteral("李医生"));
             window->findChild<QLineEdit*>(QStringLiteral("编辑框_手机号"))->setText(QStringLiteral("13900001111"));
             return window;
         },
         [](QWidget* window) { static_cast<DoctorWindow*>(window)->addDoctor(); }},
        {"删除病例",
         [] {
             auto window = std::make_unique<CaseQueryWindow>(program());
             click(*window, u"按钮_查询");
             window->findChild<QTableView*>(QStringLiteral("列表框_病例信息"))->selectRow(0);
             return window;
         },
         [](QWidget* window) { click(*window, u"按钮_删除选中病例"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        cutOff(false);
        connectProgram();
        const std::unique_ptr<QWidget> window = c.open ? c.open() : nullptr;
        run.messages.clear();
        run.modalWindowsOpened.clear();
        run.programEndCode.reset();

        cutOff(true);
        c.act(window.get());
        EXPECT_EQ(run.messageTexts(), QStringList{unreachableText}) << run.messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(run.modalWindowsOpened.isEmpty());
        EXPECT_FALSE(run.programEndCode);
    }
    EXPECT_TRUE(test::recordedReportCalls(program().runDirectory).isEmpty());
    cutOff(false);
    connectProgram();
    EXPECT_EQ(program().store().findCase(key)->texts, test::sampleVisit().texts);
}

}  // namespace
}  // namespace qarn
