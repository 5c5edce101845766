/*
 * Checks what the search box finds in its three modes: exact when neither fuzzy item is ticked, by
 * name or phone, and by record number. Five patients are stored and shown before each test, with
 * texts chosen so that one patient's phone looks like another's record number. Searches go through
 * the real box and button, and the names listed, the search flag, the messages and the focus are
 * compared. Later tests add patients for pinyin, changed data, huge results and special
 * characters.
 */
#include "PatientListFixture.h"

#include "records/PatientStore.h"

#include <QTest>

namespace qarn::test {
namespace {

class PatientSearch : public PatientListTest {
protected:
    // The order matters, as results are expected in the order of storing. 李四's phone equals 王五's
    // record number, and the last patient's name and record number are the same text, so a search
    // in the wrong field shows up as a wrong name. If storing fails here, gtest does not run the
    // test body.
    PatientSearch() {
        storePatient({QStringLiteral("张三"), QStringLiteral("13900000001"), QStringLiteral("2024-3-5-9-7-3123")});
        storePatient({QStringLiteral("李四"), QStringLiteral("12345678901234"), QStringLiteral("2024-3-5-9-8-1456")});
        storePatient({QStringLiteral("王五"), QStringLiteral("123456789012345"), QStringLiteral("12345678901234")});
        storePatient({QStringLiteral("赵六"), QStringLiteral("13900000001"), QStringLiteral("2024-3-6-10-0-0789")});
        storePatient(
            {QStringLiteral("一二三四五六七八"), QStringLiteral("五六七八九"), QStringLiteral("一二三四五六七八")});
        loadPatientPage(true);
    }

    QStringList names() const { return column(PatientListModel::NameColumn); }
};

// Without a fuzzy mode the length in GBK bytes picks the field: up to 14 bytes is compared with
// phones, more with record numbers. One field is tried, with no second attempt in the other.
TEST_F(PatientSearch, ExactSearchFindsOnePatientByPhoneOrRecordNumber) {
    struct Case {
        const char* text;
        const char* expectedName;  // nullptr: not found
    };
    const Case cases[] = {
        {"13900000001", "张三"},                   // two patients share it: the one created first
        {"2024-3-6-10-0-0789", "赵六"},            // longer than 14: a case-record number
        {"12345678901234", "李四"},                // 14 characters: a telephone number, not 王五's record number
        {"123456789012345", nullptr},              // 15 characters: a record number, not 王五's phone
        {"一二三四五六七八", "一二三四五六七八"},  // 8 characters but 16 GBK bytes: a record number
        {"1390000000", nullptr},                   // exact, not a prefix
    };
    for (const Case& c : cases) {
        // Back to all five patients, so that a miss can be told from a hit by the row count alone.
        loadPatientPage(true);
        messages.clear();
        searchFor(QString::fromUtf8(c.text));
        SCOPED_TRACE(c.text);
        // The box is emptied whether or not a patient was found.
        EXPECT_TRUE(searchBox->text().isEmpty());
        if (c.expectedName) {
            EXPECT_EQ(names(), QStringList{QString::fromUtf8(c.expectedName)});
            EXPECT_EQ(selectedRow(), 0);
            EXPECT_EQ(window.focusWidget(), list);
            EXPECT_TRUE(messages.isEmpty());
        } else {
            // A miss leaves the old rows in place and puts the focus back in the box for another
            // try.
            EXPECT_EQ(rows(), 5);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, QStringLiteral("未找到患者！"));
            EXPECT_EQ(messages[0].title, QStringLiteral("信息"));
            EXPECT_EQ(messages[0].icon, MessageIcon::Information);
            EXPECT_EQ(window.focusWidget(), searchBox);
        }
    }
}

TEST_F(PatientSearch, NotFoundLeavesTheListAndTheSearchFlagAsTheyWere) {
    searchFor(QStringLiteral("13900000001"));
    ASSERT_EQ(rows(), 1);
    // Looked up as a phone that nobody has. The list and the flag must survive from the search
    // before; the second half repeats this with the flag off.
    searchFor(QStringLiteral("000"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("张三")});
    EXPECT_TRUE(controller->showsSearchResult());

    loadMoreButton->click();  // back from the search result to the first page
    searchFor(QStringLiteral("000"));
    EXPECT_EQ(rows(), 5);
    EXPECT_FALSE(controller->showsSearchResult());
}

TEST_F(PatientSearch, NameOrPhoneModeMatchesPhoneThenNameInRecordOrder) {
    nameOrPhoneMode->setChecked(true);
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"1390", {QStringLiteral("张三"), QStringLiteral("赵六")}},
        {"张", {QStringLiteral("张三")}},
        {"四", {QStringLiteral("李四"), QStringLiteral("一二三四五六七八")}},
        {"2024-3-5", {}},  // record numbers are not searched in this mode
        {"陈", {}},
    };
    // The list is not reloaded between cases. 四 finds 李四 although only 张三 was listed before it, so
    // a search covers all stored patients and not just the rows on show.
    for (const Case& c : cases) {
        searchFor(QString::fromUtf8(c.text));
        EXPECT_EQ(names(), c.expected) << c.text;
        EXPECT_TRUE(controller->showsSearchResult());
        EXPECT_TRUE(searchBox->text().isEmpty());
        EXPECT_EQ(window.focusWidget(), list);
    }
    EXPECT_TRUE(messages.isEmpty());  // a fuzzy search that finds nothing says nothing
}

