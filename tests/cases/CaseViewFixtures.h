#pragma once

#include "app/ProgramValues.h"
#include "support/SamplePatient.h"
#include "support/Seeding.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>

// Rows written straight into the test program's database, starting from the sample patient and
// visit, and control look-ups by object name.
namespace qarn::test {

inline void addPatient(const Patient& patient) { seedPatient(program().database, patient); }

inline void addCase(const CaseRecord& visit) { seedCase(program().database, visit); }

inline void addDoctor(const QString& name) { seedDoctor(program().database, name); }

// Column texts of one record of cases; records are numbered by rowid order, and tests never delete
// before they read, so record n is rowid n.
inline QStringList caseColumns(int recordNo) { return caseRowTexts(program().database, recordNo); }

inline int caseCount() { return rowCount(program().database, QStringLiteral("cases")); }

template <typename Control>
Control& control(QWidget& window, const char16_t* name) {
    auto* found = window.findChild<Control*>(QString::fromUtf16(name));
    if (!found) qFatal("control %s not found", qPrintable(QString::fromUtf16(name)));
    return *found;
}

inline QStringList itemsOf(QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items.append(list.itemText(i));
    return items;
}

}  // namespace qarn::test
