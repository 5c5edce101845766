/*
 * Reads and writes case data through the program's shared table cursor and converts visit times to
 * and from their stored text. The cursor functions select their table first, which moves the
 * cursor away from whatever the caller had open.
 */
#include "cases/EditCaseRecord.h"

#include "text/DateTexts.h"
#include "ui/ProgramValues.h"

namespace qarn {
namespace {

// Texts start at column 2 and the doctor is column 11, so at most nine texts fit between them.
enum CaseColumn {
    CaseTreatmentId = 1,
    CaseFirstText = 2,
    CaseDoctor = 11,
    CaseVisitDate = 12,
    CaseMedicalRecordId = 13,
    CaseAge = 14
};
constexpr int doctorName = 1;

}  // namespace

QString composeStoredVisitTime(const QString& dateText, const QString& hour, const QString& minute) {
    // With "2024年3月5日", "9" and "7" the parsed text is "2024年3月5日9时7分0秒"; seconds are always zero.
    const std::optional<QDateTime> visit =
        parseChineseDateTime(dateText + hour + QStringLiteral("时") + minute + QStringLiteral("分0秒"));
    return storedDateTimeText(visit.value_or(QDateTime(QDate(100, 1, 1), QTime(0, 0))), 1);
}

std::optional<QDateTime> readStoredVisitTime(const QString& stored) {
    const QDateTime value = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!value.isValid()) return std::nullopt;
    return value;
}

QStringList doctorNames() {
    QStringList names;
    if (!selectTable(DoctorsTable)) return names;
    TableCursor& cursor = program().cursor;
    // Record numbers start at 1, and the first one that cannot be reached ends the list.
    for (int number = 1; cursor.gotoRecord(number); ++number) names.append(cursor.readText(doctorName));
    return names;
}

bool storeEditedCase(int recordNo, const QString& medicalRecordId, const CaseTextFields& fields) {
    TableCursor& cursor = program().cursor;
    // The order matters: the table is opened, the record reached and editing begun before any
    // write.
    if (!selectTable(CasesTable) || !cursor.gotoRecord(recordNo) || !cursor.edit()) return false;
    cursor.write(CaseTreatmentId, fields.treatmentId);
    for (int i = 0; i < static_cast<int>(fields.texts.size()); ++i) cursor.write(CaseFirstText + i, fields.texts[i]);
    cursor.write(CaseDoctor, fields.doctor);
    cursor.write(CaseVisitDate, fields.visitDate);
    cursor.write(CaseMedicalRecordId, medicalRecordId);
    cursor.write(CaseAge, fields.age);
    return cursor.update();
}

}  // namespace qarn
