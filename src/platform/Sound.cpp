#include "platform/Sound.h"

#include <QSoundEffect>
#include <QUrl>
#include <memory>

namespace qarn {
namespace {
std::function<void(const QString&, bool)>& testHandler() {
    static std::function<void(const QString&, bool)> handler;
    return handler;
}
// One effect at a time, as the program only ever plays one cue at once.
std::unique_ptr<QSoundEffect>& currentEffect() {
    static std::unique_ptr<QSoundEffect> effect;
    return effect;
}
}  // namespace

void playSoundFile(const QString& path, bool loop) {
    if (testHandler()) {
        testHandler()(path, loop);
        return;
    }
    auto& effect = currentEffect();
    if (!effect) effect = std::make_unique<QSoundEffect>();
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(path));
    effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    effect->play();
}

void stopSound() {
    if (testHandler()) {
        testHandler()(QString(), false);
        return;
    }
    if (currentEffect()) currentEffect()->stop();
}

void setSoundForTesting(std::function<void(const QString&, bool)> handler) { testHandler() = std::move(handler); }

}  // namespace qarn
