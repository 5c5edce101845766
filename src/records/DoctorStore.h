#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarn {

class Database;
class TableCursor;

// One doctor as typed into DoctorWindow; gender is the index of the chosen item (0 男, 1 女).
struct DoctorFields {
    QString name;
    int gender = 0;
    QString phone;
    QString employeeId;
    QString idCard;
    QString specialty;
};

// A doctor as the doctor list shows it: the six column texts (name, gender word, telephone,
// employee number, ID card, specialty) and the doctor's stable id.
struct DoctorRow {
    std::int64_t key = 0;
    QStringList columns;
};

// "0" followed by the number the next doctor would get: 01, 02, ... 010.
QString defaultEmployeeNumber(int storedDoctors);

// The clipboard text of "复制医师信息", from the six column texts of a list row.
QString doctorCopyText(const QStringList& columns);

// Every doctor in record order; the cursor (on doctors) is left on the last record.
std::vector<DoctorRow> readDoctorRows(TableCursor& cursor);

// True when a stored doctor has exactly this employee number (letter case and blanks count).
bool employeeNumberExists(TableCursor& cursor, const QString& employeeId);

// The doctors' names in record order, read through the shared cursor re-opened on `doctors`;
// nothing when the table cannot be opened.
std::optional<QStringList> readDoctorNames(TableCursor& cursor, Database& database);

// Adds a doctor through the cursor; false when the record could not be written.
bool addDoctorRecord(TableCursor& cursor, const DoctorFields& doctor);

}  // namespace qarn
