/*
 * Produces the texts and figures of the overview: the clinic's details from the settings, and the
 * patient and case totals from the database. countRecords gathers the numbers that
 * overviewCountsBlock prints, and genderIndexStatement supplies the index that fits its count of
 * male patients. Table and column names go into the SQL as quoted identifiers, because names
 * cannot be bound as parameters.
 */
#include "records/Overview.h"

#include "datastore/Database.h"
#include "datastore/KnownSchema.h"
#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"
#include "datastore/TableCursor.h"
#include "records/Patient.h"

namespace qarn {
namespace {

// No value means that the statement could not be prepared or gave no row, which keeps a failed
// read apart from a true count of 0.
std::optional<std::int64_t> countOf(Database& database, const QString& sql) {
    CachedStatement count = database.cachedStatement(sql);
    if (!count) return std::nullopt;
    const bool read = count->step();
    const std::int64_t value = read ? count->int64Value(0) : 0;
    if (!read) return std::nullopt;
    return value;
}

}  // namespace

std::optional<RecordCounts> countRecords(TableCursor& cursor, Database& database) {
    // The totals are the cursor's own counts (count(*) kept with its snapshot, free while nothing
    // changed); the gender column is named as the cursor finds it at its ordinal.
    if (!selectTable(cursor, database, PatientInfoTable)) return std::nullopt;
    // The patient count and column names must be taken now, since the same cursor moves on to
    // `cases` below.
    const std::int64_t patients = cursor.count();
    const QStringList names = cursor.columnNames();
    // Ordinals start at 1 and the list at 0, hence the size check here and the "- 1" where the
    // name is fetched.
    if (names.size() < patientcolumn::gender || !selectTable(cursor, database, CasesTable)) return std::nullopt;
    const std::int64_t cases = cursor.count();
    const QString table = sqlIdentifier(tableNameOf(PatientInfoTable));
    const QString gender = sqlIdentifier(names.at(patientcolumn::gender - 1));
    // Gender 0 is male. The two-argument arg() replaces both markers in one pass, so a percent
    // sign inside a name is not taken for a marker.
    const std::optional<std::int64_t> male =
        countOf(database, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 0").arg(table, gender));
    if (!male) return std::nullopt;
    return RecordCounts{patients, *male, cases};
}

// Returns only the statement text and runs nothing; it is empty when the table or its gender
// column is not found. The cursor stays on the patient table.
QString genderIndexStatement(TableCursor& cursor, Database& database) {
    if (!selectTable(cursor, database, PatientInfoTable)) return {};
    const QStringList names = cursor.columnNames();
    if (names.size() < patientcolumn::gender) return {};
    // The column is named by the same ordinal as in countRecords, so the index serves that query
    // even if the column's name differs. IF NOT EXISTS lets the statement be repeated.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(patientGenderIndex, sqlIdentifier(tableNameOf(PatientInfoTable)),
             sqlIdentifier(names.at(patientcolumn::gender - 1)));
}

QString overviewClinicBlock(const Settings& settings) {
    using namespace settingkeys;
    // An empty setting drops its whole line, label included, so the block is empty when none of
    // the five is set.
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
    // Women are the remainder: 10 patients with 4 men print 6, and a gender other than 0, or none,
    // falls in that figure. Chained arg() calls fill the lowest marker left, so their order must
    // follow %1 to %4.
    return QStringLiteral(
               "【患者基本信息】\r\n患者人数：%1人。\r\n男性患者：%2人。\r\n女性患者：%3人。\r\n"
               "【病例数据信息】\r\n病例总条数：%4条。\r\n")
        .arg(counts.patients)
        .arg(counts.malePatients)
        .arg(counts.patients - counts.malePatients)
        .arg(counts.cases);
}

}  // namespace qarn
