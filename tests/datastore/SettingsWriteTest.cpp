/*
 * Checks that a settings file is written as a whole or not at all, for the defaults of a first
 * start, for single writes and for batches. Interruptions are brought about in two ways:
 * failNextFileReplacementAfter makes one replacement fail inside the process, and a forked child
 * is killed while it writes. Afterwards the tests compare the file's bytes and, where temporary
 * files matter, the listing of its folder. Batches and defaults are also held to the bytes that
 * the same entries give when written one by one. A kill can leave temporary files behind, which
 * removeLeftoverTemporaryFiles clears away.
 */
#include "DatastoreTesting.h"
#include "SettingsTestSupport.h"

#include "datastore/Settings.h"
#include "datastore/SettingsFile.h"
#include "datastore/SettingsKeys.h"

#include <iconv.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <random>
#include <thread>

namespace qarn::test {
namespace {

namespace k = settingkeys;

// Decodes with glibc's own GBK table, independent of the program's converter; empty
// optional when the bytes are not valid GBK.
std::optional<QString> decodeGbkWithIconv(const QByteArray& bytes) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A GBK character of two bytes becomes at most three in UTF-8 and ASCII stays at one, so twice
    // the input is enough. The extra 16 keep the buffer from being empty for empty input.
    QByteArray output(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    // Closed before the result is looked at, so the descriptor is released on the failing path
    // too.
    iconv_close(cd);
    if (result == size_t(-1) || inLeft != 0) return std::nullopt;
    // iconv lowers outLeft by what it writes. Two Chinese characters, 4 bytes, give a buffer of
    // 24; 6 bytes are written, 18 are left, and 24 - 18 keeps 6.
    output.truncate(output.size() - qsizetype(outLeft));
    return QString::fromUtf8(output);
}

// The order of lines matters, as the file is compared as a whole. Adjacent literals join, so
// 自定义打印日期= and the 0 in the next literal form one line.
const QString defaultFileText = QStringLiteral(
    "[打印内容]\r\n诊疗号=1\r\n主诉=1\r\n现病史=1\r\n体格检查=1\r\n既往史=1\r\n诊断=1\r\n治疗原则=1\r\n处方=1\r\n"
    "医生批注=1\r\n备注=1\r\n诊疗医师=1\r\n就诊日期=1\r\n备注标题类型=0\r\n处方处治标题=【处方】\r\n自定义打印日期="
    "0\r\n"
    "新建病例显示打印处置单病历单=1\r\n医师签字=1\r\n病例打印日期=1\r\n[其他设置]\r\n模糊搜索=1\r\n");

using DefaultSettings = SettingsFileTest;

TEST_F(DefaultSettings, FirstStartWritesTheDefaultsInOrderAsGbk) {
    Settings s = settings();
    ASSERT_TRUE(writeDefaultSettings(s));
    // Both sides are optionals, so bytes that are not valid GBK give an empty one and fail the
    // comparison instead of being read.
    EXPECT_EQ(decodeGbkWithIconv(bytes()), std::optional<QString>(defaultFileText));
    EXPECT_EQ(s.read(k::printSection, k::prescriptionHeading), QStringLiteral("【处方】"));
    // The department switch is not among the defaults, so it reads as empty, which callers must
    // expect after a first start.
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
            // Strips the two brackets: "[其他设置]" has 6 characters, and 4 are taken from position 1.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // The first "=" separates key and value, so anything after it, even another "=", would
        // belong to the value.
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
    // An existing file counts as success, although nothing is written and missing keys are not
    // filled in.
    EXPECT_TRUE(writeDefaultSettings(s));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(s.read(k::printSection, k::chiefComplaint), QString());
}

using AtomicSettingsWrite = SettingsFileTest;

TEST_F(AtomicSettingsWrite, AnInterruptedWriteLeavesTheOldFileWhole) {
    Settings s = settings();
    ASSERT_TRUE(writeDefaultSettings(s));
    const QByteArray before = bytes();

    // Arms a failure that the next replacement uses up, so it has to stand directly before the
    // write under test.
    failNextFileReplacementAfter(20);
    EXPECT_FALSE(s.write(k::clinicSection, k::clinicName, QStringLiteral("仁心堂")));
    EXPECT_EQ(bytes(), before);
    // The failed write has also cleared away its own temporary file.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("qarn_setting.ini")});

    // The failure was for one write only.
    EXPECT_TRUE(s.write(k::clinicSection, k::clinicName, QStringLiteral("仁心堂")));
    EXPECT_EQ(s.read(k::clinicSection, k::clinicName), QStringLiteral("仁心堂"));
}

TEST_F(AtomicSettingsWrite, AnInterruptedFirstWriteLeavesNoFile) {
    Settings s = settings();
    failNextFileReplacementAfter(5);
    EXPECT_FALSE(writeDefaultSettings(s));
    // A partial file left here would count as existing at the next start, and the defaults would
    // then not be written.
    EXPECT_FALSE(s.fileExists());
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(AtomicSettingsWrite, FailsWhereTheFileCannotBeMadeOrRead) {
    // A folder in the file's place cannot be read, so it is never replaced.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("qarn_setting.ini")));
    Settings s = settings();
    EXPECT_FALSE(s.write(k::printSection, k::treatmentNumber, QStringLiteral("1")));
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // Reading reports nothing special for an unreadable path; the caller gets the same empty text
    // as for a missing key.
    EXPECT_EQ(s.read(k::printSection, k::treatmentNumber), QString());

    // A file where the folder should be.
    QFile notAFolder(path() + QStringLiteral("x"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // The path runs through a regular file, so neither the settings file nor a temporary file
    // beside it can be created.
    Settings underFile(notAFolder.fileName() + QStringLiteral("/qarn_setting.ini"));
    EXPECT_FALSE(underFile.write(k::printSection, k::treatmentNumber, QStringLiteral("1")));
    EXPECT_FALSE(writeDefaultSettings(underFile));
}

using BatchSettingsWrite = SettingsFileTest;

TEST_F(BatchSettingsWrite, WritesEveryKeyAsTheSameWritesOneByOne) {
    setBytes(gbkLines(QStringLiteral("[诊所机构信息]\n诊所名称=老店")));
    const QString otherPath = QDir(folder_.path()).filePath(QStringLiteral("one_by_one.ini"));
    // Both files must start with the same content, or the comparison of bytes below would say
    // nothing about the two ways of writing.
    ASSERT_TRUE(QFile::copy(path(), otherPath));
    const std::vector<SettingsEntry> entries = {
        {k::clinicSection, k::clinicName, QStringLiteral("仁心堂")},
        {k::clinicSection, k::clinicPhone, QStringLiteral("0571-1234")},
        {k::databaseSection, k::backupSwitch, QStringLiteral("真")},
        {k::databaseSection, k::backupMoment, QStringLiteral("2")},
    };
    Settings oneByOne(otherPath);
    for (const SettingsEntry& e : entries) ASSERT_TRUE(oneByOne.write(e.section, e.key, e.value));

    Settings s = settings();
    ASSERT_TRUE(s.writeAll(entries));
    EXPECT_EQ(bytes(), fileBytes(otherPath));
    for (const SettingsEntry& e : entries) EXPECT_EQ(s.read(e.section, e.key), e.value);
}

TEST_F(BatchSettingsWrite, WritesNothingWhenAnyEntryIsRefusedOrTheReplacementFails) {
    setBytes(gbkLines(QStringLiteral("[诊所机构信息]\n诊所名称=老店")));
    const QByteArray before = bytes();
    Settings s = settings();
    // The first entry is acceptable by itself. It must still not reach the file, because the
    // second one is refused for the "=" in its key.
    EXPECT_FALSE(s.writeAll({{k::clinicSection, k::clinicName, QStringLiteral("新店")},
                             {k::clinicSection, QStringLiteral("a=b"), QStringLiteral("1")}}));
    EXPECT_EQ(bytes(), before);

    failNextFileReplacementAfter(10);
    EXPECT_FALSE(s.writeAll({{k::clinicSection, k::clinicName, QStringLiteral("新店")},
                             {k::databaseSection, k::backupSwitch, QStringLiteral("真")}}));
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("qarn_setting.ini")});

    QFile::remove(path());
    // An empty batch is a success that does not touch the disk; it does not even create a missing
    // file.
    EXPECT_TRUE(s.writeAll({}));
    EXPECT_FALSE(s.fileExists());
}

// A program killed at any moment of a batch write leaves the file with every value of one
// batch: the two keys, in two sections, always hold the same number.
TEST_F(BatchSettingsWrite, AKillAtAnyMomentLeavesOneWholeBatch) {
    const auto batch = [](const QString& value) {
        return std::vector<SettingsEntry>{{k::clinicSection, k::clinicName, value},
                                          {k::databaseSection, k::backupFolder, value}};
    };
    Settings s = settings();
    // Written before the first child starts, so both keys have a value even if a child is killed
    // before it completes a write.
    ASSERT_TRUE(s.writeAll(batch(QStringLiteral("0"))));
    // The seed is printed with a failure, so the same sequence of delays can be used again, though
    // the timing of the processes still varies.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int round = 1; round <= 50; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Settings writer(path());
            // The child loops until it is killed, so it does not run on into the rest of the test.
            // Round 3 starts at 3000000, which keeps its values apart from those of other rounds
            // as long as a round stays under a million writes.
            for (int n = round * 1000000;; ++n) writer.writeAll(batch(QString::number(n)));
        }
        // Waits 500 to 15499 microseconds, so the kill lands at varying points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 15000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waits for the child to be gone before the file is read, so no write can fall between the
        // two reads below. It also clears the ended process from the system.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QString first = s.read(k::clinicSection, k::clinicName);
        EXPECT_FALSE(first.isEmpty()) << "round " << round << ", seed " << seed;
        // The value may come from this round or an earlier one; what counts is that both sections
        // hold the same one.
        EXPECT_EQ(s.read(k::databaseSection, k::backupFolder), first) << "round " << round << ", seed " << seed;
    }
    // Whatever temporary files the kills left, the next start removes.
    s.removeLeftoverTemporaryFiles();
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("qarn_setting.ini")});
}

