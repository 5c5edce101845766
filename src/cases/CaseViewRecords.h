#pragma once

#include "cases/CaseTextComposer.h"

#include <QList>
#include <QString>
#include <optional>

namespace qarn {

// One visit of a patient: its record number in cases and its stored visit time.
struct PatientVisit {
    int recordNo = 0;
    QString visitDate;
};

// The patient's cases in record order, found through the medical_record_id index in one query.
// Leaves the shared cursor freshly opened on cases.
QList<PatientVisit> patientVisits(const QString& medicalRecordId);

// The first patient with this case-record number; empty when there is none.
std::optional<PatientTextFields> findPatientText(const QString& medicalRecordId);

// The case at a record number of cases; empty when the record cannot be reached.
std::optional<CaseTextFields> readCaseTextAt(int recordNo);

// Every case of the patient in record order.
QList<CaseTextFields> readPatientCases(const QString& medicalRecordId);

}  // namespace qarn
