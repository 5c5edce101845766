#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace qarn {

// Column ordinals of `cases`.
namespace casecolumn {
constexpr int treatmentId = 1;
constexpr int firstText = 2;  // chief_complaint; the nine case texts follow in the order of caseTextFields
constexpr int doctor = 11;
constexpr int visitDate = 12;
constexpr int medicalRecordId = 13;
constexpr int age = 14;
}  // namespace casecolumn

// One of the nine case texts: the name of its box in every case window, its caption in the entry
// forms, its heading in the viewer's text and the edit window, and its quick-phrase category
// (0: none).
struct CaseTextField {
    const char16_t* objectName;
    const char16_t* caption;  // without the colon
    const char16_t* heading;  // without the colon
    int phraseCategory;
};

// The nine case texts in column order; windows, printing and templates all go by this list.
inline constexpr std::array<CaseTextField, 9> caseTextFields = {{
    {u"编辑框_主诉", u"主诉", u"主诉", 1},
    {u"编辑框_现病史", u"现病史", u"现病史", 2},
    {u"编辑框_体格检查", u"体格检查", u"体格检查", 3},
    {u"编辑框_既往史", u"既往史", u"既往史", 4},
    {u"编辑框_诊断", u"诊断", u"诊断", 5},
    {u"编辑框_治疗原则", u"治疗原则", u"治疗原则", 6},
    {u"编辑框_处方", u"处方", u"处方/处置", 7},
    {u"编辑框_医生批注", u"医生批注", u"医生批注", 0},
    {u"编辑框_备注", u"备注", u"备注", 8},
}};

using CaseTexts = std::array<QString, caseTextFields.size()>;

// Index of the chief complaint and the diagnosis in CaseTexts.
inline constexpr std::size_t chiefComplaintText = 0;
inline constexpr std::size_t diagnosisText = 4;

// A row of `cases`.
struct CaseRecord {
    QString treatmentId;
    CaseTexts texts;
    QString doctor;
    QString visitDate;  // stored form, 2024-03-05 09:07:00
    QString medicalRecordId;
    int age = 0;
};

// True when none of the nine case texts holds anything.
bool allCaseTextsEmpty(const CaseTexts& texts);

}  // namespace qarn
