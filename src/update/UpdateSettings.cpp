/*
 * Reads the update address and the upgrade version from the settings, filling in defaults for what
 * is empty, and stores the version when none is set.
 */
#include "update/UpdateSettings.h"

#include "datastore/Settings.h"
#include "datastore/SettingsKeys.h"

#include <algorithm>

namespace qarn {

namespace k = settingkeys;

QString withScheme(const QString& address) {
    if (address.contains(QStringLiteral("://"))) return address;
    return QStringLiteral("http://") + address;
}

QUrl updateAddress(const Settings& settings) {
    const QString configured = settings.read(k::upgradeSection, k::updateAddress);
    return QUrl(withScheme(configured.isEmpty() ? defaultUpdateAddress : configured));
}

int installedVersion(const Settings& settings, int currentVersion) {
    // With currentVersion 7, a stored "3" gives 7 and a stored "9" gives 9; unreadable text counts
    // as 0 before the comparison.
    return std::max(parseVersion(settings.read(k::upgradeSection, k::upgradeVersion)).value_or(0), currentVersion);
}

bool writeUpgradeVersionIfEmpty(Settings& settings, int currentVersion) {
    if (!settings.read(k::upgradeSection, k::upgradeVersion).isEmpty()) return true;
    return settings.write(k::upgradeSection, k::upgradeVersion, QString::number(currentVersion));
}

}  // namespace qarn
