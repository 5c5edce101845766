/*
 * Checks how the list is filled page by page, and when it starts over from the first page.
 * Numbered patients are stored first, then pages are added with the button, the Down key or
 * loadPatientPage(false), and the rows, the selection and nextPageStart() are compared. Searching,
 * refreshing and deleting are mixed in because they decide whether the next load adds a page or
 * begins again. A parameterized group repeats the first actions after start-up with and without
 * the rowid snapshot and expects the same rows from both.
 */
#include "PatientListFixture.h"

#include "datastore/Database.h"
#include "patients/PatientDeletion.h"
#include "records/RecordStore.h"

#include <QHeaderView>

#include <QTest>

namespace qarn::test {
namespace {

using PatientPaging = PatientListTest;

TEST_F(PatientPaging, LoadMoreShowsTwentyAtATimeInCreationOrderUntilAllAreShown) {
    storeNumberedPatients(45);
    loadPatientPage(true);
    EXPECT_EQ(rows(), 20);
    loadMoreButton->click();
    EXPECT_EQ(rows(), 40);
    EXPECT_EQ(selectedRow(), 20);  // the first row just added
    loadMoreButton->click();
    EXPECT_EQ(rows(), 45);
    // One past the 45 rows shown. The click after this finds nothing more to add and must not
    // repeat or drop rows.
    EXPECT_EQ(controller->nextPageStart(), 46);
    loadMoreButton->click();
    EXPECT_EQ(rows(), 45);

    const QStringList names = column(PatientListModel::NameColumn);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(names.at(i), QStringLiteral("患者%1").arg(i + 1));
    EXPECT_EQ(model()->index(44, PatientListModel::RecordIdColumn).data().toString(),
              QStringLiteral("2024-3-5-9-7-3145"));
    EXPECT_EQ(model()->index(0, PatientListModel::FirstDiagnosisColumn).data().toString(), QStringLiteral("颈椎病"));
    EXPECT_EQ(window.focusWidget(), list);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PatientPaging, ColumnsAndGenderTexts) {
    // The genders 0, 1 and 7 show that the list writes 女 for 1 and falls back to 男 for 7, whereas
    // personalInfoText writes 女 for everything but 0.
    storePatient({QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("r1"), 0});
    storePatient({QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("r2"), 1});
    storePatient({QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("r3"), 7});
    loadPatientPage(true);
    EXPECT_EQ(column(PatientListModel::GenderColumn),
              QStringList({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("男")}));
    QStringList titles;
    for (int c = 0; c < 5; ++c) titles.append(model()->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(titles, QStringList({QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("手机号"),
                                   QStringLiteral("病历号"), QStringLiteral("初次诊断")}));
    EXPECT_EQ(list->columnWidth(4), 1024);

    // At the designed list width every title is in sight: each starts at its column's left edge.
    list->resize(1600, 504);
    // A hidden widget gets its resize event only when it is shown, so the header's geometry can be
    // measured from here on.
    window.show();
    QHeaderView* header = list->horizontalHeader();
    for (int c = 0; c < 5; ++c) {
        const auto alignment = model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        EXPECT_TRUE(alignment & Qt::AlignLeft) << c;
        // The title's right end, counted from the viewport's left edge. This holds only for
        // left-aligned titles, hence the check above. The 1024 pixel column may itself run past
        // the edge as long as its title does not.
        const int titleEnd = header->sectionViewportPosition(c) + header->fontMetrics().horizontalAdvance(titles[c]);
        EXPECT_LT(titleEnd, header->viewport()->width()) << c;
    }
}

TEST_F(PatientPaging, PagesFollowRecordNumbersAfterDeletions) {
    storeNumberedPatients(25);
    ASSERT_TRUE(
        qarn::program().database.exec(QStringLiteral("DELETE FROM patient_info WHERE name IN ('患者2', '患者21')")));
    loadPatientPage(true);
    loadPatientPage(false);
    const QStringList names = column(PatientListModel::NameColumn);
    // 25 stored less 2 deleted. Row 18 is 患者20 because 患者1 and 患者3 to 患者20 make 19 patients; the
    // deleted 患者21 leaves no empty row, so 患者22 follows at row 19.
    ASSERT_EQ(names.size(), 23);
    EXPECT_EQ(names.at(1), QStringLiteral("患者3"));
    EXPECT_EQ(names.at(18), QStringLiteral("患者20"));
    EXPECT_EQ(names.at(19), QStringLiteral("患者22"));  // the first page ends at record 20
    EXPECT_EQ(names.at(20), QStringLiteral("患者23"));
}

TEST_F(PatientPaging, DownOnTheLastRowOfTheFullListLoadsTheNextPageFirst) {
    storeNumberedPatients(45);
    loadPatientPage(true);
    // Row 19 is the last of the first 20. The key has to load the page before the selection moves,
    // or there would be no row 20 to go to.
    selectRow(19);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(rows(), 40);
    EXPECT_EQ(selectedRow(), 20);
    // Down elsewhere, or with a modifier held, loads nothing.
    QTest::keyClick(list, Qt::Key_Down);
    // Row 39 is the last one and 5 patients are still unloaded, so only the Shift key keeps the
    // next page from coming.
    selectRow(39);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(rows(), 40);
}

TEST_F(PatientPaging, DownOnTheLastRowOfASearchResultOnlyMovesTheSelection) {
    storeNumberedPatients(45);
    nameOrPhoneMode->setChecked(true);
    loadPatientPage(true);
    searchFor(QStringLiteral("患者1"));  // 患者1, 患者10 … 患者19
    ASSERT_EQ(rows(), 11);
    selectRow(10);
    // Already on the last of the 11 matches. A search result is not a page, so Down must not add
    // unrelated patients to it.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(rows(), 11);
    // Still the value left by the first page: the search did not move the paging position.
    EXPECT_EQ(controller->nextPageStart(), 21);
}

TEST_F(PatientPaging, LoadMoreAfterASearchStartsAgainFromTheFirstPage) {
    storeNumberedPatients(45);
    loadPatientPage(true);
    loadMoreButton->click();
    searchFor(QStringLiteral("13800000045"));
    ASSERT_EQ(rows(), 1);
    EXPECT_TRUE(controller->showsSearchResult());

    // While a search result is shown the button reloads the first page and selects its first row;
    // only the click after that adds rows 21 to 40.
    loadMoreButton->click();
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_FALSE(controller->showsSearchResult());
    loadMoreButton->click();
    EXPECT_EQ(rows(), 40);
}

TEST_F(PatientPaging, EmptySearchAfterASearchShowsTheFirstPageAndKeepsTheSearchFlag) {
    storeNumberedPatients(45);
    loadPatientPage(true);
    searchFor(QStringLiteral("13800000045"));
    // An empty text brings back the first page, but the flag stays set. That is why the click
    // below yields 20 rows and not 40.
    searchFor(QString());
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(controller->showsSearchResult());
    EXPECT_EQ(window.focusWidget(), list);
    loadMoreButton->click();  // starts again instead of adding a page
    EXPECT_EQ(rows(), 20);
}

TEST_F(PatientPaging, RefreshFromEitherMenuReloadsTheFirstPage) {
    storeNumberedPatients(45);
    loadPatientPage(true);
    loadMoreButton->click();
    for (const char* name : {"查看_刷新", "患者列表框菜单_刷新"}) {
        // Each round needs more than one page on show, or the refresh would prove nothing: the
        // list grows from 40 to 45 rows in the first round and from 20 to 40 in the second.
        loadPatientPage(false);
        action(name)->trigger();
        EXPECT_EQ(rows(), 20) << name;
        EXPECT_EQ(controller->nextPageStart(), 21) << name;
    }
}

// At start-up the first page is read before the snapshot of every rowid is taken, which comes
// once the program is idle. Whatever the user does first must come out the same either way; gaps
// in the rowids keep the snapshot from being a single run.
class FirstPageBeforeTheSnapshot : public PatientListTest, public ::testing::WithParamInterface<bool> {
protected:
    // Leaves 43 patients in three runs: 1, 3 to 29 and 31 to 45. Only the true parameter takes the
    // snapshot, and it does so after the first page is loaded. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override {
        storeNumberedPatients(45);
        ASSERT_TRUE(qarn::program().database.exec(
            QStringLiteral("DELETE FROM patient_info WHERE name IN ('患者2', '患者30')")));
        loadPatientPage(true);
        EXPECT_FALSE(snapshotKept());
        if (GetParam()) qarn::program().store().preparePatientList();
        EXPECT_EQ(snapshotKept(), GetParam());
    }
    static bool snapshotKept() {
        return qarn::program().database.reusableSnapshot(QStringLiteral("patient_info")) != nullptr;
    }
    // value() gives an empty string for a row that does not exist, so a short list fails the
    // comparison and does not stop the run.
    QString nameAt(int row) const { return column(PatientListModel::NameColumn).value(row); }
};

TEST_P(FirstPageBeforeTheSnapshot, FirstPageAndLoadingMoreToTheEnd) {
    ASSERT_EQ(rows(), 20);
    EXPECT_EQ(nameAt(0), QStringLiteral("患者1"));
    EXPECT_EQ(nameAt(1), QStringLiteral("患者3"));
    // A page holds 20 patients that exist, not 20 record numbers: 患者1 and 患者3 to 患者21.
    EXPECT_EQ(nameAt(19), QStringLiteral("患者21"));
    EXPECT_EQ(model()->index(19, PatientListModel::RecordIdColumn).data().toString(),
              QStringLiteral("2024-3-5-9-7-3121"));
    // Counts places in the list, not patient numbers: place 21 is 患者22.
    EXPECT_EQ(controller->nextPageStart(), 21);

    loadMoreButton->click();
    loadMoreButton->click();
    loadMoreButton->click();
    ASSERT_EQ(rows(), 43);
    EXPECT_EQ(nameAt(20), QStringLiteral("患者22"));
    EXPECT_EQ(nameAt(27), QStringLiteral("患者29"));
    EXPECT_EQ(nameAt(28), QStringLiteral("患者31"));
    EXPECT_EQ(nameAt(42), QStringLiteral("患者45"));
    // 43 rows plus one; the third click had nothing left to add.
    EXPECT_EQ(controller->nextPageStart(), 44);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(FirstPageBeforeTheSnapshot, DownOnTheLastRowAtOnce) {
    selectRow(19);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(rows(), 40);
    EXPECT_EQ(selectedRow(), 20);
    EXPECT_EQ(nameAt(20), QStringLiteral("患者22"));
    // Two gaps lie before this row, so row 39, the 40th place, holds 患者42.
    EXPECT_EQ(nameAt(39), QStringLiteral("患者42"));
}

TEST_P(FirstPageBeforeTheSnapshot, SearchAtOnce) {
    searchFor(QStringLiteral("13800000045"));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(nameAt(0), QStringLiteral("患者45"));
    // 患者30 was deleted in SetUp, so the exact phone search must miss it with or without the
    // snapshot.
    searchFor(QStringLiteral("13800000030"));
    EXPECT_EQ(messages.value(0).text, QStringLiteral("未找到患者！"));
}

TEST_P(FirstPageBeforeTheSnapshot, DeleteAtOnceThenLoadMore) {
    // Record number 3121 is 100 + 21, so this is 患者21, the last row of the loaded page.
    ASSERT_TRUE(deletePatientAfterConfirmation(qarn::program(), QStringLiteral("2024-3-5-9-7-3121")));
    // The list starts again from the first page, which now ends one patient later.
    ASSERT_EQ(rows(), 20);
    EXPECT_EQ(nameAt(19), QStringLiteral("患者22"));
    loadMoreButton->click();
    ASSERT_EQ(rows(), 40);
    EXPECT_EQ(nameAt(20), QStringLiteral("患者23"));
    // 患者2, 患者21 and 患者30 are missing by now, which puts 患者43 in the 40th place.
    EXPECT_EQ(nameAt(39), QStringLiteral("患者43"));
}

// The prefix is left empty, so the names read like
// FirstPageBeforeTheSnapshot.SearchAtOnce/NoSnapshotYet.
INSTANTIATE_TEST_SUITE_P(, FirstPageBeforeTheSnapshot, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("SnapshotTakenWhenIdle") : std::string("NoSnapshotYet");
                         });

TEST_F(PatientPaging, AnUnusablePatientTableEndsTheProgram) {
    ASSERT_TRUE(qarn::program().database.exec(QStringLiteral("DROP TABLE patient_info")));
    loadPatientPage(true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("置当前表：个人信息表错误。"));
    EXPECT_EQ(messages[0].title, QStringLiteral("错误"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    // An optional without a value does not equal 0, so this also proves that the program was told
    // to end.
    EXPECT_EQ(programEndCode, 0);
}

}  // namespace
}  // namespace qarn::test
