#include "platform/PluginLoading.h"
#include "platform/Sound.h"
#include "platform/SoundOutput.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace qarn {
namespace {

// A tenth of a second of silence as a 16-bit mono WAV file.
bool writeSilentWav(const QString& path) {
    const quint32 samples = 4410;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    bytes.append(QByteArray(samples * 2, '\0'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char* const wavVariable = "QARN_TEST_WAV";
const char* const eventLoopVariable = "QARN_TEST_EVENT_LOOP";

// Run only as the child process of the test below: plays through the real player of the sound
// plugin and leaves it to the end of the program, as the program itself does, after its event
// loop or without one.
TEST(SoundAtProgramEnd, DISABLED_PlaysThroughTheRealPlayer) {
    const QString wav = qEnvironmentVariable(wavVariable);
    ASSERT_TRUE(QFile::exists(wav));
    setSoundForTesting(nullptr);
    auto* output = loadPlugin<SoundOutput>(QStringLiteral(QARN_BUILD_RUN_DIR), QStringLiteral("qarn_sound"));
    ASSERT_TRUE(output);
    // Asked for before the player is there, as the start sound is.
    playSoundFile(wav, true);
    setSoundOutput(output);
    // The player reads the file on a thread of its own; the end must come with the sound in use.
    ASSERT_TRUE(test::waitFor([output] { return !output->isLoading(); }, 30000));
    stopSound();
    playSoundFile(wav);
    if (qEnvironmentVariableIsSet(eventLoopVariable)) {
        // The loop ends at its first turn, with the sound still playing.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
}

// The application ends with main's scope; a player still alive after it must not take the
// program down with it.
TEST(SoundAtProgramEnd, TheProgramEndsNormallyAfterPlayingASound) {
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("启动.WAV"));
    ASSERT_TRUE(writeSilentWav(wav));
    for (const bool eventLoop : {true, false}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(wavVariable), wav);
        if (eventLoop) environment.insert(QString::fromLatin1(eventLoopVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=SoundAtProgramEnd.DISABLED_PlaysThroughTheRealPlayer")});
        ASSERT_TRUE(child.waitForFinished(60000)) << "event loop " << eventLoop;
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "event loop " << eventLoop;
        EXPECT_EQ(child.exitCode(), 0) << "event loop " << eventLoop;
    }
}


// Records what reaches the player.
class RecordingOutput : public SoundOutput {
public:
    void play(const QString& path, bool loop) override { played.append(path + (loop ? QStringLiteral(" loop") : QString())); }
    void stop() override { played.append(QStringLiteral("stop")); }
    bool isLoading() const override { return false; }
    QStringList played;
};

class SoundBeforeItsOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setSoundForTesting(nullptr);
        clearSoundOutputForTesting();
    }
    void TearDown() override { clearSoundOutputForTesting(); }
    RecordingOutput output;
};

TEST_F(SoundBeforeItsOutput, TheNewestCueWaitsAndALateStartSoundIsDropped) {
    const struct {
        const char* what;
        int dropAfterMs;
        QStringList played;
    } cases[] = {
        {"waits as long as it takes", -1, {QStringLiteral("b.wav loop")}},
        {"comes in time", 60000, {QStringLiteral("b.wav loop")}},
        {"comes too late", 0, {}},
    };
    for (const auto& c : cases) {
        clearSoundOutputForTesting();
        output.played.clear();
        playSoundFile(QStringLiteral("a.wav"));
        playSoundFile(QStringLiteral("b.wav"), true, c.dropAfterMs);
        setSoundOutput(&output);
        EXPECT_EQ(output.played, c.played) << c.what;
        // Once there, the output plays every cue at once, however late.
        playSoundFile(QStringLiteral("c.wav"), false, 0);
        EXPECT_EQ(output.played.value(c.played.size()), QStringLiteral("c.wav")) << c.what;
    }
}

TEST_F(SoundBeforeItsOutput, AStoppedCueNeverPlaysAndAMissingOutputLeavesTheProgramSilent) {
    playSoundFile(QStringLiteral("a.wav"), true);
    stopSound();
    setSoundOutput(&output);
    EXPECT_TRUE(output.played.isEmpty());

    clearSoundOutputForTesting();
    playSoundFile(QStringLiteral("a.wav"));
    setSoundOutput(nullptr);
    playSoundFile(QStringLiteral("b.wav"));
    stopSound();
    // An output that comes after all still plays from then on, but not what was asked before.
    setSoundOutput(&output);
    playSoundFile(QStringLiteral("c.wav"));
    EXPECT_EQ(output.played, QStringList{QStringLiteral("c.wav")});
}

}  // namespace
}  // namespace qarn
