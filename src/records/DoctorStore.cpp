/*
 * Lists, checks and adds doctors through a cursor, and builds the texts made from their fields.
 * Apart from readDoctorNames, which selects the table itself, the cursor functions expect a cursor
 * already opened on doctors. The list rows and the copied text share one column order.
 */
#include "records/DoctorStore.h"

#include "datastore/TableCursor.h"
#include "text/PersonTexts.h"

namespace qarn {
namespace {
// Ordinals of doctors.
enum DoctorColumn {
    NameColumn = 1,
    GenderColumn = 2,
    PhoneColumn = 3,
    EmployeeIdColumn = 4,
    IdCardColumn = 5,
    SpecialtyColumn = 6,
};
}  // namespace

// The zero is a fixed prefix, not padding: 0 stored doctors give 01, 9 give 010. It follows from
// the count and not from the numbers in use, so whether it is free is for employeeNumberExists to
// tell.
QString defaultEmployeeNumber(int storedDoctors) {
    return QStringLiteral("0") + QString::number(storedDoctors + 1);
}

QString doctorCopyText(const QStringList& columns) {
    static const QStringList captions{QStringLiteral("医师姓名："),     QStringLiteral("\r\n性别："),
                                      QStringLiteral("\r\n手机号："),   QStringLiteral("\r\n工号："),
                                      QStringLiteral("\r\n身份证号："), QStringLiteral("\r\n特长：")};
    QString text;
    // value(i) yields an empty text past the end of the list, so a short list still gets all six
    // captions. The line breaks sit in front of the later captions, which leaves none at the end.
    for (int i = 0; i < captions.size(); ++i) text += captions.at(i) + columns.value(i);
    return text;
}

std::vector<DoctorRow> readDoctorRows(TableCursor& cursor) {
    std::vector<DoctorRow> rows;
    const int count = cursor.count();
    rows.reserve(static_cast<size_t>(count));
    for (int number = 1; number <= count; ++number) {
        cursor.gotoRecord(number);
        // The order here must match the captions of doctorCopyText. Gender is stored as a number
        // and turned into its word; the other columns are taken as stored.
        rows.push_back({cursor.currentRowid(),
                        {cursor.readText(NameColumn), listedGenderText(cursor.readInt(GenderColumn)),
                        cursor.readText(PhoneColumn), cursor.readText(EmployeeIdColumn), cursor.readText(IdCardColumn),
                        cursor.readText(SpecialtyColumn)}});
    }
    return rows;
}

bool employeeNumberExists(TableCursor& cursor, const QString& employeeId) {
    // A find starts at the current record; from "no record" it covers the whole table.
    cursor.gotoRecord(0);
    return cursor.find(QStringLiteral("employee_id = ?"), {employeeId});
}

std::optional<QStringList> readDoctorNames(TableCursor& cursor, Database& database) {
    if (!selectTable(cursor, database, DoctorsTable)) return std::nullopt;
    QStringList names;
    for (int number = 1; number <= cursor.count(); ++number) {
        // A record that cannot be reached is left out, so a position in the list need not equal
        // the record number.
        if (cursor.gotoRecord(number)) names.append(cursor.readText(NameColumn));
    }
    return names;
}

bool addDoctorRecord(TableCursor& cursor, const DoctorFields& doctor) {
    // update() comes last and runs only when each write succeeded.
    return cursor.addNew() && cursor.write(NameColumn, doctor.name) && cursor.write(GenderColumn, doctor.gender) &&
           cursor.write(PhoneColumn, doctor.phone) && cursor.write(EmployeeIdColumn, doctor.employeeId) &&
           cursor.write(IdCardColumn, doctor.idCard) && cursor.write(SpecialtyColumn, doctor.specialty) &&
           cursor.update();
}

}  // namespace qarn
