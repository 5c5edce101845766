#include "records/Overview.h"

#include "datastore/Database.h"
#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"
#include "datastore/TableCursor.h"
#include "records/Patient.h"

namespace qarn {
namespace {

std::optional<std::int64_t> countOf(Database& database, const QString& sql) {
    CachedStatement count = database.cachedStatement(sql);
    if (!count) return std::nullopt;
    const bool read = count->step();
    const std::int64_t value = read ? count->int64Value(0) : 0;
    if (!read) return std::nullopt;
    return value;
}

// Counting the men reads only this index instead of every patient's row. Made once per database;
// when it cannot be made (a read-only file) the count reads the table.
void makeGenderIndex(Database& database, const QString& table, const QString& gender) {
    CachedStatement exists =
        database.cachedStatement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"));
    if (!exists || !exists->bind(1, QStringLiteral("patient_info_gender"))) return;
    const bool made = exists->step();
    if (made || database.inTransaction()) return;
    database.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS patient_info_gender ON %1 (%2)").arg(table, gender));
}

}  // namespace

std::optional<RecordCounts> countRecords(TableCursor& cursor, Database& database) {
    // The totals are the cursor's own counts (count(*) kept with its snapshot, free while nothing
    // changed); the gender column is named as the cursor finds it at its ordinal.
    if (!selectTable(cursor, database, PatientInfoTable)) return std::nullopt;
    const std::int64_t patients = cursor.count();
    const QStringList names = cursor.columnNames();
    if (names.size() < patientcolumn::gender || !selectTable(cursor, database, CasesTable)) return std::nullopt;
    const std::int64_t cases = cursor.count();
    const QString table = sqlIdentifier(tableNameOf(PatientInfoTable));
    const QString gender = sqlIdentifier(names.at(patientcolumn::gender - 1));
    makeGenderIndex(database, table, gender);
    const std::optional<std::int64_t> male =
        countOf(database, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 0").arg(table, gender));
    if (!male) return std::nullopt;
    return RecordCounts{patients, *male, cases};
}

QString overviewClinicBlock(const Settings& settings) {
    using namespace settingkeys;
    const auto line = [&settings](const QString& key, const QString& label) {
        const QString value = settings.read(clinicSection, key);
        return value.isEmpty() ? QString() : label + value + QStringLiteral("\r\n");
    };
    // The heading comes with the clinic name, and only with it.
    return line(clinicName, QStringLiteral("【诊所机构信息】\r\n诊所名称：")) +
           line(clinicShortName, QStringLiteral("诊所简称：")) + line(clinicPhone, QStringLiteral("联系电话：")) +
           line(legalRepresentative, QStringLiteral("法人姓名：")) +
           line(organisationCode, QStringLiteral("机构代码："));
}

QString overviewCountsBlock(const RecordCounts& counts) {
    return QStringLiteral(
               "【患者基本信息】\r\n患者人数：%1人。\r\n男性患者：%2人。\r\n女性患者：%3人。\r\n"
               "【病例数据信息】\r\n病例总条数：%4条。\r\n")
        .arg(counts.patients)
        .arg(counts.malePatients)
        .arg(counts.patients - counts.malePatients)
        .arg(counts.cases);
}

}  // namespace qarn
