#pragma once

#include "update/UpdateInfo.h"

#include <QString>
#include <QUrl>

namespace qarn {

class Settings;

// Where the update information is fetched when [升级相关] 更新地址 is empty.
inline const QString defaultUpdateAddress = QStringLiteral("https://qarn.example/qarnsys/update.ini");

// An address without "://" is taken as a plain web address: "http://" goes in front.
QString withScheme(const QString& address);

// [升级相关] 更新地址, or the default address when it is empty, with a scheme.
QUrl updateAddress(const Settings& settings);

// The installed version the upgrader compares with: [升级相关] 升级版本, but never below
// currentVersion. The upgrader is shipped with the program, so that version is installed at least;
// the program never overwrites a set value, so a "3" left by an earlier version stays after an
// upgrade and must not make the upgrader offer the version already running. An empty value (the
// program has not started yet) or one that is no version also gives currentVersion.
int installedVersion(const Settings& settings, int currentVersion = programVersion);

// The start-up rule: [升级相关] 升级版本 gets currentVersion as decimal text only when it is empty;
// an existing value, even an older one, stays. False only when a needed write failed.
bool writeUpgradeVersionIfEmpty(Settings& settings, int currentVersion = programVersion);

}  // namespace qarn
