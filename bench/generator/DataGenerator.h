#pragma once

#include <QString>
#include <cstdint>

namespace qarn::bench {

struct GeneratorOptions {
    std::int64_t patients = 2000;
    std::int64_t cases = 10000;
    std::uint64_t seed = 20240305;
    QString databaseFile;  // written as <file>.partial and renamed when complete
};

// Writes a database with the program's schema, the given numbers of patients and cases, and a
// few doctors. Patients are stored in the order they were created over twenty years, cases in
// the order of their visits. Returns the empty text on success, else what went wrong.
QString generateDatabase(const GeneratorOptions& options);

// Record numbers (1-based, in patient_info) of the patients given exactly fifty cases, so that
// the benchmarks can find one without scanning: the patient in the middle of the table.
std::int64_t fiftyCasePatientNumber(std::int64_t patients);

}  // namespace qarn::bench
