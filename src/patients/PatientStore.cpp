/*
 * Keeps patient records, together with the cases that share their record number, through one
 * cursor and one database handle that program() holds. A successful find leaves that cursor on the
 * matching patient, and the functions that read or write the current patient work on whatever
 * record it stands on, so no other table may be selected in between. Saving a new patient and
 * deleting one each run in a transaction and report the step that failed. The remaining functions
 * turn form texts into a record number, an age or a visit time.
 */
#include "patients/PatientStore.h"

#include "datastore/TableCursor.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "text/DateTexts.h"
#include "ui/ProgramValues.h"

namespace qarn {

// The seconds and the random number run together with no dash between them: 2024-03-05 09:07:03
// with the random number 4821 gives "2024-3-5-9-7-34821".
QString makeMedicalRecordId(const QDateTime& now) {
    const QDate date = now.date();
    const QTime time = now.time();
    return QStringLiteral("%1-%2-%3-%4-%5-%6%7")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(randomInRange(100, 999999));
}

// Each check goes through findPatientByRecordId, which moves the shared cursor to `patient_info`;
// a caller that still needs its current record must read it first.
QString makeUnusedMedicalRecordId() {
    QString number = makeMedicalRecordId(currentDateTime());
    // Two patients must never share the number that joins them to their cases.
    for (int attempt = 0; attempt < 100 && findPatientByRecordId(number); ++attempt) {
        number = makeMedicalRecordId(currentDateTime());
    }
    return number;
}

int leadingInteger(const QString& text) {
    int position = 0;
    while (position < text.size() && text.at(position).isSpace()) ++position;
    // A sign is accepted only directly before the digits. When no digit follows, value stays 0, so
    // "-" and an empty text both give 0.
    bool negative = false;
    if (position < text.size() && (text.at(position) == u'-' || text.at(position) == u'+')) {
        negative = text.at(position) == u'-';
        ++position;
    }
    long long value = 0;
    // The bound on value ends the loop once it reaches 1000000000, so a long run of digits cannot
    // overflow the long long. Both callers in this file pass at most four characters.
    while (position < text.size() && text.at(position) >= u'0' && text.at(position) <= u'9' && value < 1000000000) {
        value = value * 10 + (text.at(position).unicode() - u'0');
        ++position;
    }
    return static_cast<int>(negative ? -value : value);
}

// With 2024 as the current year, "1980" at the birth year gives 44. A number still being typed,
// with only "19" there, gives 2005 and so no age; a text that ends before position 7 reads as year
// 0 and is refused in the same way.
std::optional<int> ageFromIdCardText(const QString& idCardNo, int currentYear) {
    if (idCardNo.size() >= 20) return std::nullopt;
    const int age = currentYear - leadingInteger(idCardNo.mid(6, 4));
    if (age < -1 || age > 150) return std::nullopt;
    return age;
}

std::optional<int> idCardAgeOfRegisteredPatient(const QString& idCardNo, int currentYear) {
    // Unlike the form's rule, this one sets a lower limit on the length and no upper one, so a
    // half-typed number yields nothing rather than an age from an incomplete year.
    if (idCardNo.size() < 18) return std::nullopt;
    return currentYear - leadingInteger(idCardNo.mid(6, 4));
}

QDateTime composeVisitDateTime(const QString& dateText, const QString& hourText, const QString& minuteText) {
    // "2024年3月5日" with "9" and "30" becomes "2024年3月5日9时30分0秒", the form handed to the parser.
    const QString composed = dateText + hourText + QStringLiteral("时") + minuteText + QStringLiteral("分0秒");
    if (const auto visit = parseChineseDateTime(composed)) return *visit;
    // The date box check normally prevents this; the visit then happens now.
    const QDateTime now = currentDateTime();
    // The time is rebuilt from hour and minute alone, so the fall-back has zero seconds just like
    // a composed visit time.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

QString composeVisitTime(const QString& dateText, const QString& hourText, const QString& minuteText) {
    return storedDateTimeText(composeVisitDateTime(dateText, hourText, minuteText), 1);
}

// False means either that no patient has the number or that the table could not be selected;
// callers cannot tell the two apart. After true, the match is the cursor's current record, which
// updatePatientData and deletePatientWithCases rely on.
bool findPatientByRecordId(const QString& medicalRecordId) {
    if (!selectTable(PatientInfoTable)) return false;
    return program().cursor.find(QStringLiteral("medical_record_id = ?"), {medicalRecordId});
}

// Call it only after a find has succeeded, since it neither selects a table nor checks that a
// record is current.
PatientFields readCurrentPatient() {
    TableCursor& cursor = program().cursor;
    PatientFields fields;
    fields.name = cursor.readText(patientcolumn::name);
    fields.gender = cursor.readInt(patientcolumn::gender);
    fields.age = cursor.readInt(patientcolumn::age);
    fields.nation = cursor.readText(patientcolumn::nation);
    fields.maritalStatus = cursor.readInt(patientcolumn::maritalStatus);
    fields.phone = cursor.readText(patientcolumn::phone);
    fields.idCardNo = cursor.readText(patientcolumn::idCardNo);
    fields.address = cursor.readText(patientcolumn::address);
    fields.occupation = cursor.readText(patientcolumn::occupation);
    fields.medicalRecordId = cursor.readText(patientcolumn::medicalRecordId);
    fields.fullSection = cursor.readText(patientcolumn::fullSection);
    return fields;
}

bool findExistingPatient(const QString& name, const QString& phone, const QString& idCardNo, QString& recordId) {
    if (!selectTable(PatientInfoTable)) return false;
    TableCursor& cursor = program().cursor;
    // The placeholders are filled in order, which is why name is passed twice. When nothing
    // matches, recordId keeps the value the caller gave it.
    if (!cursor.find(QStringLiteral("(name = ? AND phone = ?) OR (name = ? AND id_card_no = ?)"),
                     {name, phone, name, idCardNo})) {
        return false;
    }
    recordId = cursor.readText(patientcolumn::medicalRecordId);
    return true;
}

namespace {

// Needs addNew() or edit() before it and update() after it. The chain stops at the first column
// that fails, and the caller then skips update(). The record number and first diagnosis are left
// out so that an edit cannot change them.
bool writePersonalColumns(TableCursor& cursor, const PatientFields& fields) {
    return cursor.write(patientcolumn::name, fields.name) && cursor.write(patientcolumn::gender, fields.gender) &&
           cursor.write(patientcolumn::age, fields.age) && cursor.write(patientcolumn::nation, fields.nation) &&
           cursor.write(patientcolumn::maritalStatus, fields.maritalStatus) &&
           cursor.write(patientcolumn::phone, fields.phone) && cursor.write(patientcolumn::idCardNo, fields.idCardNo) &&
           cursor.write(patientcolumn::address, fields.address) &&
           cursor.write(patientcolumn::occupation, fields.occupation);
}

// Opens no transaction itself; addPatientWithFirstCase has begun one, so a failure at any step
// here can still be undone.
bool addPatientRecord(const PatientFields& fields) {
    if (!selectTable(PatientInfoTable)) return false;
    TableCursor& cursor = program().cursor;
    return cursor.addNew() && writePersonalColumns(cursor, fields) &&
           cursor.write(patientcolumn::medicalRecordId, fields.medicalRecordId) &&
           cursor.write(patientcolumn::fullSection, fields.fullSection) && cursor.update();
}

// Call it only while a transaction is open. It keeps the step that failed as the reason and
// reports the outcome of the rollback separately.
SaveResult failedWithRollback(SaveFailure failure) {
    SaveResult result;
    result.failure = failure;
    result.rollbackFailed = !program().database.rollback();
    return result;
}

}  // namespace

SaveResult addCaseToExistingPatient(const CaseFields& fields, bool inTransaction) {
    Database& database = program().database;
    // Without a transaction there is nothing to roll back, so rollbackFailed is false whether or
    // not the case was written.
    if (!inTransaction) return {addCaseRecord(fields) ? SaveFailure::None : SaveFailure::CaseWrite, false};
    if (!database.begin()) return {SaveFailure::Begin, false};
    if (!addCaseRecord(fields)) return failedWithRollback(SaveFailure::CaseWrite);
    if (!database.commit()) {
        // A failed commit leaves the transaction open; end it so that the next save can begin.
        database.rollback();
        return {SaveFailure::Commit, false};
    }
    return {};
}

SaveResult addPatientWithFirstCase(const PatientFields& patient, const CaseFields& firstCase) {
    Database& database = program().database;
    if (!database.begin()) return {SaveFailure::Begin, false};
    // The patient goes in before the case, and a failed patient write returns before any case is
    // tried.
    if (!addPatientRecord(patient)) return failedWithRollback(SaveFailure::PatientWrite);
    if (!addCaseRecord(firstCase)) return failedWithRollback(SaveFailure::CaseWrite);
    if (!database.commit()) {
        database.rollback();
        return {SaveFailure::Commit, false};
    }
    return {};
}

PatientUpdate updatePatientData(const QString& medicalRecordId, const PatientFields& fields) {
    // The find also positions the cursor for the edit below. The record number comes from the
    // parameter; the one inside fields is not used.
    if (!findPatientByRecordId(medicalRecordId)) return PatientUpdate::NotFound;
    TableCursor& cursor = program().cursor;
    if (cursor.edit() && writePersonalColumns(cursor, fields) && cursor.update()) return PatientUpdate::Done;
    return PatientUpdate::Failed;
}

bool writeAgeOfCurrentPatient(int age) {
    TableCursor& cursor = program().cursor;
    return cursor.edit() && cursor.write(patientcolumn::age, age) && cursor.update();
}

DeletionFailure deletePatientWithCases(const QString& medicalRecordId) {
    Database& database = program().database;
    // The patient is looked up before the transaction begins, so an unknown number returns with
    // nothing to roll back.
    if (!findPatientByRecordId(medicalRecordId) || !database.begin()) return DeletionFailure::Patient;
    if (!program().cursor.deleteCurrent()) {
        database.rollback();
        return DeletionFailure::Patient;
    }
    // Selecting the case table moves the same cursor away from the patient, so the patient has to
    // be deleted before this point.
    if (!selectTable(CasesTable)) {
        database.rollback();
        return DeletionFailure::Cases;
    }
    TableCursor& cursor = program().cursor;
    // A delete leaves no current record, so each find starts again from the first case.
    while (cursor.find(QStringLiteral("medical_record_id = ?"), {medicalRecordId})) {
        // Leaving on a failed delete also keeps the loop finite: the case would still be there for
        // the next find.
        if (!cursor.deleteCurrent()) {
            database.rollback();
            return DeletionFailure::Cases;
        }
    }
    if (!database.commit()) {
        database.rollback();
        return DeletionFailure::Commit;
    }
    return DeletionFailure::None;
}

}  // namespace qarn
