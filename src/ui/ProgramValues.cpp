/*
 * Keeps one replaceable set of program-wide values, made on first use, and reaches the settings,
 * the shared cursor and the sound files through it. A reset builds the new set before it closes
 * and replaces the old one.
 */
#include "ui/ProgramValues.h"

#include "platform/Sound.h"

#include <memory>

namespace qarn {
namespace {
std::unique_ptr<ProgramValues>& instance() {
    static std::unique_ptr<ProgramValues> values = std::make_unique<ProgramValues>();
    return values;
}
}  // namespace

ProgramValues& program() { return *instance(); }

void resetProgramValues(const QString& runDirectory) {
    auto values = std::make_unique<ProgramValues>();
    values->runDirectory = runDirectory;
    values->dataDirectory = runDirectory + QStringLiteral("/sqlite/");
    values->resourceDirectory = runDirectory + QStringLiteral("/资源数据/");
    // The old values go first: the cursor before the database it was opened on.
    if (instance()) {
        instance()->cursor.close();
        instance()->database.close();
    }
    // The assignment destroys the old set, so a reference taken from program() before the reset
    // must not be used afterwards.
    instance() = std::move(values);
}

Settings programSettings() { return Settings(program().resourceDirectory + QStringLiteral("qarn_setting.ini")); }

bool selectTable(int tableId) { return selectTable(program().cursor, program().database, tableId); }

void playCue(const QString& fileName, bool loop) {
    playSoundFile(program().resourceDirectory + QStringLiteral("音效/") + fileName, loop);
}

}  // namespace qarn
