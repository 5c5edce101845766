/*
 * Turns patients, cases and print switches into the fixed text arrays of the two printed forms.
 * For a case report, the switches are read into a PrintContent first; a compose function then
 * fills the title, the patient fields, the case text and the print date and signature from it. The
 * disposal form takes no switches, so its compose functions copy their values straight into place.
 * Fields that are not set stay empty strings, which is how a missing patient or case is printed.
 */
#include "records/ReportFields.h"

#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"
#include "text/DateTexts.h"
#include "text/PersonTexts.h"

namespace qarn {
namespace {

const QString lineEnd = QStringLiteral("\r\n");

// The switch key of each case text, in the order of caseTextFields.
const std::array<QString, caseTextFields.size()>& caseTextKeys() {
    using namespace settingkeys;
    // Position i here must be the switch of caseTextFields[i], since readPrintContent pairs the
    // two by index alone. The array type fixes the size but not the order: swapping two keys would
    // switch the wrong sections on and off.
    static const std::array<QString, caseTextFields.size()> keys = {chiefComplaint, presentIllness, physicalExam,
                                                                    pastHistory,    diagnosis,      treatmentPrinciple,
                                                                    prescription,   doctorNote,     remarks};
    return keys;
}

// Positions in CaseTexts that the forms treat apart.
constexpr std::size_t presentIllnessText = 1;
constexpr std::size_t physicalExamText = 2;
// Indexes into CaseRecord::texts as well as into the switches, so they have to move together with
// the order of caseTextFields.
constexpr std::size_t prescriptionText = 6;
constexpr std::size_t remarksText = 8;

namespace field {
// Array positions count from 0, while the comments on the forms count fields from 1: the print
// date is field 13 minus one less, so position 11 is field 12.
constexpr std::size_t title = 0;
constexpr std::size_t age = 4;
constexpr std::size_t caseText = 10;
constexpr std::size_t printDate = 11;
constexpr std::size_t signature = 12;
}  // namespace field

// Fields 12 and 13 by their switches.
void setPrintDateAndSignature(CaseReportFields& fields, const PrintContent& content, const QString& printDate) {
    if (content.printDate) fields[field::printDate] = printDate;
    // A single space is the "wanted" mark of the signature field; left empty, the field asks for
    // no signature.
    if (content.doctorSignature) fields[field::signature] = QStringLiteral(" ");
}

}  // namespace

PrintContent readPrintContent(const Settings& settings) {
    using namespace settingkeys;
    // The comparison is exact, so "true", " 1" or an empty value leaves a section off.
    const auto on = [&settings](const QString& key) { return settings.read(printSection, key) == QStringLiteral("1"); };
    PrintContent content;
    content.treatmentNumber = on(treatmentNumber);
    content.visitDate = on(visitDate);
    for (std::size_t i = 0; i < caseTextFields.size(); ++i) content.caseTexts[i] = on(caseTextKeys()[i]);
    content.treatingDoctor = on(treatingDoctor);
    content.printDate = on(reportPrintDate);
    content.doctorSignature = on(doctorSignature);
    content.prescriptionHeading = settings.read(printSection, prescriptionHeading);
    // Unlike the switches, this one is on at "0"; with another value the remarks are printed
    // without a caption.
    content.remarksTitled = settings.read(printSection, remarksHeadingType) == QStringLiteral("0");
    return content;
}

QString caseReportTitle(const QString& clinicName) {
    return clinicName + QStringLiteral("患者病例报告单");
}

QString disposalFormTitle(const QString& clinicName) {
    return clinicName + QStringLiteral("患者处置单");
}

// Appends the sections in a fixed order: treatment number, visit date, visit age, the case texts,
// doctor. With only the visit date and the first case text switched on, a stored case whose first
// text is empty gives the date line alone, while an entered case also gets that text's caption and
// an empty line.
QString caseReportSections(const PrintContent& content, const CaseRecord& visit, const QString& visitDateText,
                           CaseOrigin origin, const std::optional<int>& visitAge) {
    QString text;
    if (content.treatmentNumber) text += QStringLiteral("诊疗号： ") + visit.treatmentId + lineEnd;
    if (content.visitDate) text += QStringLiteral("就诊日期： ") + visitDateText + lineEnd;
    if (visitAge) text += QStringLiteral("就诊年龄：") + QString::number(*visitAge) + lineEnd;
    for (std::size_t i = 0; i < caseTextFields.size(); ++i) {
        const QString& value = visit.texts[i];
        if (!content.caseTexts[i]) continue;
        // Tested after the switch and before any caption is written, so a stored case never shows
        // a heading with nothing below it.
        if (origin == CaseOrigin::Stored && value.isEmpty()) continue;
        if (i == prescriptionText) {
            // The heading comes from the settings and gets no 【】 around it; an empty heading still
            // takes up its line.
            text += content.prescriptionHeading + lineEnd + value + lineEnd;
        } else if (i == remarksText && !content.remarksTitled) {
            // Untitled remarks are pasted text of their own; an empty one leaves no empty line.
            if (!value.isEmpty()) text += value + lineEnd;
        } else {
            text += QStringLiteral("【") + QString::fromUtf16(caseTextFields[i].caption) + QStringLiteral("】") +
                    lineEnd + value + lineEnd;
        }
    }
    // The second line end leaves an empty line after the doctor, which sets one visit apart from
    // the next when several are joined.
    if (content.treatingDoctor) text += QStringLiteral("诊疗医师： ") + visit.doctor + lineEnd + lineEnd;
    return text;
}

// Writes positions 1 to 9 and leaves the title, case text, print date and signature alone, so it
// can be called at any point between them.
void setPatientFields(CaseReportFields& fields, const Patient& patient, const QString& age) {
    fields[1] = patient.name;
    fields[2] = genderText(patient.gender);
    fields[3] = patient.phone;
    fields[field::age] = age;
    fields[5] = patient.idCardNo;
    fields[6] = patient.nation;
    fields[7] = patient.address;
    fields[8] = patient.occupation;
    fields[9] = maritalStatusText(patient.maritalStatus);
}

CaseReportFields composeEnteredCaseReport(const PrintContent& content, const QString& clinicName,
                                          const std::optional<Patient>& patient, const CaseRecord& visit,
                                          const QDateTime& visitTime, const QDateTime& now) {
    CaseReportFields fields;
    fields[field::title] = caseReportTitle(clinicName);
    // Without a patient, positions 1 to 9 stay empty and the rest of the report is still composed.
    if (patient) setPatientFields(fields, *patient, QString::number(patient->age));
    fields[field::caseText] = caseReportSections(content, visit, dateTimeText(visitTime), CaseOrigin::Entered);
    setPrintDateAndSignature(fields, content, chineseDateMinuteText(now));
    return fields;
}

CaseReportFields composeStoredCaseReport(const PrintContent& content, const QString& clinicName, const Patient& patient,
                                         const std::optional<CaseRecord>& visit, const QString& visitDateText,
                                         const QString& printDate) {
    CaseReportFields fields;
    fields[field::title] = caseReportTitle(clinicName);
    // The age printed is the one stored with the case, not the patient's current age, so an old
    // visit keeps the age of its time.
    setPatientFields(fields, patient, visit ? QString::number(visit->age) : QString());
    if (visit) fields[field::caseText] = caseReportSections(content, *visit, visitDateText, CaseOrigin::Stored);
    setPrintDateAndSignature(fields, content, printDate);
    return fields;
}

CaseReportFields composeAllVisitsReport(const PrintContent& content, const QString& clinicName, const Patient& patient,
                                        const QList<CaseRecord>& visits, const QString& printDate) {
    CaseReportFields fields;
    fields[field::title] = caseReportTitle(clinicName);
    setPatientFields(fields, patient, QString::number(patient.age));
    // A reference into the array: each visit is appended directly to the case text field. With no
    // visits the field stays empty.
    QString& text = fields[field::caseText];
    for (const CaseRecord& visit : visits) {
        // Passing the visit's age adds the age line to every visit here, since the age field at
        // the top holds the patient's current one.
        text += caseReportSections(content, visit, dateTimeText(visit.visitDate), CaseOrigin::Stored, visit.age);
    }
    setPrintDateAndSignature(fields, content, printDate);
    return fields;
}

namespace {

// Fields 4 to 7 and 9 of a disposal form.
void setDisposalPatient(DisposalFormFields& fields, const Patient& patient) {
    // Position 7, the department, is skipped: it belongs to the visit, and the callers set it even
    // when there is no patient.
    fields[3] = patient.name;
    fields[4] = genderText(patient.gender);
    fields[5] = QString::number(patient.age);
    fields[6] = patient.phone;
    fields[8] = patient.address;
}

// Fields 10 to 14: the five case texts a disposal form carries.
void setDisposalCase(DisposalFormFields& fields, const CaseRecord& visit) {
    constexpr std::size_t printed[] = {chiefComplaintText, presentIllnessText, physicalExamText, diagnosisText,
                                       prescriptionText};
    // The five texts land at positions 9 to 13 in the order of `printed`; for example i = 3, the
    // diagnosis, goes to position 12. Positions 14 and 15 are left empty.
    for (std::size_t i = 0; i < std::size(printed); ++i) fields[9 + i] = visit.texts[printed[i]];
}

}  // namespace

DisposalFormFields composeEnteredDisposalForm(const QString& clinicName, const std::optional<Patient>& patient,
                                              const CaseRecord& visit, const QDateTime& visitTime,
                                              const QString& department) {
    DisposalFormFields fields;
    fields[0] = disposalFormTitle(clinicName);
    fields[1] = dateTimeText(visitTime);
    fields[2] = visit.treatmentId;
    if (patient) setDisposalPatient(fields, *patient);
    fields[7] = department;
    setDisposalCase(fields, visit);
    return fields;
}

DisposalFormFields composeStoredDisposalForm(const QString& clinicName, const QString& visitTimeText,
                                             const QString& treatmentNumber, const QString& department,
                                             const std::optional<Patient>& patient,
                                             const std::optional<CaseRecord>& visit) {
    // Each part is filled on its own, so a missing patient still leaves the case texts printed and
    // the other way round.
    DisposalFormFields fields;
    fields[0] = disposalFormTitle(clinicName);
    fields[1] = visitTimeText;
    fields[2] = treatmentNumber;
    if (patient) setDisposalPatient(fields, *patient);
    fields[7] = department;
    if (visit) setDisposalCase(fields, *visit);
    return fields;
}

QByteArray toUtf8Text(const QString& text) {
    return text.toUtf8();
}

}  // namespace qarn
