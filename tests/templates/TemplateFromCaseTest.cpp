/*
 * Checks how a stored case becomes a template, first through the viewer window's button and then
 * by calling addCaseAsTemplate directly. The fixture's run is built before SetUp stores the
 * patient, and it records the messages that the tests compare. The stored result is read back
 * through SQL, so the tests cover the table itself and not only what a window shows.
 */
#include "cases/CaseViewFixtures.h"
#include "cases/CaseViewWindow.h"
#include "templates/TemplateFixture.h"
#include "templates/TemplateOpeners.h"

#include <gtest/gtest.h>
#include <QComboBox>

namespace qarn::test {
namespace {

const QString question =
    QStringLiteral("是否要将本病例内容添加为病例模板？\r\n所有通过病例添加的模板都会在病名的前方加新号*做提示。");

class TemplateFromCaseTest : public ::testing::Test {
protected:
    void SetUp() override { addPatient(samplePatient()); }
    TestProgram run;
};

TEST_F(TemplateFromCaseTest, TheViewersCaseBecomesATemplateMarkedWithAStarAndTheViewerCloses) {
    // The star goes in front of whatever the diagnosis holds, so an empty diagnosis still gives a
    // title: "*".
    const std::pair<const char*, const char*> cases[] = {{"腰肌劳损", "*腰肌劳损"}, {"", "*"}};
    for (const auto& [diagnosis, title] : cases) {
        SCOPED_TRACE(title);
        // Both passes share one database; a case or template left from the first pass would make
        // the title list and the joined row below come out with two entries.
        ASSERT_TRUE(runSql(program().database, QStringLiteral("DELETE FROM cases")));
        ASSERT_TRUE(runSql(program().database, QStringLiteral("DELETE FROM case_templates")));
        CaseRecord row = sampleVisit();
        row.texts[diagnosisText] = QString::fromUtf8(diagnosis);
        addCase(row);
        run.messages.clear();
        CaseViewWindow viewer(program(), samplePatient().medicalRecordId);
        viewer.show();
        find<QComboBox>(viewer, u"组合框_日期")->setCurrentIndex(1);
        click(viewer, u"按钮_添加为模板");

        // No answer is scripted, yet the template gets stored, so an unscripted question counts as
        // agreed to.
        EXPECT_EQ(run.messageTexts(),
                  QStringList({question, QStringLiteral("添加病例模板成功。\r\n模板标题/病名：") + title}));
        EXPECT_EQ(run.messages.value(0).title, QStringLiteral("提示"));
        EXPECT_EQ(run.messages.value(0).buttons, MessageButtons::YesNo);
        EXPECT_EQ(storedTitles(), QStringList{QString::fromUtf8(title)});
        QStringList texts(row.texts.begin(), row.texts.end());
        // Joining the columns in the order of row.texts catches swapped fields. It also shows that
        // the diagnosis keeps its text without the star.
        EXPECT_EQ(queryColumn(program().database,
                              QStringLiteral("SELECT chief_complaint || '|' || present_illness || '|' || "
                                             "physical_exam || '|' || past_history || '|' || diagnosis || '|' || "
                                             "treatment_principle || '|' || prescription_treatment || '|' || "
                                             "doctor_note || '|' || remarks FROM case_templates")),
                  QStringList{texts.join(u'|')});
        EXPECT_FALSE(viewer.isVisible());
    }
}

TEST_F(TemplateFromCaseTest, NoStoresNothingAndNoSingleCaseIsReportedAfterTheQuestion) {
    addCase(sampleVisit());
    // Only the first question gets No. The calls with 0 and 7 run on the default answer and so get
    // past the question to their own failure messages.
    run.answer({MessageAnswer::No});
    EXPECT_FALSE(addCaseAsTemplate(program(), 1));
    EXPECT_FALSE(addCaseAsTemplate(program(), 0));
    EXPECT_FALSE(addCaseAsTemplate(program(), 7));
    EXPECT_EQ(run.messageTexts(), QStringList({question, question, QStringLiteral("请选择病例日期。"), question,
                                               QStringLiteral("跳到记录指针失败。")}));
    EXPECT_TRUE(storedTitles().isEmpty());
}

}  // namespace
}  // namespace qarn::test
