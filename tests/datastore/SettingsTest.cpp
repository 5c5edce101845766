/*
 * Pins down how Settings finds, decodes and edits entries of an ini file, down to the single byte.
 * A test usually lays down raw bytes with setBytes, reads or writes through Settings, and compares
 * the whole file with the bytes it expects. Whole-file comparison is what shows that a write
 * leaves unrelated lines alone. Several tests write more than once to the same file, so later
 * expectations build on earlier writes. The temporary folder in the fixture is new for each test.
 */
#include "SettingsTestSupport.h"

#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"
#include "text/GbkText.h"

#include <gtest/gtest.h>

namespace qarn::test {
namespace {

namespace k = settingkeys;

using SettingsReadWrite = SettingsFileTest;

TEST_F(SettingsReadWrite, MissingFileSectionOrKeyReadsEmpty) {
    EXPECT_EQ(settings().read(k::printSection, k::treatmentNumber), QString());
    // The read above must not have created the file: writeDefaultSettings leaves an existing file
    // as it is, so an empty one would keep the defaults out.
    EXPECT_FALSE(settings().fileExists());
    setBytes(gbkLines(QStringLiteral("[打印内容]\n诊疗号=1")));
    EXPECT_EQ(settings().read(k::clinicSection, k::clinicName), QString());
    EXPECT_EQ(settings().read(k::printSection, k::chiefComplaint), QString());
    // A key belongs to its own section only.
    EXPECT_EQ(settings().read(k::otherSection, k::treatmentNumber), QString());
}

TEST_F(SettingsReadWrite, ChineseKeysAndValuesReadBackUnchanged) {
    // Brackets, "=", ";" and closing backslashes are plain text inside a value. The empty value
    // has to stay last, because the final check expects the file as that write leaves it.
    const QString values[] = {
        QStringLiteral("【处方】"),
        QStringLiteral("仁心堂中医诊所"),
        QStringLiteral("/home/医生/备份 目录/"),
        QStringLiteral("C:\\备份\\"),
        QStringLiteral("中]文[=;"),
        QStringLiteral("𠀀𠀁"),  // outside GBK, kept through GB18030
        QString(),
    };
    Settings s = settings();
    for (const QString& value : values) {
        ASSERT_TRUE(s.write(k::clinicSection, k::clinicName, value));
        // A second Settings object reads the value, so it has to come from the file and not from
        // anything the writing object might hold.
        EXPECT_EQ(Settings(path()).read(k::clinicSection, k::clinicName), value) << value.toStdString();
    }
    // Seven writes of the same key leave one line: each replaced the one before instead of adding
    // to it.
    EXPECT_EQ(bytes(), gbkLines(QStringLiteral("[诊所机构信息]\n诊所名称=")));
}

TEST_F(SettingsReadWrite, SectionsAndKeysMatchRegardlessOfCaseAndBlanks) {
    setBytes("  [ Print ]  \r\n  Switch  =  1  \r\nQuoted=\"  two words \"\r\n");
    Settings s = settings();
    EXPECT_EQ(s.read(QStringLiteral("PRINT"), QStringLiteral("switch")), QStringLiteral("1"));
    // Blanks around a bare value are cut off. Quotes protect the blanks inside them and are
    // themselves removed on reading.
    EXPECT_EQ(s.read(QStringLiteral("print"), QStringLiteral("QUOTED")), QStringLiteral("  two words "));

    ASSERT_TRUE(s.write(QStringLiteral("print"), QStringLiteral("SWITCH"), QStringLiteral("0")));
    // The file's own spelling of the key and the blanks up to the value survive the write; "
    // Switch  =  1  " becomes "  Switch  =  0", losing just the blanks behind the old value.
    EXPECT_EQ(bytes(), "  [ Print ]  \r\n  Switch  =  0\r\nQuoted=\"  two words \"\r\n");
}

TEST_F(SettingsReadWrite, FirstMatchingSectionAndKeyWin) {
    setBytes("[a]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\nonly=4\r\n");
    Settings s = settings();
    EXPECT_EQ(s.read(QStringLiteral("a"), QStringLiteral("k")), QStringLiteral("1"));
    // The search ends with the first section that matches, even if the key stands in a later
    // section of the same name.
    EXPECT_EQ(s.read(QStringLiteral("a"), QStringLiteral("only")), QString());

    ASSERT_TRUE(s.write(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("9")));
    ASSERT_TRUE(s.write(QStringLiteral("a"), QStringLiteral("only"), QStringLiteral("5")));
    // The write follows the same rule as the read. The first k becomes 9 while k=2 and k=3 stay,
    // and only=5 is added to the first section although [A] already has only=4.
    EXPECT_EQ(bytes(), "[a]\r\nk=9\r\nk=2\r\nonly=5\r\n[A]\r\nk=3\r\nonly=4\r\n");
}

// GBK trail bytes can be "[", "]" or "\": brackets are looked for in the decoded line.
TEST_F(SettingsReadWrite, TrailBytesThatLookLikeBracketsAreText) {
    const QByteArray brackety("\xD6\x5D\xD6\x5B\x81\x5C");
    // The second line contains the byte of "]" as half of a character but no real closing bracket,
    // so it opens no section and the k after it still belongs to [s]. The fourth line ends in a
    // real bracket and does open one.
    setBytes("[s]\r\n[" + brackety + "\r\nk=" + brackety + "\r\n[" + brackety + "]\r\nk=2\r\n");
    Settings s = settings();
    EXPECT_EQ(s.read(QStringLiteral("s"), QStringLiteral("k")), fromGbk(brackety));
    EXPECT_EQ(s.read(fromGbk(brackety), QStringLiteral("k")), QStringLiteral("2"));
}

TEST_F(SettingsReadWrite, LongValuesAreReadUpTo10239BytesWithoutSplittingACharacter) {
    // Two bytes each in GBK, so 12000 bytes. The limit of 10239 bytes holds 5119 whole characters,
    // 10238 bytes; one more would need 10240. The ASCII value fills the limit exactly.
    const QString chinese = QString(6000, QChar(0x4E2D));
    const QString ascii = QString(20000, QLatin1Char('a'));
    Settings s = settings();
    ASSERT_TRUE(s.write(QStringLiteral("s"), QStringLiteral("chinese"), chinese));
    ASSERT_TRUE(s.write(QStringLiteral("s"), QStringLiteral("ascii"), ascii));
    EXPECT_EQ(s.read(QStringLiteral("s"), QStringLiteral("chinese")), chinese.left(5119));
    EXPECT_EQ(s.read(QStringLiteral("s"), QStringLiteral("ascii")), ascii.left(10239));
    // The file keeps the whole value.
    EXPECT_EQ(bytes(), "[s]\r\nchinese=" + toGbk(chinese) + "\r\nascii=" + ascii.toLatin1() + "\r\n");
}

// Comments, blank lines, lines without "=", mixed line endings, bad bytes and a last line
// without an ending survive a write byte for byte; only the changed line differs.
TEST_F(SettingsReadWrite, WritingOneKeyLeavesEveryOtherByteAsItWas) {
    // Longer than the 10239 bytes a read returns. A write that rebuilt the file from values it had
    // read would cut this line short.
    const QByteArray longValue(12000, 'x');
    const QByteArray before = "; " + toGbk(QStringLiteral("说明")) + "\r\n" + toGbk(QStringLiteral("[打印内容]")) +
                              "\n" + toGbk(QStringLiteral("诊疗号=0")) + "\r\nno equals sign\r\n\r\n \t\n" +
                              toGbk(QStringLiteral("主诉=")) + "\x81\xFF bad \x80\r\nlong=" + longValue + "\r\n" +
                              toGbk(QStringLiteral("[其他设置]")) + "\r\n" + toGbk(QStringLiteral("模糊搜索=2"));
    setBytes(before);
    Settings s = settings();
    EXPECT_EQ(s.read(k::printSection, k::treatmentNumber), QStringLiteral("0"));
    EXPECT_EQ(s.read(k::otherSection, k::fuzzySearch), QStringLiteral("2"));
    EXPECT_EQ(s.read(QStringLiteral("打印内容"), QStringLiteral("long")).size(), 10239);
    // The reading shows undecodable bytes as U+FFFD, while the file keeps the original bytes, as
    // the comparisons below require.
    EXPECT_TRUE(s.read(k::printSection, k::chiefComplaint).endsWith(QStringLiteral(" bad ") + QChar(0xFFFD)));

    ASSERT_TRUE(s.write(k::printSection, k::treatmentNumber, QStringLiteral("1")));
    QByteArray expected = before;
    expected.replace(toGbk(QStringLiteral("诊疗号=0")), toGbk(QStringLiteral("诊疗号=1")));
    EXPECT_EQ(bytes(), expected);

    // A new key follows the last key of its section; a new section goes to the end, and
    // the last line gets the ending it lacked.
    ASSERT_TRUE(s.write(k::printSection, k::department, QStringLiteral("内科")));
    ASSERT_TRUE(s.write(k::upgradeSection, k::upgradeVersion, QStringLiteral("4")));
    expected.replace("long=" + longValue + "\r\n",
                     "long=" + longValue + "\r\n" + toGbk(QStringLiteral("科室=内科")) + "\r\n");
    // The first "\r\n" is the ending missing from the old last line; without it the new section
    // heading would be glued to that line's value.
    expected += "\r\n" + gbkLines(QStringLiteral("[升级相关]\n升级版本=4"));
    EXPECT_EQ(bytes(), expected);
}

TEST_F(SettingsReadWrite, FileWithUtf8MarkIsReadAndWrittenAsUtf8) {
    // The mark is part of the expected bytes too, so the write has to keep it at the front and
    // encode the new line as UTF-8.
    const QByteArray before = "\xEF\xBB\xBF" + QStringLiteral("[打印内容]\r\n诊疗号=0\r\n").toUtf8();
    setBytes(before);
    Settings s = settings();
    EXPECT_EQ(s.read(k::printSection, k::treatmentNumber), QStringLiteral("0"));
    ASSERT_TRUE(s.write(k::printSection, k::chiefComplaint, QStringLiteral("是")));
    EXPECT_EQ(bytes(), before + QStringLiteral("主诉=是\r\n").toUtf8());
}

// A file a text editor saved keeps its encoding and line ends: GBK stays GBK, UTF-8 (with or
// without a byte-order mark) stays UTF-8, and new lines take the file's own line end.
TEST_F(SettingsReadWrite, KeepsTheEncodingAndLineEndsOfTheFile) {
    using Encode = QByteArray (*)(const QString&);
    const Encode gbk = [](const QString& text) { return toGbk(text); };
    const Encode utf8 = [](const QString& text) { return text.toUtf8(); };
    // The UTF-8 LF and UTF-8 CR files carry no mark, so their encoding has to be told from the
    // bytes alone.
    const struct {
        const char* name;
        Encode encode;
        QByteArray mark;
        QString end;
    } cases[] = {
        {"GBK CRLF", gbk, {}, QStringLiteral("\r\n")},
        {"GBK CR", gbk, {}, QStringLiteral("\r")},
        {"UTF-8 LF", utf8, {}, QStringLiteral("\n")},
        {"UTF-8 CR", utf8, {}, QStringLiteral("\r")},
        {"UTF-8 with mark CRLF", utf8, "\xEF\xBB\xBF", QStringLiteral("\r\n")},
    };
    // The end is added once more after joining, so the last line is terminated as well.
    const auto lines = [](const QStringList& texts, const QString& end) { return texts.join(end) + end; };
    for (const auto& c : cases) {
        setBytes(c.mark + c.encode(lines({QStringLiteral("[诊所机构信息]"), QStringLiteral("诊所名称=仁心堂"),
                                          QStringLiteral("联系电话=123")},
                                         c.end)));
        Settings s = settings();
        EXPECT_EQ(s.read(k::clinicSection, k::clinicName), QStringLiteral("仁心堂")) << c.name;
        EXPECT_EQ(s.read(k::clinicSection, k::clinicPhone), QStringLiteral("123")) << c.name;

        // Three kinds of write in turn: a changed value, a new key in an existing section, and a
        // new section. The last two add lines, which must take the file's own line end.
        ASSERT_TRUE(s.write(k::clinicSection, k::clinicName, QStringLiteral("德济堂"))) << c.name;
        ASSERT_TRUE(s.write(k::clinicSection, k::legalRepresentative, QStringLiteral("张三"))) << c.name;
        ASSERT_TRUE(s.write(k::databaseSection, k::backupSwitch, QStringLiteral("真"))) << c.name;
        const QByteArray expected =
            c.mark + c.encode(lines({QStringLiteral("[诊所机构信息]"), QStringLiteral("诊所名称=德济堂"),
                                     QStringLiteral("联系电话=123"), QStringLiteral("法人姓名=张三"),
                                     QStringLiteral("[数据库]"), QStringLiteral("备份开关=真")},
                                    c.end));
        // Compared as hex so that a failure shows which bytes differ, including CR and LF.
        EXPECT_EQ(bytes().toHex(' ').toStdString(), expected.toHex(' ').toStdString()) << c.name;
        EXPECT_EQ(Settings(path()).read(k::databaseSection, k::backupSwitch), QStringLiteral("真")) << c.name;
    }
}

TEST_F(SettingsReadWrite, RefusesWhatCouldNotBeReadBackAsWritten) {
    setBytes(gbkLines(QStringLiteral("[诊所机构信息]\n诊所名称=老店")));
    const QByteArray before = bytes();
    Settings s = settings();
    // Written as it is, this value would end its line and smuggle in a second section with a
    // setting of its own; the last check of this test looks for that setting.
    EXPECT_FALSE(s.write(k::clinicSection, k::clinicName, QStringLiteral("新店\r\n[数据库]\r\n备份开关=真")));
    // The line "a=b=1" would read back as key a with the value "b=1".
    EXPECT_FALSE(s.write(k::clinicSection, QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_FALSE(s.write(k::clinicSection, QString(), QStringLiteral("1")));
    // A line break would split the section heading over two lines, and neither would be a heading.
    EXPECT_FALSE(s.write(QStringLiteral("a\nb"), k::clinicName, QStringLiteral("1")));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(s.read(k::databaseSection, k::backupSwitch), QString());
}

}  // namespace
}  // namespace qarn::test
