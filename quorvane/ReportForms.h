#pragma once

#include <QString>

namespace quorvane {

// The two printed forms, as the program hands their texts over (already decoded from UTF-8).

struct CaseReportForm {
    QString title;
    QString name;
    QString gender;
    QString phone;
    QString age;
    QString idCardNumber;
    QString ethnicGroup;
    QString homeAddress;
    QString occupation;
    QString maritalStatus;
    QString caseText;       // lines separated by "\r\n"; a line 【…】 is a section heading
    QString printDate;      // empty: no date printed
    QString doctorSignature;  // a single blank: a line to sign on
};

struct DisposalForm {
    QString title;
    QString visitTime;
    QString treatmentNumber;
    QString name;
    QString gender;
    QString age;
    QString phone;
    QString department;
    QString homeAddress;
    QString chiefComplaint;
    QString presentIllness;
    QString physicalExamination;
    QString diagnosis;
    QString prescription;
};

}  // namespace quorvane
