/*
 * Turns downloaded bytes into an offer and judges its parts. parseUpdateInfo reads the bytes as an
 * INI file, and parseVersion must accept the version text before any other key is looked at. The
 * two checks at the end keep no state and work on the values alone.
 */
#include "update/UpdateInfo.h"

#include "datastore/SettingsIni.h"

namespace qarn {

namespace {

const QString infoSection = QStringLiteral("升级信息");
const QString versionKey = QStringLiteral("升级版本");
const QString downloadAddressKey = QStringLiteral("下载地址");
const QString notesKey = QStringLiteral("更新说明");

}  // namespace

std::optional<int> parseVersion(const QString& text) {
    qsizetype at = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const bool negative = at == 1 && text.front() == QLatin1Char('-');
    const qsizetype digitsFrom = at;
    int version = 0;
    // "12x" gives 1, then 1 * 10 + 2 = 12, and stops at the x.
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); ++at) {
        // Nine digits at most, so the number never overflows.
        if (at - digitsFrom == 9) return std::nullopt;
        version = version * 10 + (text.at(at).unicode() - '0');
    }
    // A lone sign such as "-" is rejected here, just like an empty text.
    if (at == digitsFrom) return std::nullopt;
    return negative ? -version : version;
}

std::optional<UpdateInfo> parseUpdateInfo(const QByteArray& bytes) {
    const SettingsIni ini = SettingsIni::fromBytes(bytes);
    // A missing key becomes an empty text, which parseVersion rejects, so missing and malformed
    // versions leave through the same return.
    const std::optional<int> version = parseVersion(ini.value(infoSection, versionKey).value_or(QString()));
    if (!version) return std::nullopt;
    UpdateInfo info;
    info.version = *version;
    info.downloadAddress = QUrl(ini.value(infoSection, downloadAddressKey).value_or(QString()));
    info.notes =
        ini.value(infoSection, notesKey).value_or(QString()).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return info;
}

bool isNewer(int offered, int currentVersion) {
    return offered > currentVersion;
}

bool isDownloadPageAddress(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace qarn
