#include "platform/Sound.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace qarn {
namespace {
std::function<void(const QString&, bool)>& testHandler() {
    static std::function<void(const QString&, bool)> handler;
    return handler;
}
// One effect at a time, as the program only ever plays one cue at once. The application owns
// it: an effect still alive when the exit handlers run, after the application, aborts the
// program inside its destructor. The pointer only watches it and clears itself.
QPointer<QSoundEffect>& currentEffect() {
    static QPointer<QSoundEffect> effect;
    return effect;
}
}  // namespace

void playSoundFile(const QString& path, bool loop) {
    if (testHandler()) {
        testHandler()(path, loop);
        return;
    }
    // Without an application there is no one to end the sound in time, and no event loop to play it.
    if (!QCoreApplication::instance()) return;
    QPointer<QSoundEffect>& effect = currentEffect();
    if (!effect) {
        QCoreApplication* application = QCoreApplication::instance();
        effect = new QSoundEffect(application);
        // Gone while the application is still whole; being its child covers an end without exec().
        QObject::connect(application, &QCoreApplication::aboutToQuit, effect, &QObject::deleteLater);
    }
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

void setSoundForTesting(std::function<void(const QString&, bool)> handler) {
    testHandler() = std::move(handler);
}

}  // namespace qarn
