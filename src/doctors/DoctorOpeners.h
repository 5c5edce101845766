#pragma once

namespace qarn {

struct ClinicRecords;

// Opens DoctorWindow modally; returns its result.
int openDoctorWindow(ClinicRecords& records);

// Run once shortly after start-up: insists on at least one doctor (may end the program).
void checkDoctorsAtStartup(ClinicRecords& records);

}  // namespace qarn
