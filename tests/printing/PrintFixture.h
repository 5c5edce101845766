#pragma once

#include "app/ProgramValues.h"
#include "datastore/SettingsKeys.h"
#include "support/ReportRecorder.h"
#include "support/SamplePatient.h"
#include "support/Seams.h"
#include "support/Seeding.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <ostream>
#include <gtest/gtest.h>
#include <vector>
#include <utility>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A patient with two visits stored straight through SQL, the print settings as a test wants
// them, and the texts the recording report library received.
namespace qarn::test {

inline const QString patientNumber = QStringLiteral("2024-3-5-9-7-3123");

// The sample patient, of another nation, marital status and phone.
inline Patient storedPatient() {
    Patient patient = samplePatient();
    patient.nation = QStringLiteral("满族");
    patient.maritalStatus = 2;
    patient.phone = QStringLiteral("13800138000");
    patient.medicalRecordId = patientNumber;
    return patient;
}

// A visit of the sample at 09:00 with some texts left empty.
inline CaseRecord firstVisit() {
    CaseRecord visit = sampleVisit();
    visit.treatmentId = QStringLiteral("ZL001");
    visit.texts = {QStringLiteral("腰痛三天"),   QString(), QStringLiteral("压痛明显"),
                   QString(),                   QStringLiteral("腰肌劳损"), QStringLiteral("舒筋活络"),
                   QStringLiteral("推拿二十分钟"), QString(), QString()};
    visit.doctor = QStringLiteral("王医师");
    visit.visitDate = QStringLiteral("2024-03-05 09:00:00");
    visit.medicalRecordId = patientNumber;
    return visit;
}

inline CaseRecord secondVisit() {
    CaseRecord visit = firstVisit();
    visit.treatmentId = QStringLiteral("ZL002");
    visit.texts[0] = QStringLiteral("复诊");
    visit.texts[8] = QStringLiteral("另见外院片");
    visit.visitDate = QStringLiteral("2024-04-01 14:30:00");
    visit.age = 45;
    return visit;
}

// The patient and both visits, as records 1 and 2 of cases.
inline void storePatientWithTwoVisits() {
    seedPatient(program().database, storedPatient());
    seedCase(program().database, firstVisit());
    seedCase(program().database, secondVisit());
}

inline void writePrintSetting(const QString& key, const QString& value) {
    Settings settings = program().settings();
    settings.write(settingkeys::printSection, key, value);
}

// The fourteen report switches, every one off but the given ones. "Off" is written in several forms
// that are not "1" (the file's values are read trimmed, so " 1" would be on).
inline void switchOnOnly(const std::vector<QString>& on) {
    using namespace settingkeys;
    const QString keys[] = {treatmentNumber, visitDate,    chiefComplaint, presentIllness, physicalExam,
                            pastHistory,     diagnosis,    treatmentPrinciple, prescription, doctorNote,
                            remarks,         treatingDoctor, reportPrintDate, doctorSignature};
    const QString offForms[] = {QStringLiteral("0"), QString(), QStringLiteral("2"), QStringLiteral("true")};
    int i = 0;
    for (const QString& key : keys) {
        const bool wanted = std::find(on.begin(), on.end(), key) != on.end();
        writePrintSetting(key, wanted ? QStringLiteral("1") : offForms[i++ % 4]);
    }
}

// The settings file as the first start writes it, with a clinic name.
inline void resetSettings(const QString& clinicName = QStringLiteral("仁心诊所")) {
    Settings settings = program().settings();
    QFile::remove(settings.filePath());
    writeDefaultSettings(settings);
    settings.write(settingkeys::clinicSection, settingkeys::clinicName, clinicName);
}

inline void setClinicName(const QString& name) {
    Settings settings = program().settings();
    settings.write(settingkeys::clinicSection, settingkeys::clinicName, name);
}

inline QList<RecordedCall> reportCalls() { return recordedReportCalls(program().runDirectory); }

// The texts of the last call, which must have gone to that export.
inline QStringList lastCall(const char* exportName) {
    const QList<RecordedCall> calls = reportCalls();
    EXPECT_FALSE(calls.isEmpty());
    if (calls.isEmpty()) return {};
    EXPECT_EQ(calls.last().exportName, QString::fromLatin1(exportName));
    return calls.last().texts;
}

// The texts of the only call, which must have gone to that export.
inline QStringList onlyCall(const char* exportName) {
    const QList<RecordedCall> calls = reportCalls();
    EXPECT_EQ(calls.size(), 1);
    if (calls.size() != 1) return {};
    EXPECT_EQ(calls[0].exportName, QString::fromLatin1(exportName));
    return calls[0].texts;
}

}  // namespace qarn::test
