#pragma once

#include "records/StoreArchives.h"

namespace qarn {

class PgConnection;

// The server's archives: pg_dump's custom format, restored through a fresh database that is swapped
// in once its row counts match the archive's.
class PgStoreArchives : public StoreArchives {
public:
    explicit PgStoreArchives(const PgConnection& connection) : connection_(connection) {}
    QString fileSuffix() const override;
    bool write(const QString& file, QString& error) override;
    bool restore(const QString& file, QString& error) override;

private:
    const PgConnection& connection_;
};

}  // namespace qarn
