#pragma once

#include "app/ProgramValues.h"
#include "support/Seams.h"
#include "support/Seeding.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace qarn::test {

// Templates stored straight through SQL: titles T1..Tn, the nine texts "<column letter><n>".
inline void storeTemplates(int count, Database& database = program().database) {
    ASSERT_TRUE(runSql(database,
                       QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                                      "INSERT INTO case_templates (chief_complaint, present_illness, physical_exam, "
                                      "past_history, diagnosis, treatment_principle, prescription_treatment, "
                                      "doctor_note, remarks, backup1) "
                                      "SELECT 'a' || i, 'b' || i, 'c' || i, 'd' || i, 'e' || i, 'f' || i, 'g' || i, "
                                      "'h' || i, 'k' || i, 'T' || i FROM n WHERE i <= ?1"),
                       {count}));
}

inline QStringList storedTitles() {
    return queryColumn(program().database, QStringLiteral("SELECT backup1 FROM case_templates ORDER BY rowid"));
}

template <typename Control>
Control* find(QWidget& window, const char16_t* name) {
    auto* found = window.findChild<Control*>(QString::fromUtf16(name));
    if (!found) ADD_FAILURE() << "no control " << QString::fromUtf16(name).toStdString();
    return found;
}

inline void click(QWidget& window, const char16_t* button) {
    QTest::mouseClick(find<QPushButton>(window, button), Qt::LeftButton);
}

// The texts of one column of a list, top to bottom.
inline QStringList listColumn(QAbstractItemView& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts.append(list.model()->index(row, column).data().toString());
    return texts;
}

// A double click on a row as the user makes it: a click, then the double click (QTest sends only
// the second event, and a view acts on it only over the row the press hit).
inline void doubleClickRow(QAbstractItemView& list, int row) {
    const QPoint at = list.visualRect(list.model()->index(row, 1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace qarn::test