TEST_F(PatientSearch, NameOrPhoneModeFindsNamesByTheirPinyin) {
    // The phone zs matches as plain text while the name does not (lü bu), whereas 张三 matches by
    // the initials of zhang san.
    storePatient({QStringLiteral("吕布"), QStringLiteral("zs"), QStringLiteral("2024-3-7-8-0-0100")});
    nameOrPhoneMode->setChecked(true);
    // Typed and confirmed with Return, which tests the keyboard path that searchFor() leaves out.
    QTest::keyClicks(searchBox, QStringLiteral("zs"));
    QTest::keyClick(searchBox, Qt::Key_Return);
    // 吕布's telephone field holds the text itself: found either way, listed once, in record order.
    EXPECT_EQ(names(), QStringList({QStringLiteral("张三"), QStringLiteral("吕布")}));
    EXPECT_EQ(window.focusWidget(), list);
    // The capital makes no difference. 王五 matches by its second syllable, and the other name by
    // the 五 in its middle.
    searchFor(QStringLiteral("Wu"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("王五"), QStringLiteral("一二三四五六七八")}));
    // ü is typed as v.
    searchFor(QStringLiteral("lvbu"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("吕布")});
    nameOrPhoneMode->setChecked(false);
    recordNumberMode->setChecked(true);
    // 张三 and 吕布 both matched this text before; by record number neither does, as pinyin and phones
    // play no part in this mode.
    searchFor(QStringLiteral("zs"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PatientSearch, RecordNumberModeMatchesOnlyRecordNumbers) {
    recordNumberMode->setChecked(true);
    searchFor(QStringLiteral("2024-3-5"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("张三"), QStringLiteral("李四")}));
    searchFor(QStringLiteral("张"));
    EXPECT_EQ(rows(), 0);
    // Taken from the middle of 王五's record number. 李四's phone has the same digits but is not
    // looked at.
    searchFor(QStringLiteral("2345678901"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("王五")});
}

TEST_F(PatientSearch, FuzzySearchFindsTheFirstPatientEverCreated) {
    nameOrPhoneMode->setChecked(true);
    searchFor(QStringLiteral("三"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("张三"), QStringLiteral("一二三四五六七八")}));
    // Both items are ticked for a moment, which does no harm because no search runs until the
    // other is cleared.
    recordNumberMode->setChecked(true);
    nameOrPhoneMode->setChecked(false);
    searchFor(QStringLiteral("3123"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("张三")});
}

