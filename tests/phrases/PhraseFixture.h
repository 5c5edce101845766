#pragma once

#include "app/ProgramValues.h"
#include "support/Seams.h"
#include "support/Seeding.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace qarn::test {

// A phrase stored straight through SQL: (location, phrase), or an address.
inline void storePhrase(const QString& table, int location, const QString& phrase) {
    ASSERT_TRUE(runSql(program().database, QStringLiteral("INSERT INTO %1 (location, phrase) VALUES (?, ?)").arg(table),
                       {location, phrase}));
}
inline void storeAddress(const QString& address) {
    ASSERT_TRUE(
        runSql(program().database, QStringLiteral("INSERT INTO address_phrases (address) VALUES (?)"), {address}));
}

inline QStringList column(const QString& sql) {
    return queryColumn(program().database, sql);
}

template <typename Control>
Control* find(QWidget& window, const char16_t* name) {
    auto* found = window.findChild<Control*>(QString::fromUtf16(name));
    if (!found) ADD_FAILURE() << "no control " << QString::fromUtf16(name).toStdString();
    return found;
}

// The texts of a list's first column, top to bottom.
inline QStringList listTexts(QAbstractItemView& list, int columnNumber = 0) {
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts.append(list.model()->index(row, columnNumber).data().toString());
    return texts;
}

// A double click on a row as the user makes it: a click, then the double click (QTest sends only
// the second event, and a view acts on it only over the row the press hit).
inline void doubleClickRow(QAbstractItemView& list, int row) {
    const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace qarn::test
