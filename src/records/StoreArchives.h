#pragma once

#include <QString>

namespace qarn {

// Backups of a store that does not live in the program's data folder (the clinic's server): archives
// of the store's own kind, kept in the backup folder beside the local ZIP backups under the same
// name with their own ending.
class StoreArchives {
public:
    virtual ~StoreArchives() = default;
    // The archives' file name ending with its dot, for example ".dump".
    virtual QString fileSuffix() const = 0;
    // Writes a complete archive to `file` (nothing appears on failure); false with the tool's text
    // in `error`.
    virtual bool write(const QString& file, QString& error) = 0;
    // Puts the archive's records in the store's place, all or nothing; false with the reason in
    // `error`, the store's records untouched.
    virtual bool restore(const QString& file, QString& error) = 0;
};

}  // namespace qarn
