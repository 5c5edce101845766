#include "platform/Sound.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// Run only as the child process of the test below: plays through the real player and leaves
// it to the end of the program, as the program itself does, after its event loop or without one.
TEST(SoundAtProgramEnd, DISABLED_PlaysThroughTheRealPlayer) {
    const QString wav = qEnvironmentVariable(wavVariable);
    ASSERT_TRUE(QFile::exists(wav));
    setSoundForTesting(nullptr);
    playSoundFile(wav, true);
    // The player loads the file on a thread of its own; the end must come with the sound in use.
    QTest::qWait(300);
    stopSound();
    playSoundFile(wav);
    if (qEnvironmentVariableIsSet(eventLoopVariable)) {
        QTimer::singleShot(50, QCoreApplication::instance(), &QCoreApplication::quit);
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

}  // namespace
}  // namespace qarn