// The searches answer from texts kept in memory; whatever changed since, they must see.
TEST_F(PatientSearch, FuzzySearchSeesEveryChangeSinceTheLastSearch) {
    nameOrPhoneMode->setChecked(true);
    // This first search has to come before the changes, so that there are texts in memory that
    // could go stale.
    searchFor(QStringLiteral("六"));
    ASSERT_EQ(names(), QStringList({QStringLiteral("赵六"), QStringLiteral("一二三四五六七八")}));

    TableCursor& cursor = qarn::program().cursor;
    ASSERT_TRUE(qarn::program().selectTable(PatientInfoTable));
    ASSERT_TRUE(cursor.find(QStringLiteral("name = ?"), {QStringLiteral("赵六")}));
    // One edit, one deletion and one insertion follow, each of which could be missed separately.
    // The renamed patient keeps its place, so 赵七 is still listed ahead of the last fixture
    // patient.
    ASSERT_TRUE(cursor.edit() && cursor.write(patientcolumn::name, QStringLiteral("赵七")) && cursor.update());
    ASSERT_TRUE(qarn::program().selectTable(PatientInfoTable));
    ASSERT_TRUE(cursor.find(QStringLiteral("name = ?"), {QStringLiteral("李四")}));
    ASSERT_TRUE(cursor.deleteCurrent());
    storePatient({QStringLiteral("孙六"), QStringLiteral("1"), QStringLiteral("2024-3-7-8-0-0100")});

    searchFor(QStringLiteral("六"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("一二三四五六七八"), QStringLiteral("孙六")}));
    searchFor(QStringLiteral("七"));
    EXPECT_EQ(names(), QStringList({QStringLiteral("赵七"), QStringLiteral("一二三四五六七八")}));
    // 李四 was deleted, so only the other name with 四 remains.
    searchFor(QStringLiteral("四"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("一二三四五六七八")});
}

// So many matches are listed without reading them all; each row still shows its own patient.
TEST_F(PatientSearch, AHugeResultListsEveryMatchWithItsTexts) {
    storeNumberedPatients(20005);
    recordNumberMode->setChecked(true);
    searchFor(QStringLiteral("2024-3-5-9-7-3"));
    // The prefix ends in 7-3, which leaves out 李四, whose number goes on with 8-1. 张三 takes row 0,
    // so row n is 患者n and row 20005 is the last.
    ASSERT_EQ(rows(), 20006);  // 张三 and the numbered ones
    EXPECT_EQ(model()->index(0, PatientListModel::NameColumn).data().toString(), QStringLiteral("张三"));
    // Jumps from the first row to the last and then back to row 1, so the texts cannot depend on
    // rows being read in order.
    const QModelIndex last = model()->index(20005, PatientListModel::NameColumn);
    EXPECT_EQ(last.data().toString(), QStringLiteral("患者20005"));
    EXPECT_EQ(model()->index(20005, PatientListModel::RecordIdColumn).data().toString(),
              QStringLiteral("2024-3-5-9-7-320105"));
    EXPECT_EQ(model()->index(1, PatientListModel::PhoneColumn).data().toString(), QStringLiteral("13800000001"));
}

// A text of Latin letters alone is also read as pinyin, in any case; any other text is compared
// as it is.
TEST_F(PatientSearch, FuzzySearchComparesCharactersCaseSensitively) {
    // In the bytes noted here 41 2D are the codes of "A-", but 41 is the second half of a
    // character. A search by bytes would wrongly find this patient; one by characters does not.
    storePatient({QStringLiteral("圓-夾"), QStringLiteral(""), QStringLiteral("r-圓")});  // GBK 88 41 2D 8A 41
    storePatient({QStringLiteral("A-nna"), QString(), QStringLiteral("r-Anna")});
    storePatient({QStringLiteral("a-nna"), QStringLiteral("a"), QStringLiteral("r-anna")});
    nameOrPhoneMode->setChecked(true);
    // The hyphen keeps this from being read as pinyin, so case counts and a-nna is not found.
    searchFor(QStringLiteral("A-"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("A-nna")});
    searchFor(QStringLiteral("夾"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("圓-夾")});
}

