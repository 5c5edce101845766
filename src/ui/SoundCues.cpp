/*
 * Joins the one folder kept for the whole program to a file name with no separator between them,
 * so the folder must end in a slash.
 */
#include "ui/SoundCues.h"

#include "platform/Sound.h"

namespace qarn {
namespace {
QString& cueFolder() {
    static QString folder;
    return folder;
}
}  // namespace

void setCueFolder(const QString& folder) { cueFolder() = folder; }

void playCue(const QString& fileName, bool loop) { playSoundFile(cueFolder() + fileName, loop); }

void playStartCue(const QString& fileName) { playSoundFile(cueFolder() + fileName, false, promptCueMs); }

}  // namespace qarn
