#pragma once

#include "patients/PatientFields.h"

#include <QString>
#include <array>

namespace qarn {

// The case columns the case viewer's text shows; texts are chief_complaint … remarks in column order.
struct CaseTextFields {
    QString treatmentId;
    std::array<QString, 9> texts;
    QString doctor;
    QString visitDate;  // as stored: 2024-03-05 09:07:00
    int age = 0;
};

// The patient part that heads the viewer's text; a single visit says "年龄：", all visits "患者当前年龄：".
QString composePatientPart(const QString& clinicShortName, const PatientFields& patient, bool singleVisit);

// One case block; every heading is written even when its field is empty.
QString composeCaseBlock(const CaseTextFields& visit);

}  // namespace qarn
