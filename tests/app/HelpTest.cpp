/*
 * Compares the install command in the help page with the one in the readme, word by word and in
 * order, so that the two texts cannot drift apart.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace qarn {
namespace {

QString sourceFile(const char* path) {
    QFile file(QStringLiteral(QARN_SOURCE_DIR "/") + QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// The words of the first "sudo apt install" command in the text, without its line continuations.
QStringList aptInstallCommand(const QString& text) {
    // The inner group takes the lines that end in a backslash, and the rest takes the last line of
    // the command.
    static const QRegularExpression command(QStringLiteral("sudo apt install((?:[^\\n]*\\\\\\n)*[^\\n]*)"));
    const QRegularExpressionMatch match = command.match(text);
    QStringList words = match.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("\\"));
    return words;
}

TEST(Help, InstallsTheSamePackagesAsTheReadme) {
    const QStringList readme = aptInstallCommand(sourceFile("README.md"));
    // Two texts without a command would give equal empty lists, so an empty one has to fail here.
    ASSERT_FALSE(readme.isEmpty());
    EXPECT_EQ(aptInstallCommand(sourceFile("resources/help/index.html")).join(u' ').toStdString(),
              readme.join(u' ').toStdString());
}

}  // namespace
}  // namespace qarn
