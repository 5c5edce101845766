#pragma once

#include <QString>
#include <vector>

namespace qarn {

// One value of a batch write.
struct SettingsEntry {
    QString section;
    QString key;
    QString value;
};

// A Windows-style INI file in GBK. Sections and keys are found regardless of letter case,
// values are read up to 10239 bytes, a missing file reads as empty, and a write keeps
// every other line as it was. Each read and write opens and closes the file; writes
// replace it atomically.
class Settings {
public:
    explicit Settings(QString filePath);

    QString read(const QString& section, const QString& key) const;
    bool write(const QString& section, const QString& key, const QString& value);
    // Writes every entry, in order, with one replacement of the file: a reader, or the file
    // after a crash, has either all of the new values or none. Nothing is written when any
    // entry would be refused by write. True for an empty batch, which leaves the file alone.
    bool writeAll(const std::vector<SettingsEntry>& entries);
    // Removes the temporary files of writes that a killed program left beside the file; call
    // at start-up, once this copy of the program is known to be the only one. Returns how many.
    int removeLeftoverTemporaryFiles() const;
    bool fileExists() const;
    QString filePath() const { return filePath_; }

private:
    QString filePath_;
};

// Writes the default print and search settings when the file does not exist yet.
// False only when the file was missing and could not be written.
bool writeDefaultSettings(Settings& settings);

}  // namespace qarn
