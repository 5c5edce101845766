#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qarn {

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

// "0" followed by the number the next doctor would get: 01, 02, ... 010.
QString defaultEmployeeNumber(int storedDoctors);

// The list shows "女" for a stored 1 and "男" for anything else.
QString doctorGenderText(int storedGender);

// The clipboard text of "复制医师信息", from the six column texts of a list row.
QString doctorCopyText(const QStringList& columns);

// The six column texts of every doctor, in record order; the cursor (on doctors) is left on the last record.
std::vector<QStringList> readDoctorRows(TableCursor& cursor);

// True when a stored doctor has exactly this employee number (letter case and blanks count).
bool employeeNumberExists(TableCursor& cursor, const QString& employeeId);

// Adds a doctor through the cursor; false when the record could not be written.
bool addDoctorRecord(TableCursor& cursor, const DoctorFields& doctor);

}  // namespace qarn
