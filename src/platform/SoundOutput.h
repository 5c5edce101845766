#pragma once

#include <QObject>
#include <QString>

namespace qarn {

// What the sound plugin offers: the player of the cues, which needs Qt Multimedia and the audio
// libraries under it; the program loads it once its main window is up (platform/Sound.h).
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays a WAV file without waiting, once or looped, ending the one playing; silent without an
    // audio device.
    virtual void play(const QString& path, bool loop) = 0;
    virtual void stop() = 0;
    // The current cue's file is still being read.
    virtual bool isLoading() const = 0;
};

}  // namespace qarn

#define QARN_SOUND_OUTPUT_IID "qarn.SoundOutput/1"
Q_DECLARE_INTERFACE(qarn::SoundOutput, QARN_SOUND_OUTPUT_IID)
