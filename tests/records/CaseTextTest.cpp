/*
 * Compares complete texts of the case view with the expected lines, so wording, order, blank lines
 * and line ends all count. A text is the patient heading followed directly by a case block, with
 * nothing put between them; each part therefore has to bring its own line breaks. The tests use a
 * filled-in visit, default-constructed records and the range of marital status codes.
 */
#include "records/CaseText.h"
#include "support/SamplePatient.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace qarn {
namespace {

// The break goes between parts only, so a text ending in one needs an empty string as its last
// part. Two empty strings after 李医生 stand for its line end and one blank line.
QString lines(const QStringList& parts) {
    return parts.join(QStringLiteral("\r\n"));
}

TEST(CaseViewText, OneVisitWholeText) {
    // The age in the heading, 45, is the patient's; the 44 further down was recorded with the
    // case, so the two may differ.
    const QString expected = lines({"仁心诊所患者病例信息",
                                    "患者个人信息：",
                                    "姓名：张三",
                                    "性别：女",
                                    "年龄：45",
                                    "名族：汉族",
                                    "婚姻状况：已婚",
                                    "手机号：13800001111",
                                    "身份证号：110101197901010011",
                                    "家庭住址：北京市东城区",
                                    "职业：教师",
                                    "",
                                    "患者病例信息",
                                    "诊疗号：T001",
                                    "就诊日期：2024年3月5日9时7分",
                                    "病例登记年龄：44",
                                    "主诉：",
                                    "腰痛三天",
                                    "现病史：",
                                    "弯腰搬物后起病",
                                    "体格检查：",
                                    "腰肌紧张",
                                    "既往史：",
                                    "无",
                                    "诊断：",
                                    "腰肌劳损",
                                    "治疗原则：",
                                    "舒筋活络",
                                    "处方/处置：",
                                    "推拿",
                                    "医生批注：",
                                    "注意休息",
                                    "备注：",
                                    "复诊",
                                    "诊疗医师：",
                                    "李医生",
                                    "",
                                    ""});
    // The heading ends with the line 患者病例信息 and its break, and the block begins at 诊疗号. The flag
    // true labels the age 年龄; with false, as in the tests below, the label is 患者当前年龄.
    EXPECT_EQ(composePatientHeading(QStringLiteral("仁心诊所"), test::samplePatient(), true) +
                  composeCaseBlock(test::sampleVisit()),
              expected);
}

TEST(CaseViewText, EmptyFieldsKeepEveryHeading) {
    // An empty clinic name leaves the title without a prefix. Default numbers still print: gender
    // 0 as 男, marital status 0 as 未婚 and both ages as 0. Each long text keeps its heading with a
    // blank line below it.
    const QString expected =
        lines({"患者病例信息", "患者个人信息：", "姓名：", "性别：男", "患者当前年龄：0", "名族：", "婚姻状况：未婚",
               "手机号：", "身份证号：", "家庭住址：", "职业：", "", "患者病例信息",
               // An unreadable visit time is shown as the earliest date the program knows.
               "诊疗号：", "就诊日期：100年1月1日", "病例登记年龄：0", "主诉：", "", "现病史：", "", "体格检查：", "",
               "既往史：", "", "诊断：", "", "治疗原则：", "", "处方/处置：", "", "医生批注：", "", "备注：", "",
               "诊疗医师：", "", "", ""});
    EXPECT_EQ(composePatientHeading(QString(), Patient{}, false) + composeCaseBlock(CaseRecord{}), expected);
}

TEST(CaseViewText, EachMaritalStatus) {
    // Codes 0 to 3 have words of their own. 4 is 其他, and so are values outside the list, tried
    // here above it with 7 and below it with -1.
    const std::pair<int, const char*> table[] = {{0, "未婚"}, {1, "已婚"}, {2, "离异"}, {3, "丧偶"},
                                                 {4, "其他"}, {7, "其他"}, {-1, "其他"}};
    for (const auto& [status, text] : table) {
        Patient patient = test::samplePatient();
        patient.maritalStatus = status;
        // The sample patient is female, so this also covers 男 for a patient whose other fields are
        // filled in.
        patient.gender = 0;
        // The heading stands alone here; the empty last part is the line break after which a case
        // block would begin.
        const QString expected =
            lines({"诊所患者病例信息", "患者个人信息：", "姓名：张三", "性别：男", "患者当前年龄：45", "名族：汉族",
                   QStringLiteral("婚姻状况：") + text, "手机号：13800001111", "身份证号：110101197901010011",
                   "家庭住址：北京市东城区", "职业：教师", "", "患者病例信息", ""});
        EXPECT_EQ(composePatientHeading(QStringLiteral("诊所"), patient, false), expected) << status;
    }
}

}  // namespace
}  // namespace qarn
