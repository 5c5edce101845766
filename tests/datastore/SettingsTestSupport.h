#pragma once

#include "datastore/Settings.h"
#include "text/GbkText.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qarn::test {

// A settings file in a fresh folder, with raw access to its bytes.
class SettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return folder_.filePath(QStringLiteral("qarn_setting.ini")); }
    Settings settings() const { return Settings(path()); }

    QByteArray bytes() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    void setBytes(const QByteArray& content) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }
    QStringList filesInFolder() const {
        return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir folder_;
};

// GBK bytes of a text written with "\n" between lines, each line ending in "\r\n".
inline QByteArray gbkLines(const QString& text) {
    QByteArray bytes;
    for (const QString& line : text.split(QLatin1Char('\n'))) bytes += toGbk(line) + "\r\n";
    return bytes;
}

}  // namespace qarn::test
