#pragma once

#include "server/LocalCopy.h"

#include <QString>
#include <functional>

namespace qarn {

class PgConnection;
class Settings;

// Copies this PC's records to the server the connection reaches.
using LocalRecordsCopier = std::function<LocalCopyResult(PgConnection& server)>;

// Opens 数据存储设置 modally. A password typed there is handed back in `sessionPassword`, kept in
// memory for this run only.
int openStorageSettingsWindow(const Settings& settings, const LocalRecordsCopier& copyLocalRecords,
                              QString& sessionPassword);

}  // namespace qarn
