#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qarn {

// One row of the patient list: display texts only; the case-record number is the patient's key.
struct PatientRow {
    QString name;
    QString gender;
    QString phone;
    QString medicalRecordId;
    QString firstDiagnosis;
};

// Rows for the patient list: the patients' rowids in list order, and the texts of those already
// read (one per rowid, or none at all when they are to be read as the rows are shown).
struct PatientListRows {
    std::vector<std::int64_t> rowids;
    std::vector<PatientRow> rows;
};

// Reads one listed patient's texts by rowid; nullopt when the patient is no longer there.
using PatientRowReader = std::function<std::optional<PatientRow>(std::int64_t rowid)>;

}  // namespace qarn
