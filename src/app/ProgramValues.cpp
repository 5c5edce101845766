#include "app/ProgramValues.h"

#include "app/RecordPolicies.h"
#include "ui/SoundCues.h"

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
    // The old values go first, with their cursor and database.
    instance().reset();
    instance() = std::make_unique<ProgramValues>(runDirectory);
    setCueFolder(instance()->resourceDirectory + QStringLiteral("音效/"));
    runBackupAfterSaves(*instance());
}

}  // namespace qarn
