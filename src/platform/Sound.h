#pragma once

#include <QString>
#include <functional>

namespace qarn {

// Plays a WAV file without waiting, once or looped; silent when there is no audio device.
void playSoundFile(const QString& path, bool loop = false);
// Stops a sound that is playing (the looped one included).
void stopSound();

// Tests record the played paths; an empty path in the record means "stopped".
void setSoundForTesting(std::function<void(const QString& path, bool loop)> handler);

}  // namespace qarn
