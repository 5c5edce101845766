#pragma once

#include <QString>
#include <functional>

namespace qarn {

class SoundOutput;

// A cue that is only worth hearing at its moment (the start sound) is dropped when the sound
// output comes later than this after it was asked for.
inline constexpr int promptCueMs = 1500;

// Plays a WAV file without waiting, once or looped; silent when there is no audio device. Until
// the sound output is set, the newest cue waits for it; with dropAfterMs (>= 0) it is dropped when
// the output comes later than that.
void playSoundFile(const QString& path, bool loop = false, int dropAfterMs = -1);
// Stops a sound that is playing (the looped one included), or one that waits for the output.
void stopSound();

// The player of the cues, from the sound plugin, loaded once the main window is up. nullptr when
// it could not be loaded: the program stays silent. A cue that waits is played now.
void setSoundOutput(SoundOutput* output);

// Tests record the played paths; an empty path in the record means "stopped".
void setSoundForTesting(std::function<void(const QString& path, bool loop)> handler);
// Forgets the output, so that cues wait for one again.
void clearSoundOutputForTesting();

}  // namespace qarn
