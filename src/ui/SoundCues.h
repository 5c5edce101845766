#pragma once

#include <QString>

namespace qarn {

// The folder of the sound cues, ResourceDirectory + "音效/"; set once at start-up.
void setCueFolder(const QString& folder);

// Plays a cue of that folder without waiting.
void playCue(const QString& fileName, bool loop = false);
// The start sound: played at once, or when the sound output comes soon after; otherwise never,
// as a start sound heard well after the window came up would only puzzle.
void playStartCue(const QString& fileName);

}  // namespace qarn
