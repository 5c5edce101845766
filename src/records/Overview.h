#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qarn {

class Database;
class Settings;
class TableCursor;

// The size of the stored data: patients, the male ones among them (gender 0; every other value
// counts as female) and cases.
struct RecordCounts {
    std::int64_t patients = 0;
    std::int64_t malePatients = 0;
    std::int64_t cases = 0;
};

// Counted by the database; nullopt when a table cannot be read. Leaves the shared cursor on `cases`.
std::optional<RecordCounts> countRecords(TableCursor& cursor, Database& database);

// The index that lets the count of the men read only the gender column, for IdleIndexBuild; empty
// when patient_info cannot be read. Leaves the shared cursor on `patient_info`.
QString genderIndexStatement(TableCursor& cursor, Database& database);

// 【诊所机构信息】 and one line for each clinic setting that is not empty; empty when none is set.
QString overviewClinicBlock(const Settings& settings);

// 【患者基本信息】 with the patients, men and women, then 【病例数据信息】 with the cases.
QString overviewCountsBlock(const RecordCounts& counts);

}  // namespace qarn
