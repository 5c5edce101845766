/*
 * Checks that commit ids written to a file for one server are read back for that server alone,
 * even when damaged lines follow them.
 */
#include "server/UnknownCommitsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qarn {
namespace {

// Only the ids kept for the same server are asked about again; a damaged line is left out.
TEST(UnknownCommitsFileTest, KeepsTheIdsOfItsOwnServerOnly) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("qarn_unknown_saves.txt"));
    const QString server = QStringLiteral("192.168.1.10:5432/qarn");
    ASSERT_TRUE(writeUnknownCommits(file, server, {"7301", "7302"}));
    EXPECT_EQ(readUnknownCommits(file, server), (std::vector<QByteArray>{"7301", "7302"}));
    EXPECT_TRUE(readUnknownCommits(file, QStringLiteral("192.168.1.11:5432/qarn")).empty());

    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    // Letters, SQL text and a number too large for 64 bits are dropped, while 7303 counts although
    // no line break ends it.
    damaged.write("12ab\n'; DROP TABLE cases; --\n99999999999999999999999\n7303");
    damaged.close();
    EXPECT_EQ(readUnknownCommits(file, server), (std::vector<QByteArray>{"7301", "7302", "7303"}));

    // Writing an empty list removes the file, and a missing file reads as no ids.
    ASSERT_TRUE(writeUnknownCommits(file, server, {}));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(readUnknownCommits(file, server).empty());
}

}  // namespace
}  // namespace qarn
