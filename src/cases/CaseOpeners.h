#pragma once

#include <QString>

namespace qarn {

struct ClinicRecords;

// Opens the case viewer modally for the patient with that case-record number.
void openCaseViewWindow(ClinicRecords& records, const QString& medicalRecordId);

// Opens AddCaseWindow for the patient with that case-record number, after checking the
// registered age against the ID-card number (which may stop the opening).
void openAddCaseWindowFor(ClinicRecords& records, const QString& medicalRecordId);

// Opens the advanced case query modally, its list empty until the first query.
void openCaseQueryWindow(ClinicRecords& records);

// Opens the data overview modally; with no patient stored it only says so.
void openOverviewWindow(ClinicRecords& records);

}  // namespace qarn
