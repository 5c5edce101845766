#pragma once

#include <QString>

namespace qarn {

// A Windows-style INI file in GBK. Sections and keys are found regardless of letter case,
// values are read up to 10239 bytes, a missing file reads as empty, and a write keeps
// every other line as it was. Each read and write opens and closes the file; writes
// replace it atomically.
class Settings {
public:
    explicit Settings(QString filePath);

    QString read(const QString& section, const QString& key) const;
    bool write(const QString& section, const QString& key, const QString& value);
    bool fileExists() const;
    QString filePath() const { return filePath_; }

private:
    QString filePath_;
};

// Writes the default print and search settings when the file does not exist yet.
// False only when the file was missing and could not be written.
bool writeDefaultSettings(Settings& settings);

}  // namespace qarn