TEST_F(BatchSettingsWrite, StartUpRemovesOnlyTheTemporaryFilesOfKilledWrites) {
    setBytes(gbkLines(QStringLiteral("[诊所机构信息]\n诊所名称=老店")));
    const QString folder = folder_.path() + QLatin1Char('/');
    // A name is taken for a leftover when the settings file's own name is followed by
    // ".qarn-save-" and eight characters in lower case, with nothing after them. Seven or nine
    // characters, capitals, a further ending or another file's name keep a file in place.
    const struct {
        const char* name;
        bool removed;
    } files[] = {
        {"qarn_setting.ini.qarn-save-a1b2c3d4", true},
        {"qarn_setting.ini.qarn-save-00000000", true},
        {"qarn_setting.ini.bak", false},
        {"qarn_setting.ini.backup", false},
        {"qarn_setting.ini.qarn-save-a1b2c3d", false},
        {"qarn_setting.ini.qarn-save-a1b2c3d4e", false},
        {"qarn_setting.ini.qarn-save-A1B2C3D4", false},
        {"other.ini.qarn-save-a1b2c3d4", false},
        {"qarn_setting.ini.qarn-save-a1b2c3d4.txt", false},
    };
    for (const auto& f : files) ASSERT_TRUE(writeFile(folder + QString::fromLatin1(f.name), "x"));
    // A folder or a link of that name is no file a write left.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("qarn_setting.ini.qarn-save-dddddddd")));
    // The link points to a regular file that exists, so a check that followed links would mistake
    // it for a leftover.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("qarn_setting.ini.bak"),
                            folder + QStringLiteral("qarn_setting.ini.qarn-save-11111111")));

    // The result is the number of files removed, here the two marked true; the folder and the link
    // are not counted.
    EXPECT_EQ(settings().removeLeftoverTemporaryFiles(), 2);
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(folder + QString::fromLatin1(f.name)), !f.removed) << f.name;
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("qarn_setting.ini.qarn-save-dddddddd")).isDir());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("qarn_setting.ini.qarn-save-11111111")).isSymLink());
    EXPECT_EQ(settings().read(k::clinicSection, k::clinicName), QStringLiteral("老店"));
}

}  // namespace
}  // namespace qarn::test
