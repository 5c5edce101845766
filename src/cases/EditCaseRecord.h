#pragma once

#include "cases/CaseTextComposer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qarn {

// The visit time typed in a case window (date box, hour and minute lists) in its stored form,
// 2024-03-05 09:07:00. A date that cannot be read counts as 100年1月1日, as date texts do.
QString composeStoredVisitTime(const QString& dateText, const QString& hour, const QString& minute);

// A stored visit time read back; empty when the text is not in the stored form.
std::optional<QDateTime> readStoredVisitTime(const QString& stored);

// The names of the doctors in record order.
QStringList doctorNames();

// Writes every case column the edit window shows onto the case at a record number of cases,
// with the patient's case-record number. True when the row was updated.
bool storeEditedCase(int recordNo, const QString& medicalRecordId, const CaseTextFields& fields);

}  // namespace qarn
