#pragma once

#include <QString>
#include <array>

namespace qarn {

// The patient columns the case viewer's text shows.
struct PatientTextFields {
    QString name;
    int gender = 0;
    int age = 0;
    QString nation;
    int maritalStatus = 0;
    QString phone;
    QString idCardNo;
    QString address;
    QString occupation;
};

// The case columns the case viewer's text shows; texts are chief_complaint … remarks in column order.
struct CaseTextFields {
    QString treatmentId;
    std::array<QString, 9> texts;
    QString doctor;
    QString visitDate;  // as stored: 2024-03-05 09:07:00
    int age = 0;
};

// The patient part that heads the viewer's text; a single visit says "年龄：", all visits "患者当前年龄：".
QString composePatientPart(const QString& clinicShortName, const PatientTextFields& patient, bool singleVisit);

// One case block; every heading is written even when its field is empty.
QString composeCaseBlock(const CaseTextFields& visit);

}  // namespace qarn
