#include "RecordsFixture.h"
#include "records/PatientQueries.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

using PatientPinyinSearch = test::RecordsTest;

// Polyphonic 娜 (na, nuo) soon reaches the limit of ways to read a name, so the 长 near the end
// is read zhang only.
const QString fortyCharacters = QStringLiteral("欧阳") + QString(36, QChar(u'娜')) + QStringLiteral("长乐");

const QStringList names = {
    QStringLiteral("张三"),
    QStringLiteral("李三娃"),
    QStringLiteral("张三丰"),
    QStringLiteral("吕布"),
    QStringLiteral("单田芳"),
    QStringLiteral("曾国藩"),
    QStringLiteral("解晓东"),
    QStringLiteral("仇英"),
    QStringLiteral("朴槿惠"),
    QStringLiteral("区志坚"),
    QStringLiteral("查良镛"),
    QStringLiteral("覃小红"),
    QStringLiteral("盖聂"),
    QStringLiteral("翟志刚"),
    QStringLiteral("乐嘉"),
    QStringLiteral("缪斯"),
    QStringLiteral("尉迟恭"),
    QStringLiteral("万俟卨"),
    QStringLiteral("长孙无忌"),
    QStringLiteral("王行"),
    QStringLiteral("Tom Smith"),
    QString(),
    fortyCharacters,
    QStringLiteral("张兙三"),
};

struct Case {
    const char* typed;
    QStringList found;  // in record order
};

const std::vector<Case> cases = {
    {"zs", {QStringLiteral("张三"), QStringLiteral("张三丰"), QStringLiteral("长孙无忌")}},
    {"ZS", {QStringLiteral("张三"), QStringLiteral("张三丰"), QStringLiteral("长孙无忌")}},
    {"zsf", {QStringLiteral("张三丰")}},
    {"zhangsan", {QStringLiteral("张三"), QStringLiteral("张三丰")}},
    {"zhangs", {QStringLiteral("张三"), QStringLiteral("张三丰"), QStringLiteral("长孙无忌")}},
    {"zhsan", {QStringLiteral("张三"), QStringLiteral("张三丰")}},
    {"zsan", {QStringLiteral("张三"), QStringLiteral("张三丰")}},
    {"san", {QStringLiteral("张三"), QStringLiteral("李三娃"), QStringLiteral("张三丰"), QStringLiteral("张兙三")}},
    {"lvbu", {QStringLiteral("吕布")}},
    {"lb", {QStringLiteral("吕布")}},
    {"lubu", {QStringLiteral("吕布")}},
    // Surnames read their own way, and only that way.
    {"stf", {QStringLiteral("单田芳")}},
    {"dtf", {}},
    {"zgf", {QStringLiteral("曾国藩")}},
    {"cgf", {}},
    {"xxd", {QStringLiteral("解晓东")}},
    {"qiuy", {QStringLiteral("仇英")}},
    {"piaojh", {QStringLiteral("朴槿惠")}},
    {"ozj", {QStringLiteral("区志坚")}},
    {"zly", {QStringLiteral("查良镛")}},
    {"qxh", {QStringLiteral("覃小红")}},
    {"gnie", {QStringLiteral("盖聂")}},
    {"zzg", {QStringLiteral("翟志刚")}},
    {"yuej", {QStringLiteral("乐嘉")}},
    {"miaos", {QStringLiteral("缪斯")}},
    {"yuchigong", {QStringLiteral("尉迟恭")}},
    {"mqx", {QStringLiteral("万俟卨")}},
    {"zswj", {QStringLiteral("长孙无忌")}},
    // A given name matches under each of its readings.
    {"wx", {QStringLiteral("王行")}},
    {"wanghang", {QStringLiteral("王行")}},
    // Latin letters are matched as they are, in any case, and a name found both ways is listed once.
    {"Tom", {QStringLiteral("Tom Smith")}},
    {"msmi", {QStringLiteral("Tom Smith")}},
    {"ts", {}},
    {"ouyangnanuo", {fortyCharacters}},
    {"nazhangle", {fortyCharacters}},
    {"nachangle", {}},
    // A character without a reading breaks a match, and is found as itself.
    {"兙", {QStringLiteral("张兙三")}},
    // Anything but Latin letters is searched as before.
    {"张三", {QStringLiteral("张三"), QStringLiteral("张三丰")}},
    {"z s", {}},
    {"zs1", {}},
    {"00009", {QStringLiteral("朴槿惠")}},
};

QStringList foundNames(ClinicRecords& records, const QString& typed) {
    const std::optional<PatientListRows> rows = searchPatients(
        records.cursor, records.database, records.patientSearchIndex, typed, PatientSearchMode::NameOrPhone);
    if (!rows) return {QStringLiteral("(cannot search)")};
    QStringList found;
    for (std::int64_t rowid : rows->rowids)
        found += test::queryColumn(records.database, QStringLiteral("SELECT name FROM patient_info WHERE rowid = ?"),
                                   {rowid});
    return found;
}

// Each query is answered by the index, and again inside a transaction, where the names are read
// one by one instead.
TEST_F(PatientPinyinSearch, FindsNamesByTheirPinyin) {
    for (int i = 0; i < names.size(); ++i) {
        Patient patient;
        patient.name = names.at(i);
        patient.phone = QStringLiteral("1390000%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        patient.medicalRecordId = QStringLiteral("P%1").arg(i + 1);
        ASSERT_TRUE(test::seedPatient(records.database, patient));
    }
    for (bool inTransaction : {false, true}) {
        if (inTransaction) {
            ASSERT_TRUE(records.database.begin());
        }
        for (const Case& c : cases) {
            EXPECT_EQ(foundNames(records, QString::fromUtf8(c.typed)), c.found)
                << c.typed << (inTransaction ? " in a transaction" : "");
        }
        if (inTransaction) {
            ASSERT_TRUE(records.database.rollback());
        }
    }
}

}  // namespace
}  // namespace qarn
