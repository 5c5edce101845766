#pragma once

#include <QString>

namespace qarn {

// The folder of the sound cues, ResourceDirectory + "音效/"; set once at start-up.
void setCueFolder(const QString& folder);

// Plays a cue of that folder without waiting.
void playCue(const QString& fileName, bool loop = false);

}  // namespace qarn
