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

// The installed version the upgrader compares with: [升级相关] 升级版本, or currentVersion when
// it is empty or no version (the program writes it only at its first start, which may not have
// happened yet when the upgrader runs).
int installedVersion(const Settings& settings, int currentVersion = programVersion);

// The start-up rule: [升级相关] 升级版本 gets currentVersion as decimal text only when it is empty;
// an existing value, even an older one, stays. False only when a needed write failed.
bool writeUpgradeVersionIfEmpty(Settings& settings, int currentVersion = programVersion);

}  // namespace qarn
