#include "datastore/Settings.h"

#include "datastore/SettingsFile.h"
#include "datastore/SettingsIni.h"
#include "datastore/SettingsKeys.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace qarn {

namespace {

// The whole file, or nothing when it is missing or cannot be read.
std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

}  // namespace

Settings::Settings(QString filePath) : filePath_(std::move(filePath)) {}

QString Settings::read(const QString& section, const QString& key) const {
    const std::optional<QByteArray> bytes = readWholeFile(filePath_);
    if (!bytes) return {};
    return SettingsIni::fromBytes(*bytes).value(section, key).value_or(QString());
}

bool Settings::write(const QString& section, const QString& key, const QString& value) {
    return writeAll({{section, key, value}});
}

bool Settings::writeAll(const std::vector<SettingsEntry>& entries) {
    if (entries.empty()) return true;
    std::optional<QByteArray> bytes = readWholeFile(filePath_);
    // A file that is there but cannot be read must not be replaced by one holding only these keys.
    if (!bytes && QFileInfo::exists(filePath_)) return false;
    SettingsIni ini = SettingsIni::fromBytes(bytes.value_or(QByteArray()));
    for (const SettingsEntry& entry : entries)
        if (!ini.setValue(entry.section, entry.key, entry.value)) return false;
    return replaceFileAtomically(filePath_, ini.toBytes());
}

int Settings::removeLeftoverTemporaryFiles() const {
    return removeLeftoverReplacements(filePath_);
}

bool Settings::fileExists() const {
    return QFileInfo::exists(filePath_);
}

bool writeDefaultSettings(Settings& settings) {
    if (settings.fileExists()) return true;
    namespace k = settingkeys;
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    // clang-format off
    const std::pair<QString, QString> printDefaults[] = {
        {k::treatmentNumber, on},
        {k::chiefComplaint, on},
        {k::presentIllness, on},
        {k::physicalExam, on},
        {k::pastHistory, on},
        {k::diagnosis, on},
        {k::treatmentPrinciple, on},
        {k::prescription, on},
        {k::doctorNote, on},
        {k::remarks, on},
        {k::treatingDoctor, on},
        {k::visitDate, on},
        {k::remarksHeadingType, off},
        {k::prescriptionHeading, QStringLiteral("【处方】")},
        {k::customPrintDate, off},
        {k::showPrintButtons, on},
        {k::doctorSignature, on},
        {k::reportPrintDate, on},
    };
    // clang-format on
    // Built in memory and written once, so a crash never leaves half the defaults behind;
    // the content is what the same writes one by one would give.
    SettingsIni ini;
    for (const auto& [key, value] : printDefaults) ini.setValue(k::printSection, key, value);
    ini.setValue(k::otherSection, k::fuzzySearch, on);
    return replaceFileAtomically(settings.filePath(), ini.toBytes());
}

}  // namespace qarn
