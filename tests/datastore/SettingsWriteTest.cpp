#include "SettingsTestSupport.h"

#include "datastore/Settings.h"
#include "datastore/SettingsFile.h"
#include "datastore/SettingsKeys.h"

#include <iconv.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

namespace qarn::test {
namespace {

namespace k = settingkeys;

// Decodes with glibc's own GBK table, independent of the program's converter; empty
// optional when the bytes are not valid GBK.
std::optional<QString> decodeGbkWithIconv(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    QByteArray output(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1) || inLeft != 0) return std::nullopt;
    output.truncate(output.size() - qsizetype(outLeft));
    return QString::fromUtf8(output);
}

const QString defaultFileText = QStringLiteral(
    "[打印内容]\r\n诊疗号=1\r\n主诉=1\r\n现病史=1\r\n体格检查=1\r\n既往史=1\r\n诊断=1\r\n治疗原则=1\r\n处方=1\r\n"
    "医生批注=1\r\n备注=1\r\n诊疗医师=1\r\n就诊日期=1\r\n备注标题类型=0\r\n处方处治标题=【处方】\r\n自定义打印日期="
    "0\r\n"
    "新建病例显示打印处置单病历单=1\r\n医师签字=1\r\n病例打印日期=1\r\n[其他设置]\r\n模糊搜索=1\r\n");

using DefaultSettings = SettingsFileTest;

TEST_F(DefaultSettings, FirstStartWritesTheDefaultsInOrderAsGbk) {
    Settings s = settings();
    ASSERT_TRUE(writeDefaultSettings(s));
    EXPECT_EQ(decodeGbkWithIconv(bytes()), std::optional<QString>(defaultFileText));
    EXPECT_EQ(s.read(k::printSection, k::prescriptionHeading), QStringLiteral("【处方】"));
    EXPECT_EQ(s.read(k::printSection, k::department), QString());
    EXPECT_EQ(s.read(k::clinicSection, k::clinicName), QString());
}

TEST_F(DefaultSettings, AreWhatTheSameWritesOneByOneGive) {
    const QString otherPath = QDir(folder_.path()).filePath(QStringLiteral("one_by_one.ini"));
    Settings oneByOne(otherPath);
    const QStringList lines = defaultFileText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QString section;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        ASSERT_TRUE(oneByOne.write(section, line.left(equals), line.mid(equals + 1)));
    }
    Settings s = settings();
    ASSERT_TRUE(writeDefaultSettings(s));
    QFile other(otherPath);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes(), other.readAll());
}

TEST_F(DefaultSettings, AnExistingFileIsLeftAsItIsEvenWithKeysMissing) {
    setBytes(gbkLines(QStringLiteral("[打印内容]\n诊疗号=0")));
    const QByteArray before = bytes();
    Settings s = settings();
    EXPECT_TRUE(writeDefaultSettings(s));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(s.read(k::printSection, k::chiefComplaint), QString());
}

using AtomicSettingsWrite = SettingsFileTest;

TEST_F(AtomicSettingsWrite, AnInterruptedWriteLeavesTheOldFileWhole) {
    Settings s = settings();
    ASSERT_TRUE(writeDefaultSettings(s));
    const QByteArray before = bytes();

    failNextFileReplacementAfter(20);
    EXPECT_FALSE(s.write(k::clinicSection, k::clinicName, QStringLiteral("仁心堂")));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("qarn_setting.ini")});

    // The failure was for one write only.
    EXPECT_TRUE(s.write(k::clinicSection, k::clinicName, QStringLiteral("仁心堂")));
    EXPECT_EQ(s.read(k::clinicSection, k::clinicName), QStringLiteral("仁心堂"));
}

TEST_F(AtomicSettingsWrite, AnInterruptedFirstWriteLeavesNoFile) {
    Settings s = settings();
    failNextFileReplacementAfter(5);
    EXPECT_FALSE(writeDefaultSettings(s));
    EXPECT_FALSE(s.fileExists());
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(AtomicSettingsWrite, FailsWhereTheFileCannotBeMadeOrRead) {
    // A folder in the file's place cannot be read, so it is never replaced.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("qarn_setting.ini")));
    Settings s = settings();
    EXPECT_FALSE(s.write(k::printSection, k::treatmentNumber, QStringLiteral("1")));
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(s.read(k::printSection, k::treatmentNumber), QString());

    // A file where the folder should be.
    QFile notAFolder(path() + QStringLiteral("x"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    Settings underFile(notAFolder.fileName() + QStringLiteral("/qarn_setting.ini"));
    EXPECT_FALSE(underFile.write(k::printSection, k::treatmentNumber, QStringLiteral("1")));
    EXPECT_FALSE(writeDefaultSettings(underFile));
}

}  // namespace
}  // namespace qarn::test