TEST_F(PatientSearch, SpecialCharactersAreFoundLiterally) {
    const QStringList texts = {QStringLiteral("O'Brien"),
                               QStringLiteral("50%"),
                               QStringLiteral("a_b"),
                               QStringLiteral("c\\d"),
                               QStringLiteral("\"q\""),
                               QStringLiteral("x' OR '1'='1"),
                               QStringLiteral("DROP TABLE patient_info;--")};
    for (int i = 0; i < texts.size(); ++i) {
        // The same text serves as name and record number, so both modes below can find it. The
        // phones differ and contain none of the texts.
        storePatient({texts[i], QStringLiteral("77%1").arg(i), texts[i]});
    }
    // Decoys for pattern matching: if % and _ acted as wildcards, 50% would also find 50x by name
    // and a_b would find axb by record number.
    storePatient({QStringLiteral("50x"), QStringLiteral("880"), QStringLiteral("axb")});
    for (bool byNameOrPhone : {true, false}) {
        nameOrPhoneMode->setChecked(byNameOrPhone);
        recordNumberMode->setChecked(!byNameOrPhone);
        for (const QString& text : texts) {
            searchFor(text);
            EXPECT_EQ(names(), QStringList{text}) << text.toStdString();
        }
    }
    nameOrPhoneMode->setChecked(false);
    recordNumberMode->setChecked(false);
    searchFor(QStringLiteral("x' OR '1'='1"));  // 12 characters: looked up as a phone, found nowhere
    // The fuzzy searches above give no messages, so the one counted here is the miss of the exact
    // search.
    EXPECT_EQ(messages.size(), 1);
    // The texts that look like SQL were only compared, never run.
    EXPECT_TRUE(qarn::program().database.tableExists(QStringLiteral("patient_info")));
}

TEST_F(PatientSearch, LongAndChineseSearchTexts) {
    // Just fits the box's limit of 50 characters.
    const QString fifty = QString(QStringLiteral("长")).repeated(50);
    storePatient({QStringLiteral("长名"), QStringLiteral("5"), fifty});
    searchFor(fifty);  // exact: 100 GBK bytes, a record number
    EXPECT_EQ(names(), QStringList{QStringLiteral("长名")});
    recordNumberMode->setChecked(true);
    // One character short of the record number, so it matches as a part of it and would fail an
    // exact search.
    searchFor(fifty.left(49));
    EXPECT_EQ(names(), QStringList{QStringLiteral("长名")});
    recordNumberMode->setChecked(false);
    nameOrPhoneMode->setChecked(true);
    // Occurs in both the name and the phone of the same patient, who is listed once.
    searchFor(QStringLiteral("五六七"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("一二三四五六七八")});
}

TEST_F(PatientSearch, EnterInTheSearchBoxOrOnItsButtonSearches) {
    struct Case {
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool searches;
    };
    const Case cases[] = {
        {searchBox, Qt::Key_Return, Qt::NoModifier, true},       {searchBox, Qt::Key_Enter, Qt::KeypadModifier, true},
        {searchButton, Qt::Key_Return, Qt::NoModifier, true},    {searchBox, Qt::Key_Return, Qt::ShiftModifier, false},
        {searchBox, Qt::Key_Return, Qt::ControlModifier, false}, {searchButton, Qt::Key_Return, Qt::AltModifier, false},
    };
    // Starts each case from five rows and a filled box, as a successful search changes both. One
    // row then means the key searched, since the phone shared by two patients gives only the
    // first; five rows mean it was ignored.
    for (const Case& c : cases) {
        loadPatientPage(true);
        searchBox->setText(QStringLiteral("13900000001"));
        QTest::keyClick(c.target, c.key, c.modifiers);
        EXPECT_EQ(rows() == 1, c.searches) << c.target->objectName().toStdString() << " " << c.modifiers;
    }
}

// A QPushButton outside a dialog does not react to Return by itself, so the key has to be handled
// for it. The cleared flag shows that the press went through and brought back the first page.
TEST_F(PatientSearch, EnterOnLoadMorePressesIt) {
    searchFor(QStringLiteral("13900000001"));
    ASSERT_TRUE(controller->showsSearchResult());
    QTest::keyClick(loadMoreButton, Qt::Key_Return);
    EXPECT_FALSE(controller->showsSearchResult());
}

}  // namespace
}  // namespace qarn::test
