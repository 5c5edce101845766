/*
 * Loads the built plugins by folder and name, and checks that the right interface gives an object.
 * For a missing file, a broken file or the wrong interface it expects a null result and exactly
 * one warning that contains the name. A message handler gathers those warnings in a shared list,
 * which is emptied before each case.
 */
#include "platform/PluginLoading.h"
#include "platform/SoundOutput.h"
#include "update/WebFetch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace qarn {
namespace {

// Reached through a function because the handler lambda can capture nothing if it is to serve as a
// plain function pointer.
QStringList& warnings() {
    static QStringList logged;
    return logged;
}

// The run directory of the build, where the plugins lie beside the program.
QString runDirectory() {
    return QStringLiteral(QARN_BUILD_RUN_DIR);
}

TEST(PluginLoading, ThePluginsBesideTheProgramOfferTheirInterfaces) {
    EXPECT_TRUE(loadPlugin<SoundOutput>(runDirectory(), QStringLiteral("qarn_sound")));
    EXPECT_TRUE(loadPlugin<WebFetchFactory>(runDirectory(), QStringLiteral("qarn_network")));
}

TEST(PluginLoading, WhatIsMissingOrWrongGivesNothingAndSaysWhyInTheLog) {
    QTemporaryDir folder;
    // This file stands in for qarn_sound, while qarn_network has no file in the folder, so one
    // folder serves two cases.
    QFile notAPlugin(folder.filePath(QStringLiteral("libqarn_sound.so")));
    ASSERT_TRUE(notAPlugin.open(QIODevice::WriteOnly));
    notAPlugin.write("not a library");
    notAPlugin.close();
    // The third case loads a real plugin but asks it for the interface of the other.
    const struct {
        const char* what;
        QString folder;
        const char* name;
        bool wantsSound;
    } cases[] = {
        {"missing", folder.path(), "qarn_network", false},
        {"not a library", folder.path(), "qarn_sound", true},
        {"another plugin", runDirectory(), "qarn_network", true},
        {"a library that is no plugin", runDirectory(), "Quorvane", true},
    };
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg) warnings().append(text);
        });
    for (const auto& c : cases) {
        warnings().clear();
        const QString name = QString::fromLatin1(c.name);
        const bool loaded = c.wantsSound ? loadPlugin<SoundOutput>(c.folder, name) != nullptr
                                         : loadPlugin<WebFetchFactory>(c.folder, name) != nullptr;
        EXPECT_FALSE(loaded) << c.what;
        ASSERT_EQ(warnings().size(), 1) << c.what;
        EXPECT_TRUE(warnings()[0].contains(name)) << c.what << ": " << warnings()[0].toStdString();
    }
    qInstallMessageHandler(previous);
}

}  // namespace
}  // namespace qarn
