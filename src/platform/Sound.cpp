/*
 * Sends each cue one of three ways: to the test handler if set, else to the output if set, else
 * into a single waiting slot that setSoundOutput empties. The functions share one state object
 * without a lock, so they rely on being called from one thread.
 */
#include "platform/Sound.h"

#include "platform/SoundOutput.h"

#include <QDeadlineTimer>
#include <optional>
#include <utility>

namespace qarn {
namespace {

struct WaitingCue {
    QString path;
    bool loop = false;
    QDeadlineTimer dropAt;
};

struct SoundState {
    std::function<void(const QString&, bool)> testHandler;
    // Not owned: nothing here deletes it, so it must stay alive until another output or nullptr is
    // set.
    SoundOutput* output = nullptr;
    // Tells "none set yet", when cues wait, from "set to nullptr", when they are dropped.
    bool outputMissing = false;
    std::optional<WaitingCue> waiting;
};

SoundState& state() {
    static SoundState sound;
    return sound;
}

}  // namespace

void playSoundFile(const QString& path, bool loop, int dropAfterMs) {
    SoundState& sound = state();
    if (sound.testHandler) {
        sound.testHandler(path, loop);
        return;
    }
    if (sound.output) {
        sound.output->play(path, loop);
        return;
    }
    if (sound.outputMissing) return;
    // As with the player, a newer cue takes the place of the one before.
    sound.waiting = WaitingCue{path, loop,
                               dropAfterMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(dropAfterMs)};
}

void stopSound() {
    SoundState& sound = state();
    if (sound.testHandler) {
        sound.testHandler(QString(), false);
        return;
    }
    sound.waiting.reset();
    if (sound.output) sound.output->stop();
}

void setSoundOutput(SoundOutput* output) {
    SoundState& sound = state();
    sound.output = output;
    sound.outputMissing = output == nullptr;
    const std::optional<WaitingCue> waiting = std::exchange(sound.waiting, std::nullopt);
    // With a limit of 1500 ms, an output set after 900 ms plays the cue and one set after 2000 ms
    // does not.
    if (output && waiting && !waiting->dropAt.hasExpired()) output->play(waiting->path, waiting->loop);
}

void setSoundForTesting(std::function<void(const QString&, bool)> handler) {
    state().testHandler = std::move(handler);
}

void clearSoundOutputForTesting() {
    SoundState& sound = state();
    sound.output = nullptr;
    sound.outputMissing = false;
    sound.waiting.reset();
}

}  // namespace qarn
